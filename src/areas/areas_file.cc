#include "areas/areas_file.h"

#include <unordered_set>

#include "areas/gate.h"
#include "areas/loader.h"
#include "areas/trash_record.h"
#include "echoarea/area_line.h"
#include "echoarea/message_base.h"
#include "fs/files.h"
#include "fs/moves.h"
#include "fs/temp_file.h"
#include "fs/text_lines.h"
#include "fs/text_reader.h"
#include "process/held_signals.h"
#include "process/local_time.h"
#include "run/ending.h"
#include "run/fatal.h"
#include "run/run_log.h"
#include "terminal/console.h"
#include "text/upper.h"

namespace zelvane {
namespace {

constexpr const char* kNoChanges = "Debug mode - no changes write.";

// How often the rewrite starts again from the areas file as it stands when
// another program changed it while the rewrite read it.
constexpr int kRewriteTries = 3;

using Drop = std::unordered_set<std::string_view>;

bool EndsWithIgnoringCase(std::string_view path, std::string_view suffix) {
  return path.size() >= suffix.size() &&
         SameIgnoringAsciiCase(path.substr(path.size() - suffix.size()), suffix);
}

// Writing the output would empty the very file being copied: the path already
// ends in the output's suffix (in any case), or the two names reach one file.
bool OutputIsAreasFile(const RunState& run, const std::string& path, std::string_view suffix,
                       const std::string& output) {
  return EndsWithIgnoringCase(path, suffix) || run.files.SameFile(path, output);
}

// The next line into *line; false at the end of the file. A failed read, or
// a failed test for the end, aborts the copy.
bool NextLine(RunState& run, TextReader& areas, TempFile& out, std::string_view* line) {
  if (areas.NextView(line)) return true;
  if (areas.failed()) AbortCopy(run, kFatalReadAreas, areas, out);
  return false;
}

// Copies the areas file (read with character 26 an ordinary byte) into
// `out`, every byte as it stands but the area lines in `drop`, each of which
// goes with its own line end. Calls `kept` with each line written, and adds
// each line left out, with the line before it, to `removed` when given.
// False when a write failed.
template <typename Kept>
bool CopyLines(RunState& run, TextReader& areas, TempFile& out, const Drop& drop, Kept kept,
               std::vector<RemovedLine>* removed = nullptr) {
  // What stands before the first line (a byte-order mark) stays.
  const std::string_view mark = areas.bytes().substr(0, areas.bytes().size() - areas.text().size());
  if (!mark.empty() && !out.Write(mark)) return false;
  std::string_view line;
  std::string_view before;
  for (size_t from = areas.pos(); NextLine(run, areas, out, &line); from = areas.pos()) {
    const bool area = IsAreaLine(line);
    const std::string_view whole = areas.text().substr(from, areas.pos() - from);
    if (area && drop.count(line) != 0) {
      if (removed != nullptr) {
        removed->push_back(RemovedLine{std::string(before), std::string(whole), {}});
      }
      before = whole;
      continue;
    }
    before = whole;
    if (!out.Write(whole)) return false;
    kept(line);
  }
  return true;
}

// Whether the backup at `bak` holds `bytes`: then the older backups stay
// where they are, so that runs that only look never push out the copy from
// before a deletion.
bool BackupHolds(const RunState& run, const std::string& bak, std::string_view bytes) {
  // Of another size, it is not read.
  FileStat stat;
  if (!run.files.Stat(bak, &stat) || stat.size != static_cast<long long>(bytes.size())) {
    return false;
  }
  TextReader old(Character26::kOrdinary);
  return old.Holds(run.files, bak, bytes);
}

// With more than one backup kept, each one moves a generation back (bak to
// ba1, ba1 to ba2, ..., the oldest given up) to make room for the new one,
// unless the newest already holds these bytes. False when a move failed: the
// generations older than it are as they were, and the backup is not to take
// its name, and *failed names the generation that could not take its place.
bool MakeRoom(RunState& run, std::string_view bytes, std::string* failed) {
  const std::string& bak = run.areas_file.bak;
  if (run.backups <= 1 || !run.files.IsRegularFile(bak) || BackupHolds(run, bak, bytes)) {
    return true;
  }
  for (int generation = run.backups - 1; generation >= 1; --generation) {
    const std::string from = generation == 1 ? bak : run.areas_file.OlderBackup(generation - 1);
    const std::string to = run.areas_file.OlderBackup(generation);
    if (run.files.IsRegularFile(from) && !run.files.Rename(from, to)) {
      *failed = to;
      return false;
    }
  }
  return true;
}

// The failure of the backup, 0 when it was made: kFatalBackupCreate when the
// backup file cannot be made (the old one is read-only or no regular file, or
// the new one cannot be created), kFatalBackupWrite for a failed write or
// rename, which leaves the old backup as it was. The sync is the gate's,
// before the first change: the list need not wait for the disk. An older
// backup that could not move back is named in *failed.
uint8_t MakeBackup(RunState& run, TextReader& areas, std::string* failed) {
  const std::string& path = run.areas_file.path;
  const std::string& bak = run.areas_file.bak;
  if (OutputIsAreasFile(run, path, "bak", bak) || !run.files.ReplaceableFile(bak)) {
    return kFatalBackupCreate;
  }
  TempFile fresh(run.files, run.areas_file.bak_new);
  // Left by a run that died while writing it: a part of a copy, ours to
  // replace while the lock is held.
  RemoveLeftOver(run.files, fresh.name());
  // A backup that is the copy already (every byte, the mode and the owner)
  // stays as it is: a run that only looks writes nothing at its start.
  if (BackupHolds(run, bak, areas.bytes()) && run.files.SameModeAndOwner(bak, path)) {
    run.unsynced_backup = bak;
    return 0;
  }
  if (!fresh.Create(path)) return kFatalBackupCreate;
  bool written = CopyLines(run, areas, fresh, Drop(), [](std::string_view) {});
  bool closed = fresh.Close(Sync::kLater);
  if (written && closed && MakeRoom(run, areas.bytes(), failed) &&
      fresh.RenameOver(bak, Sync::kLater)) {
    run.unsynced_backup = bak;
    return 0;
  }
  fresh.Remove();
  return kFatalBackupWrite;
}

// The texts of areas deleted in this run that no listed area still has.
Drop LinesToDrop(const RunState& run) {
  Drop drop;
  for (const std::string& deleted : run.deleted_lines) drop.insert(deleted);
  if (drop.empty()) return drop;
  for (const AreaRecord& area : run.area_list) drop.erase(area.line);
  return drop;
}

// The areas the new file left out, each with its line as it stood, then the
// rewrite itself. A rewrite that left every line in changed no line: the
// list looked at and left is not on record.
void LogRewrite(RunState& run, const Drop& drop, size_t removed) {
  if (removed == 0) return;
  for (const std::string& line : run.deleted_lines) {
    if (drop.count(line) == 0) continue;
    LogEvent(run, "deleted " + AreaTag(line));
    LogEvent(run, "line: " + line);
  }
  LogEvent(run,
           "rewrote " + run.areas_file.mapped + ": " + std::to_string(removed) + " lines removed");
}

// A file at the temporary name is what a failed replace left on purpose (the
// new areas file, to be put in place by hand): it is moved aside, never
// erased. Anything but a regular file there stays, and the create fails.
void MoveAsideOldTemp(RunState& run, const std::string& tmp) {
  std::string aside;
  if (SetAside(run.files, tmp, LocalStamp(), &aside)) {
    Tell(run, "kept " + tmp + " as " + aside + ": left by an earlier run");
  }
}

// Creates the temporary file, the areas file open in `areas`, or ends the run
// with the areas file as it was.
void CreateTempOrEnd(RunState& run, TextReader& areas, TempFile& tmp) {
  const std::string& path = run.areas_file.path;
  if (OutputIsAreasFile(run, path, "tmp", tmp.name())) CloseReportEnd(run, areas, kFatalTempWrite);
  MoveAsideOldTemp(run, tmp.name());
  // Whatever stands at the name now is not ours to erase.
  if (!tmp.Create(path)) CloseReportEnd(run, areas, kFatalTempWrite);
}

// Writes the areas file, open in `areas`, anew at the temporary name, less
// the dropped lines, and syncs it; returns the key of the areas file as it
// was read, and the lines left out, each with the line before it, in
// *removed. Ends the run on a failure, the areas file as it was.
FileKey WriteWithout(RunState& run, TextReader& areas, TempFile& tmp, const Drop& drop,
                     std::vector<KeptArea>* kept, std::vector<RemovedLine>* removed) {
  CreateTempOrEnd(run, areas, tmp);
  // Every line that stays may name a base, whatever its first word.
  removed->clear();
  const bool written = CopyLines(
      run, areas, tmp, drop,
      [kept](std::string_view line) {
        KeptArea area;
        if (kept != nullptr && KeptAreaOf(line, &area)) kept->push_back(std::move(area));
      },
      removed);
  if (!written || !tmp.Close()) AbortCopy(run, kFatalTempWrite, areas, tmp);
  const FileKey key = areas.key();
  areas.Close();
  return key;
}

// Whether the areas file is still the one the rewrite read.
bool StillAsRead(const RunState& run, const std::string& path, const FileKey& read) {
  FileKey now;
  return run.files.KeyOf(path, &now) && now == read;
}

// Another program (a tosser's robot, an editor) may have changed the file
// since it was read: its change is not to be lost. After the last try the
// run ends, nothing changed; before it, the temporary file goes, to be
// written again.
void RemoveToTryAgainOrEnd(RunState& run, TempFile& tmp, int tries) {
  tmp.Remove();
  if (tries < kRewriteTries) return;
  ReportFatal(run, kFatalKeptChanging);
  EndRun(run);
}

// One step: at every moment the areas file is the old one or the new one.
// When the replace fails, what the temporary file holds is the new areas
// file, kept to be put in place by hand.
void ReplaceOrEnd(RunState& run, TempFile& tmp) {
  if (ReplaceThroughGate(run, tmp, run.areas_file.path)) return;
  tmp.Keep();
  ReportFatal(run, kFatalRename);
  EndRun(run);
}

// With a Trash, what the rewrite is about to remove goes on record in the
// run's folder there first, each line with the files of its base that are
// there still, so that an undo can put them back. A trash that cannot take
// the record is said, and the deletion goes on, as it does when the trash
// cannot take a file.
void RecordRemoved(RunState& run, std::vector<RemovedLine>& removed) {
  if (!TrashNamed(run) || removed.empty()) return;
  Files& files = run.files;
  TrashRecord record;
  record.areas = AbsoluteEntryPath(files.MapPath(run.areas_file.path));
  for (RemovedLine& line : removed) {
    const std::string base = AreaPath(WithoutLineEnd(line.line));
    if (base.empty()) continue;
    for (const std::string& name : MessageBase::FilesOf(base)) {
      if (files.IsFile(name)) line.files.push_back(AbsoluteEntryPath(files.MapPath(name)));
    }
  }
  record.lines = std::move(removed);
  int reason = 0;
  if (!RecordInTrash(run, kTrashRecordName, TrashRecordText(record), &reason)) {
    Tell(run, "cannot record the removed lines in the trash" + SystemReason(reason));
  }
}

// The rewrite puts a new file in place of the areas file by a rename, so
// that at every moment the file is the old one or the new one: another hard
// link keeps the old text. A run that will replace it says so before its
// first change, on the list too.
void SayOtherLinks(RunState& run, const std::string& path) {
  FileStat stat;
  if (!run.files.Stat(path, &stat) || stat.links <= 1) return;
  const std::string text =
      path + " has " + std::to_string(stat.links) + " hard links; only this name gets the new text";
  if (run.list_warning.empty()) run.list_warning = run.charset.ToCells(text);
  Tell(run, text);
}

Failure BackupInto(RunState& run, TextReader* read) {
  Console& console = run.console;
  if (run.debug()) {
    console.WriteLine(kNoChanges);
    return {};
  }
  const std::string path = run.areas_file.path;
  // "Backuping" is kept on purpose, as every message text is.
  SayOtherLinks(run, path);
  console.Write("Backuping " + run.charset.ToCells(path) + "... ");
  LockAreasOrEnd(run);
  TextReader own(Character26::kOrdinary);
  TextReader& areas = read != nullptr ? *read : own;
  OpenAreasOrEnd(run, areas);
  // The file is there now, under the lock: its name as the folder holds it
  // is the one the outputs take.
  run.areas_file = KnowAreasFile(run.files, path);
  std::string failed_output;
  const uint8_t failed = MakeBackup(run, areas, &failed_output);
  Failure failure;
  if (failed != 0) {
    ReportFatalOn(run, failed, failed_output);
    failure = run.last_failure;
    // The first warning found stands on the list; the others were said before it.
    if (run.list_warning.empty()) run.list_warning = FatalMessage(failed, path);
  }
  if (failed == kFatalBackupCreate) run.run_mode = run.debug_base + kSecureMode;
  if (read == nullptr) areas.Close();
  console.WriteLine("Done.");
  return failure;
}

}  // namespace

Failure BackupAreasFile(RunState& run) { return BackupInto(run, nullptr); }

Failure BackupAreasFileInto(RunState& run, TextReader& read) { return BackupInto(run, &read); }

std::vector<KeptArea> LinesKept(const RunState& run) {
  const Drop drop = LinesToDrop(run);
  const std::string_view text = run.areas_text.view();
  std::vector<KeptArea> kept;
  KeptArea area;
  // The text as loaded keeps a byte-order mark before its first line.
  for (size_t pos = TextStart(text); pos < text.size();) {
    const std::string_view line = TextLineAt(text, &pos);
    if (IsAreaLine(line) && drop.count(line) != 0) continue;
    if (KeptAreaOf(line, &area)) kept.push_back(area);
  }
  return kept;
}

void RewriteAreasFile(RunState& run) {
  // The screen passes over a failed erase, but says it.
  BaseFileReport report;
  report.failed = [&run](const std::string& name, const std::string& /*found*/) {
    SayEraseFailed(run, name);
  };
  RewriteAreasFileReporting(run, report);
}

void ReplaceAreasFileWith(RunState& run, const std::function<std::string(std::string_view)>& edit) {
  if (run.debug()) return;
  TempFile tmp(run.files, run.areas_file.tmp);
  LockAreasOrEnd(run);
  // No half-written temporary file is left to be taken for a kept one.
  HeldSignals held(EndingSignals());
  for (int tries = 1;; ++tries) {
    TextReader areas(Character26::kOrdinary);
    OpenAreasOrEnd(run, areas);
    CreateTempOrEnd(run, areas, tmp);
    if (!tmp.Write(edit(areas.bytes())) || !tmp.Close()) {
      AbortCopy(run, kFatalTempWrite, areas, tmp);
    }
    const FileKey read = areas.key();
    areas.Close();
    if (StillAsRead(run, run.areas_file.path, read)) break;
    RemoveToTryAgainOrEnd(run, tmp, tries);
  }
  ReplaceOrEnd(run, tmp);
}

void RewriteAreasFileReporting(RunState& run, const BaseFileReport& report) {
  Console& console = run.console;
  const std::string path = run.areas_file.path;
  TempFile tmp(run.files, run.areas_file.tmp);
  if (run.debug()) {
    console.WriteLine(kNoChanges);
    ReleaseAreas(run);
    console.WriteLine(kNoChanges);
    return;
  }
  // The copy needs only the texts it leaves out, which deleted_lines holds: the
  // areas go before the file is read again, so that the loaded file and the
  // file as it stands now are never in memory together.
  const Drop drop = LinesToDrop(run);
  const std::vector<std::string> bases = DeletedBases(run);
  FileBuffer loaded = std::move(run.areas_text);
  ReleaseAreas(run);
  // The operator's deletions are worth a wait: on the screen, after Esc, a
  // run that holds the lock is waited for until it lets go, or Esc gives up.
  if (!LockAreasOrWait(run)) {
    console.WriteLine("Nothing was written.");
    EndRun(run);
  }
  run.bases_pending = !bases.empty();
  // From the first byte of the temporary file to the last erase the run is
  // not cut short: no half-written temporary file is left to be taken for
  // one a failed replace left, and a line and its bases go together.
  HeldSignals held(EndingSignals());
  std::vector<KeptArea> kept;
  std::vector<KeptArea>* keep = bases.empty() ? nullptr : &kept;
  std::vector<RemovedLine> removed;
  FileKey read;
  {
    TextReader areas(Character26::kOrdinary);
    areas.UseStorage(std::move(loaded));
    OpenAreasOrEnd(run, areas);
    console.Write("Writing changes to " + run.charset.ToCells(tmp.name()) + "... ");
    read = WriteWithout(run, areas, tmp, drop, keep, &removed);
  }
  console.WriteLine("Done.");
  console.Write(run.charset.ToCells("Renaming " + tmp.name() + " to " + path + "... "));
  for (int tries = 1; !StillAsRead(run, path, read); ++tries) {
    RemoveToTryAgainOrEnd(run, tmp, tries);
    kept.clear();
    TextReader areas(Character26::kOrdinary);
    OpenAreasOrEnd(run, areas);
    read = WriteWithout(run, areas, tmp, drop, keep, &removed);
  }
  // The record takes the lines; the log needs only their count.
  const size_t removed_count = removed.size();
  RecordRemoved(run, removed);
  ReplaceOrEnd(run, tmp);
  run.bases_pending = false;
  LogRewrite(run, drop, removed_count);
  console.WriteLine("Done.");
  if (report.replaced) report.replaced();
  EraseDeletedBases(run, bases, kept, false, report);
}

}  // namespace zelvane
