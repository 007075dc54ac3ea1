#include "run/startup.h"

#include <algorithm>
#include <charconv>
#include <system_error>

#include "fs/files.h"
#include "run/banner.h"
#include "run/drives.h"
#include "run/ending.h"
#include "run/fatal.h"
#include "terminal/console.h"
#include "text/upper.h"

namespace zelvane {
namespace {

void ReadSwitches(RunState& run, const std::vector<std::string>& args) {
  if (args.empty()) return;
  std::string letters = args[0];
  for (char& c : letters) c = static_cast<char>(AsciiUpper(static_cast<uint8_t>(c)));
  if (letters.find('D') != std::string::npos) {
    run.debug_base = kDebugMode;
    run.console.WriteLine("Work in debug mode optionally.");
  }
  if (letters.find('P') != std::string::npos) {
    run.purge_switch = true;
    run.console.WriteLine("Purge dead area's files mode enabled.");
  }
}

}  // namespace

void CreateSettingsTables(RunState& run) {
  // A table the heap cannot hold stays absent: reading into it is the
  // control file's "Trying write to NIL pointer".
  run.settings_table = KeywordTable::Create(false, run.heap);
  for (const SettingDef& s : kSettings) {
    if (!run.settings_table) break;
    run.settings_table->Register(s.keyword, s.max_length, s.default_value, run.heap);
  }
  run.area_file_table = KeywordTable::Create(true, run.heap);
  if (run.area_file_table) run.area_file_table->Register("AreaFile ", kWholeValue, "", run.heap);
}

namespace {

std::string Trimmed(const std::string& value) {
  const size_t first = value.find_first_not_of(' ');
  return first == std::string::npos ? ""
                                    : value.substr(first, value.find_last_not_of(' ') + 1 - first);
}

void NormaliseSettings(RunState& run) {
  std::string mark = run.Setting(kSettingMark);
  if (mark.empty() || static_cast<uint8_t>(mark[0]) < ' ') {
    run.settings_table->ResetValue(kSettingMark);
  }
  run.path_first_chars = PathFirstCharsFrom(run.Setting(kSettingPathFirstChars));
  run.mark_down_flag = ReadYesNo(run.Setting(kSettingMarkDown), true);
  std::string echo = run.Setting(kSettingEcho);
  while (!echo.empty() && echo.back() == '\\') echo.pop_back();
  run.settings_table->SetValue(kSettingEcho, echo);
  run.par_toss_flag = ReadYesNo(run.Setting(kSettingParToss), false);
  run.quick_find_flag = ReadYesNo(run.Setting(kSettingQuickFind), false);
  run.area_info_flag = ReadYesNo(run.Setting(kSettingAreaInfo), false);
  run.mark_keys_flag = ReadYesNo(run.Setting(kSettingMarkKeys), false);
  run.window_full_flag = WindowFullFrom(run.Setting(kSettingWindow));
  run.log.file = Trimmed(run.Setting(kSettingLog));
}

// A value of ours that its setting does not take ends the run, as a bad
// Drives entry does, saying what it takes and the line as given:
// "Backups takes 1 to 9 (zelvane.ctl: Backups 10)".
[[noreturn]] void EndOnBadValue(RunState& run, const std::string& keyword, std::string value,
                                const std::string& takes) {
  value.erase(value.find_last_not_of(' ') + 1);
  std::string line = keyword;
  if (!value.empty()) line += " " + value;
  ReportFatalAbout(run, kFatalBadSetting,
                   keyword + " takes " + takes + " (" + kControlFile + ": " + line + ")");
  EndRun(run);
}

// A number read as another would keep the wrong backups.
void ReadBackups(RunState& run) {
  run.backups = BackupsFrom(run.Setting(kSettingBackups));
  if (run.backups == 0) EndOnBadValue(run, "Backups", run.Setting(kSettingBackups), "1 to 9");
}

// The purge must not erase what the sysop meant it to spare.
void ReadPurgeMinAge(RunState& run) {
  const std::string& value = run.Setting(kSettingPurgeMinAge);
  if (!PurgeMinAgeFrom(value, &run.purge_min_age)) {
    EndOnBadValue(run, "PurgeMinAge", value, "a whole number of minutes");
  }
}

// The mark is one character of the files' set (UTF-8's may take several
// bytes), one byte without a set named.
void CutMark(RunState& run) {
  const std::string mark = run.Setting(kSettingMark);
  run.settings_table->SetValue(kSettingMark, std::string(run.charset.FirstCharacter(mark)));
}

// Before any other file is opened, so that every path may name a drive.
void MapDrives(RunState& run) {
  std::vector<DriveFolder> drives;
  std::string bad;
  char twice = 0;
  if (!ReadDrives(run.Setting(kSettingDrives), &drives, &bad, &twice)) {
    if (twice != 0) {
      ReportFatalAbout(run, kFatalBadSetting,
                       std::string("Drives: the letter ") + twice + " is given twice");
    } else {
      ReportFatalAbout(run, kFatalBadDrive, bad);
    }
    EndRun(run);
  }
  for (const DriveFolder& d : drives) run.files.MapDrive(d.letter, d.folder);
}

// After the control file: the set it and the areas file are written in. A
// set the program does not know ends the run, as a wrong one would show and
// match the wrong letters.
void ChooseCharset(RunState& run) {
  const std::string name = Trimmed(run.Setting(kSettingCharset));
  if (name.empty()) return;
  if (!FileCharset::Known(name)) {
    ReportFatalAbout(run, kFatalBadCharset, name);
    EndRun(run);
  }
  run.charset = FileCharset(name, run.locale_codeset);
}

// Reads a control file into `table`; when that fails, writes the reader's
// message and ends the run. `after_read` is written first, whatever the result.
void ReadControlFileOrEnd(RunState& run, KeywordTableRef& table, const std::string& name,
                          const char* after_read = nullptr) {
  const uint8_t code = ControlFailure(ReadKeywordFile(table, name, run.files));
  if (after_read != nullptr) run.console.WriteLine(after_read);
  if (code == 0) return;
  RecordFailure(run, code, name);
  run.console.WriteLine(FatalMessage(code, name));
  TellReason(run);
  EndRun(run);
}

void ChooseAreasFile(RunState& run) {
  Console& console = run.console;
  if (run.par_toss_flag) {
    std::string cfg = run.Setting(kSettingParTossCfg);
    console.Write("Reading " + run.charset.ToCells(cfg) + "... ");
    ReadControlFileOrEnd(run, run.area_file_table, cfg);
    console.WriteLine("Done.");
    run.settings_table->SetValue(kSettingSquish, run.area_file_table->Value(1));
  } else {
    ReadControlFileOrEnd(run, run.area_file_table, kControlFile);
    std::string area_file = run.area_file_table->Value(1);
    if (!area_file.empty()) run.settings_table->SetValue(kSettingSquish, area_file);
  }
  run.areas_file = KnowAreasFile(run.files, run.Setting(kSettingSquish));
  if (run.areas_file.path.empty()) {
    ReportFatal(run, kFatalNoAreasFile);
    EndRun(run);
  }
}

// A signed number: blanks, a sign, then decimal digits or "$" and hex digits.
// A magnitude past kNumberCap stays there: it only has to read as big.
constexpr long kNumberCap = 1L << 24;

bool ParseNumber(std::string_view s, long* out) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  int base = 10;
  if (i < s.size() && s[i] == '$') {
    base = 16;
    ++i;
  }
  if (i >= s.size()) return false;
  long value = 0;
  for (; i < s.size(); ++i) {
    char c = s[i];
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      return false;
    value = std::min(value * base + digit, kNumberCap);
  }
  *out = negative ? -value : value;
  return true;
}

}  // namespace

bool ReadYesNo(std::string_view value, bool default_value) {
  std::string head(value.substr(0, 3));
  UpperString(head);
  if (head == "YES") return true;
  if (head.find("NO") != std::string::npos) return false;
  return default_value;
}

uint8_t BackupsFrom(std::string_view value) {
  const size_t end = value.find_last_not_of(' ');
  if (end != 0 || value[0] < '1' || value[0] > '9') return 0;
  return static_cast<uint8_t>(value[0] - '0');
}

bool PurgeMinAgeFrom(std::string_view value, int* minutes) {
  value = value.substr(0, value.find_last_not_of(' ') + 1);
  if (value.empty()) {
    *minutes = kNoPurgeMinAge;
    return true;
  }
  if (value[0] < '0' || value[0] > '9') return false;
  const char* end = value.data() + value.size();
  const auto [stop, error] = std::from_chars(value.data(), end, *minutes);
  return error == std::errc() && stop == end;
}

bool WindowFullFrom(std::string_view value) {
  std::string word(value);
  UpperString(word);
  return word == "FULL";
}

uint8_t PathFirstCharsFrom(std::string_view value) {
  long number;
  if (!ParseNumber(value, &number)) return 12;
  if (number < 3) return 3;
  if (number > 44) return 44;
  return static_cast<uint8_t>(number);
}

void StartUp(RunState& run, const std::vector<std::string>& args) {
  Console& console = run.console;
  run.debug_base = kNormalMode;
  console.SetTextColor(kLightGrey);
  console.SetBackground(kBlack);
  console.WriteLine(StartBanner());
  ReadSwitches(run, args);
  run.run_mode = run.debug_base;
  CreateSettingsTables(run);
  console.Write(std::string("Reading ") + kControlFile + "... ");
  // "Done." stands even before the message of a control file that could not be read.
  ReadControlFileOrEnd(run, run.settings_table, kControlFile, "Done.");
  NormaliseSettings(run);
  ChooseCharset(run);
  CutMark(run);
  ReadBackups(run);
  ReadPurgeMinAge(run);
  MapDrives(run);
  ChooseAreasFile(run);
}

}  // namespace zelvane
