#include "purge/purge.h"

#include <algorithm>
#include <cstdint>

#include "areas/areas_file.h"
#include "areas/run_files.h"
#include "echoarea/area_line.h"
#include "echoarea/message_base.h"
#include "platform/console.h"
#include "platform/files.h"
#include "run/ending.h"
#include "run/fatal.h"
#include "run/prompt.h"
#include "text/capped.h"
#include "text/upper.h"

namespace zelvane {
namespace {

// Kept on purpose, spelling included ("founded packet", "Do you sure" below):
// operators know these texts letter for letter.
const char* const kAnnouncement[] = {
    "Purge mode activated. It will take a some time because of reread CFG file",
    "for each founded packet (*.sq?). You can abort it at any time by pressing",
    "Esc button.",
};

// UpperChar of every byte: each pass folds a few hundred thousand characters,
// and a table keeps that to one load each.
struct FoldTable {
  uint8_t upper[256];
  FoldTable() {
    for (int c = 0; c < 256; ++c) upper[c] = UpperChar(static_cast<uint8_t>(c));
  }
};

const FoldTable& Folds() {
  static const FoldTable table;
  return table;
}

// True when `base` (folded already) occurs in `text` once that is folded. An
// empty text holds nothing; an empty base occurs in any other.
bool ContainsFolded(std::string_view text, std::string_view base) {
  if (text.empty() || base.size() > text.size()) return false;
  const uint8_t* upper = Folds().upper;
  const auto* t = reinterpret_cast<const uint8_t*>(text.data());
  const auto* b = reinterpret_cast<const uint8_t*>(base.data());
  size_t last = text.size() - base.size();
  for (size_t i = 0; i <= last; ++i) {
    size_t j = 0;
    while (j < base.size() && upper[t[i + j]] == b[j]) ++j;
    if (j == base.size()) return true;
  }
  return false;
}

// Whether a search for *.ext yields the entry. A name with a separator is
// passed over: it cannot be a DOS file name, and its base would send the erase
// into a subfolder.
bool Yields(std::string_view name, std::string_view ext) {
  if (name.find_first_of("\\/") != std::string_view::npos) return false;
  size_t last = name.rfind('.');
  return last != std::string_view::npos && SameIgnoringAsciiCase(name.substr(last + 1), ext);
}

// One pass over the areas file as it stands now: does any line's path field
// hold the base? Ends the run when the file cannot be opened or read.
bool Referred(RunState& run, TextReader& reader, const std::string& base) {
  OpenAreasOrEnd(run, reader, kFatalPurgeOpen);
  std::string_view line;
  while (reader.NextView(&line)) {
    // A string holds the first 255 characters of a longer line.
    if (ContainsFolded(AreaPathView(line.substr(0, kMaxString)), base)) {
      reader.Close();
      return true;
    }
  }
  if (reader.failed()) CloseReportEnd(run, reader, kFatalPurgeRead);
  reader.Close();
  return false;
}

// A key waiting between two entries is taken; Esc ends the run.
void CheckForAbort(RunState& run) {
  if (!run.console.KeyWaiting() || run.console.ReadKey() != kEsc) return;
  run.console.WriteLine("Purge mode aborted by user.");
  EndRun(run);
}

// The debug-mode question; true erases. Esc at the pause after it ends the run
// before anything of this base is erased.
bool ConfirmErase(RunState& run, const std::string& base) {
  Console& console = run.console;
  console.Write("Debug mode. Do you sure about deleting packet " + base + "? (y/n)");
  bool yes = AskYesNo(run);
  console.EndLine();
  console.WriteLine("Press any key to continue or Esc to abort.");
  if (console.ReadKey() == kEsc) EndRun(run);
  return yes;
}

// The purge's own action: a dead base is erased (in debug mode only once the
// operator says so) and counted.
struct EraseDeadBases : DeadBaseAction {
  explicit EraseDeadBases(RunState& r) : run(r) {}
  bool StillThere(const std::string& path) override { return run.files.Exists(path); }
  void Take(const std::string& name, const std::string& base,
            const std::vector<FileId>& spared) override {
    if (run.debug() && !ConfirmErase(run, name)) return;
    SyncBackup(run);
    EraseBase(run.files, base, nullptr, spared);
    ++count;
  }

  RunState& run;
  uint16_t count = 0;
};

}  // namespace

std::vector<std::string> SearchEntries(Files& files, const std::string& echo,
                                       std::string_view ext) {
  std::vector<std::string> names;
  std::vector<std::string> found;
  // No Echo folder names no folder: on DOS the root of the current drive, here
  // the whole file system's, neither of which holds the node's bases.
  if (echo.empty()) return found;
  // A search that cannot run (no such folder) yields nothing.
  if (!files.ListDirectory(echo + "\\", &names)) return found;
  for (std::string& name : names) {
    if (Yields(name, ext)) found.push_back(std::move(name));
  }
  // In name order, so that a run (and its debug questions) can be foreseen.
  std::sort(found.begin(), found.end());
  return found;
}

std::string BaseName(std::string_view entry) {
  std::string base(entry.substr(0, entry.find('.')));
  UpperString(base);
  return base;
}

void WalkDeadBases(RunState& run, DeadBaseAction& action) {
  const std::string echo = run.Setting(kSettingEcho);
  const std::vector<FileId> runFiles = RunFileIds(run);
  TextReader reader;
  reader.KeepStorage();
  for (const char* ext : BaseExtensions) {
    for (const std::string& entry : SearchEntries(run.files, echo, ext)) {
      // The search runs on while bases are taken; what is gone is not yielded.
      std::string path = echo + "\\";
      path += entry;
      if (!action.StillThere(path) || IsAmong(runFiles, run.files, path)) continue;
      CheckForAbort(run);
      std::string name = BaseName(entry);
      if (Referred(run, reader, name)) continue;
      std::string base = echo + "\\";
      base += name;
      action.Take(name, base, runFiles);
    }
  }
}

void PurgeDeadBases(RunState& run) {
  Console& console = run.console;
  console.SetTextColor(kLightGrey);
  console.SetBackground(kBlack);
  for (const char* line : kAnnouncement) console.WriteLine(line);
  EraseDeadBases erase(run);
  WalkDeadBases(run, erase);
  console.WriteLine("Purge mode finished. Found&killed " + std::to_string(erase.count) +
                    " dead area's files");
}

}  // namespace zelvane
