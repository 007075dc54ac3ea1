/*
 * Looks up a setting's text by its table position.
 */
#include "run/run_state.h"

namespace zelvane {

std::string RunState::Setting(int index) const {
  // The table is null before CreateSettingsTables or when the heap cannot hold it.
  return settings_table ? settings_table->Value(index) : std::string();
}

}  // namespace zelvane
