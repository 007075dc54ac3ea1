// The settings of zelvane.ctl: the file's name and each setting's position in
// the settings table.
#ifndef ZELVANE_RUN_SETTINGS_H_
#define ZELVANE_RUN_SETTINGS_H_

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
  kSettingTrash = 12,
};

}  // namespace zelvane

#endif  // ZELVANE_RUN_SETTINGS_H_
