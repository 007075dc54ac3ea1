#include "run/run_state.h"

namespace zelvane {

std::string RunState::AreasPath() const { return GetKeywordValue(SettingsTable, kSettingSquish); }

std::string RunState::Setting(int index) const { return GetKeywordValue(SettingsTable, index); }

}  // namespace zelvane
