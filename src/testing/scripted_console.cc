#include "testing/scripted_console.h"

#include "platform/run_exit.h"

namespace zelvane {

void ScriptedConsole::Type(std::string_view keys) {
  for (char c : keys) keys_.push_back(static_cast<uint8_t>(c));
}

void ScriptedConsole::Write(std::string_view text) {
  screen_.Write(text);
  transcript_ += text;
}

void ScriptedConsole::EndLine() {
  screen_.EndLine();
  transcript_ += '\n';
}

uint8_t ScriptedConsole::ReadKey() {
  if (keys_.empty()) RuntimeError(kErrorConsole, "ReadKey: no key left in the script");
  uint8_t key = keys_.front();
  keys_.pop_front();
  return key;
}

void ScriptedConsole::StopTone() {
  if (!tones_.empty() && tones_.back().stop_ms < 0) tones_.back().stop_ms = now_ms_;
}

}  // namespace zelvane
