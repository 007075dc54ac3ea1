#include "run/run_state.h"

namespace zelvane {

const char* const BaseExtensions[6] = {"sqd", "sqi", "sql", "sqp", "_qd", "_qi"};

std::string RunState::AreasPath() const { return GetKeywordValue(SettingsTable, kSettingSquish); }

std::string RunState::Setting(int index) const { return GetKeywordValue(SettingsTable, index); }

}  // namespace zelvane
