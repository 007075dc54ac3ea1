// Start-up: banner, switch letters, the settings of zelvane.ctl and the choice
// of the areas file.
#ifndef ZELVANE_RUN_STARTUP_H_
#define ZELVANE_RUN_STARTUP_H_

#include <string>
#include <string_view>
#include <vector>

#include "run/run_state.h"

namespace zelvane {

// Creates both keyword tables and registers their keywords.
void CreateSettingsTables(RunState& run);

// Returns normally with setting 1 naming the areas file, or ends the run.
void StartUp(RunState& run, const std::vector<std::string>& args);

// 1 for "YES", 0 when "NO" occurs, else the default; on the first three characters, folded.
bool ReadYesNo(std::string_view value, bool default_value);
// The PathFirstChars number: 12 unless the value is a number, else clamped to 3..44.
uint8_t PathFirstCharsFrom(std::string_view value);
// How many backups to keep: one digit 1 to 9, blanks after it passed over;
// 0 for anything else, which the setting does not take.
uint8_t BackupsFrom(std::string_view value);
// The PurgeMinAge minutes: a whole number in decimal digits, blanks after it
// passed over; kNoPurgeMinAge for no value. False for anything else, which
// the setting does not take.
bool PurgeMinAgeFrom(std::string_view value, int* minutes);
// 1 for the Window value "Full" in any case; anything else keeps 80x25.
bool WindowFullFrom(std::string_view value);

}  // namespace zelvane

#endif  // ZELVANE_RUN_STARTUP_H_
