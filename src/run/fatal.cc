#include "run/fatal.h"

#include "fs/files.h"
#include "fs/temp_file.h"
#include "fs/text_reader.h"
#include "run/ending.h"
#include "run/output_names.h"
#include "run/run_log.h"
#include "terminal/console.h"

namespace zelvane {

namespace {

// The file a failure's reason is told of: the failure's own, the output
// beside it, or none.
enum class ReasonOf { kFile, kBackup, kTemp, kNone };

// The texts of one failure. In the screen's and the commands' text "{file}"
// stands for the file, "{out}" for the output file beside it, "{reason}" for
// ": " and the system's reason (nothing when it gave none).
struct FailureRow {
  uint8_t code;
  const char* screen;
  const char* command;
  ReasonOf reason_of;
  // The commands' text when no file is named; null to use `command`.
  const char* unnamed;
};

constexpr const char* kNoParTossCfg = "no ParToss configuration named (ParTossCFG in zelvane.ctl)";

// Kept on purpose, spelling included ("Forsing"): operators know the screen's
// texts letter for letter.
const FailureRow kFailures[] = {
    {kFatalNoAreasFile, "Squish CFG file not found ({file})!", "cannot open {file}{reason}",
     ReasonOf::kFile, "no areas file named (Squish or AreaFile in zelvane.ctl)"},
    {kFatalBackupWrite, "Cannot backup file {file}! Disk error or out of free space!",
     "cannot write {out}{reason}", ReasonOf::kBackup, nullptr},
    {kFatalReadAreas, "Error during reading {file}! Press any key to abort program.",
     "cannot read {file}{reason}", ReasonOf::kFile, nullptr},
    {kFatalBackupCreate, "Cannot backup file {file}! Forsing Secure mode... ",
     "cannot create {out}{reason}", ReasonOf::kBackup, nullptr},
    {kFatalTempWrite, "Error writing temporary file! Press any key to abort program.",
     "cannot write {out}{reason}", ReasonOf::kTemp, nullptr},
    {kFatalRename, "Cannot rename temporary file to {file}! Make this manually.",
     "cannot replace {file} with {out}{reason}", ReasonOf::kTemp, nullptr},
    {kFatalPurgeOpen, "Cannot open file {file}! Purge mode aborted.", "cannot open {file}{reason}",
     ReasonOf::kFile, nullptr},
    {kFatalPurgeRead, "Cannot read file {file}! Purge mode aborted.", "cannot read {file}{reason}",
     ReasonOf::kFile, nullptr},
    {kFatalBadDrive, "Bad Drives entry {file}! A letter, = and a folder expected.",
     "bad Drives entry {file} in zelvane.ctl: a letter, = and a folder expected", ReasonOf::kNone,
     nullptr},
    {kFatalBadCharset, "Unknown Charset {file}! CP866, KOI8-R, CP1251 or UTF-8 expected.",
     "unknown Charset {file} in zelvane.ctl: CP866, KOI8-R, CP1251 or UTF-8 expected",
     ReasonOf::kNone, nullptr},
    {kFatalBadSetting, "{file}", "{file}", ReasonOf::kNone, nullptr},
    {kFatalKeptChanging, "{file} kept changing while it was rewritten; nothing changed.",
     "{file} kept changing while it was rewritten; nothing changed", ReasonOf::kNone, nullptr},
    {kFatalBusy, "{file} is in use by another run", "{file} is in use by another run",
     ReasonOf::kNone, nullptr},
    {kFatalLock, "Cannot lock {file}{reason}", "cannot lock {file}{reason}", ReasonOf::kNone,
     nullptr},
    {kFatalControlNoTable, "Trying write to NIL pointer", "cannot read {file}: out of memory",
     ReasonOf::kFile, kNoParTossCfg},
    {kFatalControlOpen, "Cannot open CTL - disk error or not found", "cannot open {file}{reason}",
     ReasonOf::kFile, kNoParTossCfg},
    {kFatalControlRead, "Error reading CTL", "cannot read {file}{reason}", ReasonOf::kFile,
     kNoParTossCfg},
};

// A code no row has: read as a failed read.
const FailureRow kUnknown = {0, "", "cannot read {file}{reason}", ReasonOf::kFile, nullptr};

const FailureRow& RowOf(uint8_t code) {
  for (const FailureRow& row : kFailures) {
    if (row.code == code) return row;
  }
  return kUnknown;
}

void Fill(std::string& text, std::string_view token, const std::string& value) {
  for (size_t at = text.find(token); at != std::string::npos; at = text.find(token, at)) {
    text.replace(at, token.size(), value);
    at += value.size();
  }
}

// The file the reason of a failure is told of; empty for none.
std::string ReasonFile(const Files& files, const FailureRow& row, const Failure& failure) {
  const std::string& file = failure.file;
  if (!failure.output.empty() && row.reason_of != ReasonOf::kNone) return failure.output;
  switch (row.reason_of) {
    case ReasonOf::kFile:
      return file;
    // A run names its output when it reports (Report); a failure kept
    // without one is told of the name the areas file's path gives.
    case ReasonOf::kBackup:
      return DerivedName(files.NameOnDisk(file), "bak");
    case ReasonOf::kTemp:
      return DerivedName(files.NameOnDisk(file), "tmp");
    case ReasonOf::kNone:
      break;
  }
  return "";
}

}  // namespace

std::string FatalMessage(uint8_t code, const std::string& path, int error) {
  std::string text = RowOf(code).screen;
  Fill(text, "{file}", path);
  Fill(text, "{reason}", SystemReason(error));
  return text;
}

std::string FailureText(const Files& files, const Failure& failure) {
  if (failure.code == 0) return "stopped early";
  const FailureRow& row = RowOf(failure.code);
  if (failure.file.empty() && row.unnamed != nullptr) return row.unnamed;
  std::string text = row.command;
  Fill(text, "{out}", ReasonFile(files, row, failure));
  Fill(text, "{file}", failure.file);
  Fill(text, "{reason}", SystemReason(failure.error));
  return text;
}

uint8_t ControlFailure(ReadResult result) {
  switch (result) {
    case kReadOk:
      break;
    case kReadNoTable:
      return kFatalControlNoTable;
    case kReadCannotOpen:
      return kFatalControlOpen;
    case kReadError:
      return kFatalControlRead;
  }
  return 0;
}

void RecordFailure(RunState& run, uint8_t code, const std::string& file) {
  run.last_failure = Failure{code, file, run.files.error()};
}

void ReportFatal(RunState& run, uint8_t code) { ReportFatalAbout(run, code, run.areas_file.path); }

void TellReason(RunState& run) {
  const Failure& failure = run.last_failure;
  const std::string file = ReasonFile(run.files, RowOf(failure.code), failure);
  if (file.empty() || failure.error == 0) return;
  const std::string mapped =
      file == run.areas_file.path ? run.areas_file.mapped : run.files.MapPath(file);
  run.console.WriteLine(run.charset.ToCells("(" + mapped + SystemReason(failure.error) + ")"));
}

namespace {

// The output beside the areas file that a failure of the backup or the
// rewrite is told of; empty for any other.
std::string OutputOf(const RunState& run, uint8_t code) {
  switch (RowOf(code).reason_of) {
    case ReasonOf::kBackup:
      return run.areas_file.bak;
    case ReasonOf::kTemp:
      return run.areas_file.tmp;
    case ReasonOf::kFile:
    case ReasonOf::kNone:
      break;
  }
  return "";
}

void Report(RunState& run, uint8_t code, const std::string& subject, const std::string& output) {
  RecordFailure(run, code, subject);
  run.last_failure.output = output.empty() ? OutputOf(run, code) : output;
  LogFailure(run, FailureText(run.files, run.last_failure));
  run.console.SetTextColor(kLightRed);
  run.console.WriteLine("Error!");
  run.console.WriteLine(run.charset.ToCells(FatalMessage(code, subject, run.last_failure.error)));
  TellReason(run);
  if (run.bases_pending) run.console.WriteLine("The deleted areas' message bases were not erased.");
  run.console.SetTextColor(kLightGrey);
}

}  // namespace

void ReportFatalAbout(RunState& run, uint8_t code, const std::string& subject) {
  Report(run, code, subject, "");
}

void ReportFatalOn(RunState& run, uint8_t code, const std::string& output) {
  Report(run, code, run.areas_file.path, output);
}

// The note stays in the files' set: the commands write it out in the locale's.
void Tell(RunState& run, const std::string& text) {
  run.console.WriteLine(run.charset.ToCells(text));
  run.notes.push_back(text);
}

void OpenAreasOrEnd(RunState& run, TextReader& areas, uint8_t code) {
  OpenAreasOrEnd(run, areas, code, run.areas_file.path);
}

void OpenAreasOrEnd(RunState& run, TextReader& areas, uint8_t code, const std::string& path) {
  if (areas.Open(run.files, path)) return;
  ReportFatal(run, code);
  EndRun(run);
}

void CloseReportEnd(RunState& run, TextReader& areas, uint8_t code) {
  areas.Close();
  ReportFatal(run, code);
  // Nothing changes after this: a message left up keeps no other run waiting.
  run.lock.Release();
  if (code == kFatalReadAreas || code == kFatalTempWrite) run.console.ReadKey();
  EndRun(run);
}

void AbortCopy(RunState& run, uint8_t code, TextReader& areas, TempFile& output) {
  // The output is the run's own file, made by this run: no base to judge.
  output.Remove();
  CloseReportEnd(run, areas, code);
}

}  // namespace zelvane
