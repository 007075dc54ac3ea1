#include "purge/purge.h"

#include <algorithm>
#include <cstddef>
#include <set>

#include "areas/gate.h"
#include "areas/run_files.h"
#include "echoarea/area_line.h"
#include "echoarea/message_base.h"
#include "fs/files.h"
#include "fs/text_reader.h"
#include "purge/base_age.h"
#include "purge/echo_listing.h"
#include "purge/path_index.h"
#include "run/ending.h"
#include "run/fatal.h"
#include "run/prompt.h"
#include "run/run_log.h"
#include "terminal/console.h"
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

// The areas file as the last pass read it, kept by the reader, and the index
// of its path fields.
struct AreasSnapshot {
  std::string path;
  TextReader reader{Character26::kOrdinary};
  PathIndex index;
  // The file the last read opened, and whether a read found another one
  // there since the walk took the run's own files.
  FileId file;
  bool replaced = false;
};

// The Echo folder, held open while the walk runs and on whatever way it ends.
class HeldFolder {
 public:
  HeldFolder(Files& files, const std::string& folder) : files_(files) { files_.HoldFolder(folder); }
  ~HeldFolder() { files_.ReleaseFolder(); }
  HeldFolder(const HeldFolder&) = delete;
  HeldFolder& operator=(const HeldFolder&) = delete;

 private:
  Files& files_;
};

// One pass over the areas file as it stands now: does any line's path field
// hold the base? When the file's key, looked at by its name, tells that it
// holds what the last pass read, the index of that content answers. Else one
// read of the whole file, compared with what the last pass read; while it
// holds the same, the index answers still. Ends the run when the file cannot
// be opened or read.
bool Referred(RunState& run, AreasSnapshot& areas, const std::string& base) {
  TextReader& reader = areas.reader;
  if (reader.Unchanged()) return areas.index.Holds(base);
  OpenAreasOrEnd(run, reader, kFatalPurgeOpen, areas.path);
  const FileId opened{reader.key().device, reader.key().inode};
  if (!(areas.file == FileId{}) && !(opened == areas.file)) areas.replaced = true;
  areas.file = opened;
  if (!reader.same_as_before()) areas.index.Build(reader.text(), run.charset.folding());
  const size_t line = areas.index.FirstHolding(base);
  // The pass reads up to the line that answers, or to the end.
  if (!reader.PassLines(line == PathIndex::kNone ? std::string::npos : line + 1)) {
    CloseReportEnd(run, reader, kFatalPurgeRead);
  }
  reader.Close();
  return line != PathIndex::kNone;
}

// How far a long purge has got: "done / found", the entries judged so far
// and those the searches have found so far. On a terminal only, from one
// second into the purge, at most four times a second; the console erases it
// before any other line.
class ProgressLine {
 public:
  explicit ProgressLine(Console& console) : console_(console), start_(console.NowMs()) {}
  void Update(size_t done, size_t found) {
    if (!console_.HasProgressLine()) return;
    const long now = console_.NowMs();
    if (now - start_ <= kFirstAfterMs || (shown_ && now - last_ < kEveryMs)) return;
    console_.ShowProgress(std::to_string(done) + " / " + std::to_string(found));
    shown_ = true;
    last_ = now;
  }

 private:
  static constexpr long kFirstAfterMs = 1000;
  static constexpr long kEveryMs = 250;
  Console& console_;
  long start_;
  long last_ = 0;
  bool shown_ = false;
};

[[noreturn]] void AbortPurge(RunState& run) {
  run.console.WriteLine("Purge mode aborted by user.");
  EndRun(run);
}

// A key waiting between two entries is taken; Esc ends the run. On a
// terminal each look costs system calls, so the walk looks at most every few
// milliseconds of the clock, which costs none: Esc still stops it between the
// next two entries. In debug mode every entry looks, as each question reads
// keys of its own.
class AbortCheck {
 public:
  explicit AbortCheck(RunState& run) : run_(run) {}
  void BetweenEntries() {
    const long now = run_.console.NowMs();
    if (looked_ && !run_.debug() && now - last_ < kEveryMs) return;
    looked_ = true;
    last_ = now;
    if (run_.console.KeyWaiting() && run_.console.ReadKey() == kEsc) AbortPurge(run_);
  }

 private:
  static constexpr long kEveryMs = 5;
  RunState& run_;
  long last_ = 0;
  bool looked_ = false;
};

// The debug-mode question; true erases. Esc at the pause after it ends the run
// before anything of this base is erased. A yes takes the lock, waiting for a
// run that holds it until Esc gives up; a question left up holds none.
bool ConfirmErase(RunState& run, const std::string& base) {
  Console& console = run.console;
  UnlockAreas(run);
  bool yes = AskYesNo(run, [&] {
    console.Write("Debug mode. Do you sure about deleting packet " + base + "? (y/n)");
  });
  console.EndLine();
  console.WriteLine("Press any key to continue or Esc to abort.");
  if (console.ReadKey() == kEsc) EndRun(run);
  if (yes && !LockAreasOrWait(run)) AbortPurge(run);
  return yes;
}

// The purge's own action: a dead base is erased (in debug mode only once the
// operator says so), and counted when this run took at least one of its files.
// With PurgeMinAge a young base is spared, and counted once.
struct EraseDeadBases : DeadBaseAction {
  explicit EraseDeadBases(RunState& r) : run(r) {}
  void Take(const std::string& name, const std::vector<std::string>& files,
            const std::vector<FileId>& spared, FileLook* entry, std::vector<bool>* gone) override {
    // Another spelling of a base spared already is spared with it.
    if (young_names.count(name) != 0) return;
    if (run.purge_min_age > 0 && BaseYoungerThan(run.files, files, run.purge_min_age * 60LL)) {
      young_names.insert(name);
      gone->assign(files.size(), true);
      return;
    }
    // A question stood since the look: the erase looks again.
    if (run.debug() && (!ConfirmErase(run, name) || StillReferred(name))) return;
    if (EraseFilesThroughGate(run, files, spared, run.debug() ? nullptr : entry, gone) > 0) ++count;
  }
  // While the question stood no lock was held: another run may have given
  // the base a line since. Judged again under the lock, by the walk's rule;
  // the areas file read for it is let go at once.
  bool StillReferred(const std::string& name) {
    AreasSnapshot areas;
    areas.path = run.areas_file.path;
    return Referred(run, areas, name);
  }
  // A folder that cannot be read is said, not taken for an empty one; the
  // purge goes on, as after a search that cannot run.
  bool Unreadable(const std::string& echo) override {
    run.console.WriteLine("Cannot read folder " + echo + SystemReason(run.files));
    return true;
  }

  RunState& run;
  size_t count = 0;
  std::set<std::string> young_names;
};

// A misspelt Echo finds nothing to erase; the operator is told, not left to
// take "Found&killed 0" for a clean node. A folder there that cannot be read
// is said by the searches themselves.
void SayMissingFolder(RunState& run) {
  const std::string echo = run.Setting(kSettingEcho);
  if (echo.empty() || run.files.IsFolder(echo + "\\")) return;
  run.console.WriteLine("Cannot read folder " + echo + SystemReason(run.files));
}

}  // namespace

std::string BaseName(std::string_view entry, const Folding& folding) {
  return folding.Folded(MessageBase::Stem(entry));
}

void WalkDeadBases(RunState& run, DeadBaseAction& action) {
  const std::string echo = run.Setting(kSettingEcho);
  std::vector<FileId> run_files = RunFileIds(run);
  HeldFolder held(run.files, echo);
  AreasSnapshot areas;
  areas.path = run.areas_file.path;
  areas.reader.KeepStorage();
  ProgressLine progress(run.console);
  AbortCheck abort_check(run);
  size_t found = 0;
  size_t done = 0;
  std::string path;
  std::vector<std::string> files;
  std::vector<uint32_t> file_entries;
  std::vector<bool> gone;
  EchoListing listing;
  FileLook look;
  bool first = true;
  bool listed = false;
  for (const char* ext : MessageBase::Extensions()) {
    // One listing serves every search (only a failed one is made again):
    // what this run took is gone from it, what another program took is not
    // there when looked at, and a name that came in since is left to the
    // next purge, as the newest file of the node, whose line may be on its
    // way.
    if (!listed) listed = listing.List(run.files, echo);
    if (first && !action.FirstListing(listed)) return;
    first = false;
    if (!listed && !echo.empty() && run.files.unreadable() && !action.Unreadable(echo)) return;
    const std::vector<EchoListing::Entry> entries = listing.Yielded(ext);
    found += entries.size();
    for (const EchoListing::Entry& yielded : entries) {
      const std::string_view entry = yielded.name;
      if (action.Stopped()) return;
      progress.Update(done++, found);
      path.assign(echo).append("\\").append(entry);
      bool there = false;
      if (run.files.IsAmong(run_files, path, &there, &look) || !there) continue;
      abort_check.BetweenEntries();
      const std::string name = BaseName(entry, run.charset.folding());
      const bool referred = Referred(run, areas, name);
      // An areas file put in place of the run's own since is one of them too.
      const bool run_files_again = areas.replaced;
      if (areas.replaced) {
        run_files = RunFileIds(run);
        areas.replaced = false;
      }
      if (referred) continue;
      // Erased by the names as listed: folded, a name may reach no file, and
      // a name not there costs a look at every other.
      listing.FilesOf(yielded.index, echo, &files, &file_entries);
      // The run's own files found again since the look: it is judged anew.
      if (run_files_again) look.Clear();
      gone.assign(files.size(), false);
      action.Take(name, files, run_files, &look, &gone);
      for (size_t i = 0; i < files.size(); ++i) {
        if (gone[i]) listing.Gone(file_entries[i]);
      }
    }
  }
}

void PurgeDeadBases(RunState& run) {
  Console& console = run.console;
  console.SetTextColor(kLightGrey);
  console.SetBackground(kBlack);
  for (const char* line : kAnnouncement) console.WriteLine(line);
  // A debug purge takes the lock only for the erases the operator confirms.
  if (!run.debug()) LockAreasOrEnd(run);
  EraseDeadBases erase(run);
  SayMissingFolder(run);
  WalkDeadBases(run, erase);
  if (!erase.young_names.empty()) {
    console.WriteLine(
        SparedDeadBasesText(static_cast<int>(erase.young_names.size()), run.purge_min_age));
  }
  if (erase.count > 0) LogEvent(run, "purge: " + std::to_string(erase.count) + " dead bases taken");
  console.WriteLine("Purge mode finished. Found&killed " + std::to_string(erase.count) +
                    " dead area's files");
}

}  // namespace zelvane
