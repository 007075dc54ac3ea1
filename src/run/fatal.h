// The failures a run reports, each with its screen's message and its
// commands' text, and the ways a failure on the areas file ends the run.
#ifndef ZELVANE_RUN_FATAL_H_
#define ZELVANE_RUN_FATAL_H_

#include <cstdint>
#include <string>

#include "keywords/keyword_table.h"
#include "process/failure.h"
#include "run/run_state.h"

namespace zelvane {

class Files;
class TextReader;
class TempFile;

enum FatalCode : uint8_t {
  kFatalNoAreasFile = 1,
  kFatalBackupWrite = 3,
  kFatalReadAreas = 5,
  kFatalBackupCreate = 6,
  kFatalTempWrite = 7,
  kFatalRename = 8,
  kFatalPurgeOpen = 9,
  kFatalPurgeRead = 10,
  kFatalBadDrive = 11,
  // Another run holds the lock on the areas file.
  kFatalBusy = 12,
  // A control file could not be read: the reader's ReadResult, told without
  // the frame of a fatal message.
  kFatalControlNoTable = 13,
  kFatalControlOpen = 14,
  kFatalControlRead = 15,
  // The Charset of zelvane.ctl names no set the program knows.
  kFatalBadCharset = 16,
  // The lock on the areas file's folder failed, not for want of locks.
  kFatalLock = 17,
  // A setting of zelvane.ctl with a value it does not take: the message
  // (the run's subject) says which and why.
  kFatalBadSetting = 20,
  // The areas file changed under every try of the rewrite: nothing replaced.
  kFatalKeptChanging = 21,
};

// The screen's message of a code, about `path`; a message that tells the
// system's reason in its text tells `error`'s.
std::string FatalMessage(uint8_t code, const std::string& path, int error = 0);
// The commands' text of a failure: "cannot open AREAS.CFG: No such file or
// directory"; "stopped early" when none was reported.
std::string FailureText(const Files& files, const Failure& failure);
// The code of a control file's failed read; 0 for kReadOk.
uint8_t ControlFailure(ReadResult result);
// Keeps the failure as the run's last, with the reason the file layer gave.
void RecordFailure(RunState& run, uint8_t code, const std::string& file);
// "Error!" and the message line in light red, then light grey again.
void ReportFatal(RunState& run, uint8_t code);
// The same for a message about something else than the areas file.
void ReportFatalAbout(RunState& run, uint8_t code, const std::string& subject);
// The same about the areas file, where the output that failed is not the one
// the code names (an older backup): the reason is told of `output`.
void ReportFatalOn(RunState& run, uint8_t code, const std::string& output);
// After the message of the last failure: the file as the system names it and
// the system's reason, "(/srv/fido/c/AREAS.CFG: No space left on device)";
// nothing when the system gave no reason.
void TellReason(RunState& run);
// A line the run tells besides its progress: on the console, and kept for
// the commands, which repeat it on standard error.
void Tell(RunState& run, const std::string& text);
// Opens the areas file (setting 1); when it cannot be opened, reports `code`
// and ends the run.
void OpenAreasOrEnd(RunState& run, TextReader& areas, uint8_t code = kFatalNoAreasFile);
// The same with setting 1 read already, as `path`.
void OpenAreasOrEnd(RunState& run, TextReader& areas, uint8_t code, const std::string& path);
// Closes the areas file, reports, waits for the key the message asks for
// (when it asks for one) and ends the run.
[[noreturn]] void CloseReportEnd(RunState& run, TextReader& areas, uint8_t code);
// Closes and erases the output file, when the run made it (its close is
// skipped when that is what failed), closes the areas file, reports, waits
// for a key and ends the run.
[[noreturn]] void AbortCopy(RunState& run, uint8_t code, TextReader& areas, TempFile& output);

}  // namespace zelvane

#endif  // ZELVANE_RUN_FATAL_H_
