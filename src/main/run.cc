#include "main/run.h"

#include <exception>
#include <new>

#include "areas/areas_file.h"
#include "areas/loader.h"
#include "platform/console.h"
#include "platform/run_exit.h"
#include "purge/purge.h"
#include "run/banner.h"
#include "run/ending.h"
#include "run/run_state.h"
#include "run/startup.h"
#include "selector/select_areas.h"

namespace zelvane {
namespace {

const char* const kUsage[] = {
    "Usage: zelvane [letters]",
    "Lists the EchoArea lines of a Squish areas file, deletes the marked areas",
    "and their message bases, and rewrites the file (the old one is kept as bak).",
    "Reads zelvane.ctl in the current folder.",
    "  D  debug mode: nothing on disk is changed without asking",
    "  P  afterwards purge message bases that no line of the areas file names",
    "The letters count in either case, anywhere in the first parameter.",
    "  --help     this text",
    "  --version  the version",
    "Further zelvane.ctl lines, each off without its line:",
    "  QuickFind Yes   type-ahead on the list; Ctrl-Home, Ctrl-End: first, last area",
    "  AreaInfo Yes    row 25 shows path, base size and date of the cursor's area",
    "  Drives C=/x D=y DOS drive letters and the folders that stand for them",
};

bool IsHelp(const std::string& arg) {
  return arg == "--help" || arg == "-h" || arg == "-?" || arg == "/?";
}

// `*phase` names the phase under way, for a failure that nothing handles.
void Phases(RunState& run, const std::vector<std::string>& args, const char** phase) {
  *phase = "StartUp";
  StartUp(run, args);
  *phase = "BackupAreasFile";
  BackupAreasFile(run);
  *phase = "LoadAreas";
  LoadAreas(run);
  *phase = "SelectAreas";
  SelectAreas(run);
  *phase = "RewriteAreasFile";
  RewriteAreasFile(run);
  *phase = "PurgeDeadBases";
  if (run.PurgeSwitch == 1) PurgeDeadBases(run);
  *phase = "NormalEnd";
  NormalEnd(run);
}

// The screen as a shell expects it back: the normal screen, the cursor shown,
// light grey on black.
void RestoreConsole(Console& console) {
  console.EndFullScreen();
  console.ShowCursor();
  console.SetTextColor(kLightGrey);
  console.SetBackground(kBlack);
}

int Unhandled(Console& console, std::ostream& err, int code, const char* phase) {
  RestoreConsole(console);
  err << RuntimeErrorText(code, phase) << std::endl;
  return code;
}

}  // namespace

int RunZelvane(const std::vector<std::string>& args, Console& console, Files& files, Heap& heap,
               std::ostream& err) {
  if (!args.empty() && IsHelp(args[0])) {
    for (const char* line : kUsage) console.WriteLine(line);
    return 0;
  }
  if (!args.empty() && args[0] == "--version") {
    console.WriteLine(VersionLine());
    return 0;
  }
  RunState run(console, files, heap);
  const char* phase = "StartUp";
  try {
    Phases(run, args, &phase);
  } catch (const RunExit& exit) {
    if (!exit.message.empty()) err << exit.message << std::endl;
    return exit.code;
  } catch (const std::bad_alloc&) {
    // Unwinding has given back what the failed allocation wanted.
    return Unhandled(console, err, kErrorHeapOverflow, phase);
  } catch (...) {
    return Unhandled(console, err, kErrorUnhandled, phase);
  }
  return 0;
}

}  // namespace zelvane
