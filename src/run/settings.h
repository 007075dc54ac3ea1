// The settings of zelvane.ctl: the file's name, each setting's position in
// the settings table, and the table's rows.
#ifndef ZELVANE_RUN_SETTINGS_H_
#define ZELVANE_RUN_SETTINGS_H_

#include <iterator>

#include "keywords/keyword_table.h"

namespace zelvane {

constexpr const char* kControlFile = "zelvane.ctl";

// Positions in the settings table.
enum SettingIndex {
  kSettingSquish = 1,
  kSettingPathFirstChars = 2,
  kSettingMark = 3,
  kSettingMarkDown = 4,
  kSettingEcho = 5,
  kSettingParToss = 6,
  kSettingParTossCfg = 7,
  kSettingQuickFind = 8,
  kSettingAreaInfo = 9,
  kSettingDrives = 10,
  kSettingBackups = 11,
  kSettingMarkKeys = 12,
  kSettingTrash = 13,
  kSettingWindow = 14,
  kSettingCharset = 15,
  kSettingPurgeMinAge = 16,
  kSettingLog = 17,
};

struct SettingDef {
  SettingIndex index;
  const char* keyword;
  // At most this many characters of the value are kept; kWholeValue keeps it whole.
  int max_length;
  const char* default_value;
};

// Registered in this order: a row's index is its position in the table.
constexpr SettingDef kSettings[] = {
    {kSettingSquish, "Squish ", kWholeValue, ""},
    {kSettingPathFirstChars, "PathFirstChars ", 2, "12"},
    // One character of the files' set, which may take up to four bytes.
    {kSettingMark, "Mark ", 4, "-"},
    {kSettingMarkDown, "MarkDown ", 3, "Yes"},
    {kSettingEcho, "Echo ", kWholeValue, ""},
    {kSettingParToss, "ParToss ", 3, "No"},
    {kSettingParTossCfg, "ParTossCFG ", kWholeValue, ""},
    {kSettingQuickFind, "QuickFind ", 3, "No"},
    {kSettingAreaInfo, "AreaInfo ", 3, "No"},
    {kSettingDrives, "Drives ", kWholeValue, ""},
    {kSettingBackups, "Backups ", kWholeValue, "1"},
    {kSettingMarkKeys, "MarkKeys ", 3, "No"},
    {kSettingTrash, "Trash ", kWholeValue, ""},
    {kSettingWindow, "Window ", 4, ""},
    {kSettingCharset, "Charset ", kWholeValue, ""},
    {kSettingPurgeMinAge, "PurgeMinAge ", kWholeValue, ""},
    {kSettingLog, "Log ", kWholeValue, ""},
};

constexpr bool SettingsInOrder() {
  for (size_t i = 0; i < std::size(kSettings); ++i) {
    if (kSettings[i].index != static_cast<int>(i) + 1) return false;
  }
  return true;
}
static_assert(SettingsInOrder(), "each row of kSettings stands at its own index");

constexpr bool SettingLengthsValid() {
  // std::all_of is constexpr from C++20 only.
  // NOLINTNEXTLINE(readability-use-anyofallof)
  for (const SettingDef& s : kSettings) {
    if (!ValidMaxLength(s.max_length)) return false;
  }
  return true;
}
static_assert(SettingLengthsValid(), "a setting keeps its value whole or 1 to 255 characters");

}  // namespace zelvane

#endif  // ZELVANE_RUN_SETTINGS_H_
