// The numbered fatal messages, and the ways a failure on the areas file ends
// the run.
#ifndef ZELVANE_RUN_FATAL_H_
#define ZELVANE_RUN_FATAL_H_

#include <cstdint>
#include <string>

#include "run/run_state.h"

namespace zelvane {

class TextReader;
class TextWriter;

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
};

std::string FatalMessage(uint8_t code, const std::string& path);
// "Error!" and the message line in light red, then light grey again.
void ReportFatal(RunState& run, uint8_t code);
// The same for a message about something else than the areas file.
void ReportFatalAbout(RunState& run, uint8_t code, const std::string& subject);
// After a file error's message: the file as the system names it and the
// system's reason, "(/srv/fido/c/AREAS.CFG: No space left on device)"; nothing
// when the system gave no reason.
void TellReason(RunState& run, const std::string& file);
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
// Closes and erases the output file (its close is skipped when that is what
// failed), closes the areas file, reports, waits for a key and ends the run.
[[noreturn]] void AbortCopy(RunState& run, uint8_t code, TextReader& areas, TextWriter& output,
                            const std::string& outputPath);

}  // namespace zelvane

#endif  // ZELVANE_RUN_FATAL_H_
