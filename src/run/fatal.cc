#include "run/fatal.h"

#include <cstring>

#include "platform/console.h"
#include "platform/files.h"
#include "platform/text_reader.h"
#include "platform/text_writer.h"
#include "run/output_names.h"
#include "run/ending.h"

namespace zelvane {

// Kept on purpose, spelling included ("Forsing"): operators know these texts
// letter for letter.
std::string FatalMessage(uint8_t code, const std::string& path) {
  switch (code) {
    case kFatalNoAreasFile:
      return "Squish CFG file not found (" + path + ")!";
    case kFatalBackupWrite:
      return "Cannot backup file " + path + "! Disk error or out of free space!";
    case kFatalReadAreas:
      return "Error during reading " + path + "! Press any key to abort program.";
    case kFatalBackupCreate:
      return "Cannot backup file " + path + "! Forsing Secure mode... ";
    case kFatalTempWrite:
      return "Error writing temporary file! Press any key to abort program.";
    case kFatalRename:
      return "Cannot rename temporary file to " + path + "! Make this manually.";
    case kFatalPurgeOpen:
      return "Cannot open file " + path + "! Purge mode aborted.";
    case kFatalPurgeRead:
      return "Cannot read file " + path + "! Purge mode aborted.";
    case kFatalBadDrive:
      return "Bad Drives entry " + path + "! A letter, = and a folder expected.";
    case kFatalBusy:
      return path + " is in use by another run";
  }
  return "";
}

namespace {

// The file whose failure a code reports.
std::string FileOf(const RunState& run, uint8_t code, const std::string& subject) {
  switch (code) {
    case kFatalBackupWrite:
    case kFatalBackupCreate:
      return OutputName(run, "bak");
    case kFatalTempWrite:
    case kFatalRename:
      return OutputName(run, "tmp");
    case kFatalBadDrive:
    case kFatalBusy:
      return "";
    default:
      return subject;
  }
}

}  // namespace

void ReportFatal(RunState& run, uint8_t code) { ReportFatalAbout(run, code, run.AreasPath()); }

void TellReason(RunState& run, const std::string& file) {
  const int error = run.files.error();
  if (file.empty() || error == 0) return;
  run.console.WriteLine("(" + run.files.MapPath(file) + ": " + std::strerror(error) + ")");
}

void ReportFatalAbout(RunState& run, uint8_t code, const std::string& subject) {
  run.LastFatal = code;
  run.FailedFile = subject;
  run.console.SetTextColor(kLightRed);
  run.console.WriteLine("Error!");
  run.console.WriteLine(FatalMessage(code, subject));
  TellReason(run, FileOf(run, code, subject));
  if (run.BasesPending) run.console.WriteLine("The deleted areas' message bases were not erased.");
  run.console.SetTextColor(kLightGrey);
}

void Tell(RunState& run, const std::string& text) {
  run.console.WriteLine(text);
  run.Notes.push_back(text);
}

void OpenAreasOrEnd(RunState& run, TextReader& areas, uint8_t code) {
  OpenAreasOrEnd(run, areas, code, run.AreasPath());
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
  run.Lock.Release();
  if (code == kFatalReadAreas || code == kFatalTempWrite) run.console.ReadKey();
  EndRun(run);
}

void AbortCopy(RunState& run, uint8_t code, TextReader& areas, TextWriter& output,
               const std::string& outputPath) {
  if (output.is_open()) output.Close();
  // The output is the run's own file, made by this run: no base to judge.
  if (!outputPath.empty()) run.files.RemoveOwn(outputPath);
  CloseReportEnd(run, areas, code);
}

}  // namespace zelvane
