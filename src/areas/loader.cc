#include "areas/loader.h"

#include <algorithm>
#include <string>

#include "areas/area_sort.h"
#include "fs/files.h"
#include "fs/text_reader.h"
#include "process/heap.h"
#include "run/area_list.h"
#include "run/banner.h"
#include "run/ending.h"
#include "run/fatal.h"
#include "terminal/console.h"

namespace zelvane {
namespace {

void ForceDebugMode(RunState& run) {
  run.console.WriteLine("Force debug mode.");
  run.run_mode.debug = true;
}

// True to go on reading; false at an early stop, after its messages.
bool TakeAreaLine(RunState& run, std::string_view line) {
  Console& console = run.console;
  if (run.AreaCount() >= kMaxAreas) {
    console.WriteLine(std::string("Warning! CFG file exceeds area limit of current version ( ") +
                      kVersion + " )");
    // "avaliable" is kept on purpose, as every message text is.
    console.WriteLine("Only " + std::to_string(kMaxAreas) + " avaliable to view now.");
    ForceDebugMode(run);
    return false;
  }
  if (run.heap.LargestFreeBlock() <= kAreaMemoryFloor) {
    console.WriteLine("Out of memory. Work with " + std::to_string(run.AreaCount()) +
                      " areas only.");
    ForceDebugMode(run);
    return false;
  }
  AddArea(run, line);
  return true;
}

}  // namespace

bool IsAreaLine(std::string_view line) { return line.substr(0, 8) == "EchoArea"; }

namespace {

void Load(RunState& run, TextReader* read) {
  Console& console = run.console;
  const std::string& path = run.areas_file.path;
  console.Write("Reading " + run.charset.ToCells(path) + "... ");
  TextReader own(Character26::kOrdinary);
  TextReader& areas = read != nullptr && read->is_open() ? *read : own;
  if (&areas == read) {
    areas.Rewind();
  } else {
    OpenAreasOrEnd(run, areas);
  }
  ReleaseAreas(run);
  // Room for every line the text can hold, up to the limit, in one block
  // rather than in copies made as the list grows; what no line takes is
  // never touched.
  constexpr size_t kShortestAreaLine = 9;  // "EchoArea" and its end
  run.area_list.reserve(
      std::min(static_cast<size_t>(kMaxAreas), areas.text().size() / kShortestAreaLine + 1));
  // The records refer into the reader's text, which the run then keeps.
  std::string_view line;
  while (areas.NextView(&line)) {
    if (IsAreaLine(line) && !TakeAreaLine(run, line)) break;
  }
  if (areas.failed()) CloseReportEnd(run, areas, kFatalReadAreas);
  run.areas_text = areas.TakeText();
  // Nothing was written, so a failed close loses nothing.
  areas.Close();
  console.WriteLine("Done.");
  if (run.debug()) {
    console.WriteLine("Debug mode. Press any key to continue.");
    run.lock.Release();
    console.ReadKey();
  }
  for (AreaRecord& area : run.area_list) area.marked = false;
  SortAreas(run.area_list, run.charset.tag_ranks());
}

}  // namespace

void LoadAreas(RunState& run) { Load(run, nullptr); }

void LoadAreasFrom(RunState& run, TextReader& read) { Load(run, &read); }

}  // namespace zelvane
