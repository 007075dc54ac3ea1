#include "run/run_state.h"

namespace zelvane {

std::string RunState::AreasPath() const { return Setting(kSettingSquish); }

std::string RunState::Setting(int index) const {
  return SettingsTable ? SettingsTable->Value(index) : std::string();
}

}  // namespace zelvane
