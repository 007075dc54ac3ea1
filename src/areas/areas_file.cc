#include "areas/areas_file.h"

#include <unordered_set>

#include "areas/loader.h"
#include "platform/console.h"
#include "platform/files.h"
#include "run/ending.h"
#include "run/fatal.h"
#include "text/capped.h"
#include "text/upper.h"

namespace zelvane {
namespace {

constexpr const char* kNoChanges = "Debug mode - no changes write.";

// The output is only created once the first line has been read: that line
// tells which line-end style the areas file uses.
struct Output {
  std::string name;
  TextWriter writer;
  bool created = false;
};

bool EndsWithIgnoringCase(std::string_view path, std::string_view suffix) {
  return path.size() >= suffix.size() &&
         SameIgnoringAsciiCase(path.substr(path.size() - suffix.size()), suffix);
}

// Writing the output would empty the very file being copied: the path already
// ends in the output's suffix (in any case), or the two names reach one file.
bool OutputIsAreasFile(RunState& run, const std::string& path, std::string_view suffix,
                       const Output& out) {
  return EndsWithIgnoringCase(path, suffix) || run.files.SameFile(path, out.name);
}

bool Create(RunState& run, TextReader& areas, Output& out) {
  out.created = out.writer.Create(run.files, out.name, areas.line_end());
  return out.created;
}

// The next line into *line; false at the end of the file. A failed read, or
// a failed test for the end, aborts the copy.
bool NextLine(RunState& run, TextReader& areas, Output& out, std::string_view* line) {
  if (areas.NextView(line)) return true;
  // An output not yet created is not ours to erase.
  if (areas.failed()) {
    AbortCopy(run, kFatalReadAreas, areas, out.writer, out.created ? out.name : std::string());
  }
  return false;
}

// False when the backup file cannot be made. A failed write stops the copy
// and is reported here; the short backup stays.
bool CopyToBackup(RunState& run, TextReader& areas, const std::string& path, Output& bak) {
  if (OutputIsAreasFile(run, path, "bak", bak)) return false;
  std::string_view line;
  bool more = NextLine(run, areas, bak, &line);
  if (!Create(run, areas, bak)) return false;
  bool written = true;
  while (more && written) {
    written = bak.writer.WriteLine(line);
    more = written && NextLine(run, areas, bak, &line);
  }
  bool closed = bak.writer.Close(Sync::kLater);
  if (!written || !closed) ReportFatal(run, kFatalBackupWrite);
  run.BackupToSync = bak.name;
  return true;
}

// The texts of areas deleted in this run that no listed area still has. An
// area line is identified by the first 255 characters an area record holds.
std::unordered_set<std::string_view> LinesToDrop(const RunState& run) {
  std::unordered_set<std::string_view> drop;
  for (const std::string& deleted : run.DeletedLines) {
    drop.insert(std::string_view(deleted).substr(0, kMaxString));
  }
  if (drop.empty()) return drop;
  for (const AreaRecord& area : run.AreaList) drop.erase(area.line);
  return drop;
}

void CopyWithoutDeleted(RunState& run, TextReader& areas, Output& tmp,
                        const std::unordered_set<std::string_view>& drop) {
  std::string_view line;
  bool more = NextLine(run, areas, tmp, &line);
  // Stopped before anything is written, the areas file stays as it is, and
  // whatever stands at the temporary name is not ours to erase.
  if (!Create(run, areas, tmp)) CloseReportEnd(run, areas, kFatalTempWrite);
  while (more) {
    bool dropped = !drop.empty() && IsAreaLine(line) && drop.count(line.substr(0, kMaxString)) != 0;
    if (!dropped && !tmp.writer.WriteLine(line)) {
      AbortCopy(run, kFatalTempWrite, areas, tmp.writer, tmp.name);
    }
    more = NextLine(run, areas, tmp, &line);
  }
  if (!tmp.writer.Close()) AbortCopy(run, kFatalTempWrite, areas, tmp.writer, tmp.name);
}

}  // namespace

// Kept on purpose: the last three characters give way whatever they are, so
// AREAS gives ARbak, the name operators find their backup under.
std::string DerivedName(std::string_view path, std::string_view suffix) {
  std::string name(path.substr(0, path.size() > 3 ? path.size() - 3 : 0));
  return name + std::string(suffix);
}

void BackupAreasFile(RunState& run) {
  Console& console = run.console;
  if (run.debug()) {
    console.WriteLine(kNoChanges);
    return;
  }
  const std::string path = run.AreasPath();
  // "Backuping" is kept on purpose, as every message text is.
  console.Write("Backuping " + path + "... ");
  TextReader areas;
  OpenAreasOrEnd(run, areas);
  Output bak;
  bak.name = DerivedName(path, "bak");
  if (!CopyToBackup(run, areas, path, bak)) {
    ReportFatal(run, kFatalBackupCreate);
    run.RunMode = run.DebugBase + kSecureMode;
  }
  areas.Close();
  console.WriteLine("Done.");
}

void SyncBackup(RunState& run) {
  if (run.BackupToSync.empty()) return;
  // The backup was written and closed whole; only a crash from here on could
  // lose it, so a failed sync stops nothing.
  run.files.Sync(run.BackupToSync);
  run.BackupToSync.clear();
}

void RewriteAreasFile(RunState& run) {
  Console& console = run.console;
  const std::string path = run.AreasPath();
  Output tmp;
  tmp.name = DerivedName(path, "tmp");
  if (run.debug()) {
    console.WriteLine(kNoChanges);
    ReleaseAreas(run);
    console.WriteLine(kNoChanges);
    return;
  }
  // The copy needs only the texts it leaves out, which DeletedLines holds: the
  // areas go before the file is read again, so that the loaded file and the
  // file as it stands now are never in memory together.
  const std::unordered_set<std::string_view> drop = LinesToDrop(run);
  FileBuffer loaded = std::move(run.AreasText);
  ReleaseAreas(run);
  TextReader areas;
  areas.UseStorage(std::move(loaded));
  OpenAreasOrEnd(run, areas);
  console.Write("Writing changes to " + tmp.name + "... ");
  if (OutputIsAreasFile(run, path, "tmp", tmp)) CloseReportEnd(run, areas, kFatalTempWrite);
  CopyWithoutDeleted(run, areas, tmp, drop);
  areas.Close();
  console.WriteLine("Done.");
  console.Write("Renaming " + tmp.name + " to " + path + "... ");
  SyncBackup(run);
  // One step: at every moment the areas file is the old one or the new one.
  if (!run.files.Replace(tmp.name, path)) {
    ReportFatal(run, kFatalRename);
    EndRun(run);
  }
  console.WriteLine("Done.");
}

}  // namespace zelvane
