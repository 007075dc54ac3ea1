/*
 * Plays queued keys and window resizes on a virtual clock, so waits take no real time. Output goes
 * to the cell screen and the transcript, and first removes a progress line still shown. Input
 * calls let TakeResizes handle resizes at the front of the queue, so that none is read as a key.
 */
#include "testing/scripted_console.h"

#include "process/run_exit.h"

namespace zelvane {

void ScriptedConsole::Type(std::string_view keys) {
  for (char c : keys) Key(static_cast<uint8_t>(c));
}

void ScriptedConsole::ShowProgress(std::string_view text) {
  if (!HasProgressLine()) return;
  screen_.GotoXY(1, screen_.row());
  screen_.Write(text);
  screen_.ClearToEndOfRow();
  progress_shown_ = true;
  progresses_.push_back({now_ms_, std::string(text)});
}

void ScriptedConsole::EraseProgress() {
  if (!progress_shown_) return;
  progress_shown_ = false;
  screen_.GotoXY(1, screen_.row());
  screen_.ClearToEndOfRow();
}

void ScriptedConsole::Write(std::string_view text) {
  EraseProgress();
  screen_.Write(text);
  transcript_ += text;
  // The text must lie within one Write; split over two, it is not found. Cleared first, so the key
  // is queued once.
  if (!once_shown_.empty() && text.find(once_shown_) != std::string_view::npos) {
    once_shown_.clear();
    keys_.push_front({once_key_, now_ms_});
  }
}

void ScriptedConsole::WriteCharacter(char32_t character) {
  EraseProgress();
  screen_.WriteCharacter(character);
  transcript_ += '?';
}

void ScriptedConsole::EndLine() {
  EraseProgress();
  screen_.EndLine();
  transcript_ += '\n';
}

void ScriptedConsole::TakeResizes(long ms) {
  // Stops at the first real key: a resize queued behind it waits until that key is gone, even when
  // its time has come.
  while (!keys_.empty() && keys_.front().cols > 0 && keys_.front().at_ms <= ms) {
    const QueuedKey resize = keys_.front();
    keys_.pop_front();
    if (resize.at_ms > now_ms_) now_ms_ = resize.at_ms;
    set_window(resize.cols, resize.rows);
    if (!report_resizes_) continue;
    // Pushed to the front in reverse, so the reader gets 0 and then kScanResize.
    keys_.push_front({kScanResize, resize.at_ms});
    keys_.push_front({0, resize.at_ms});
  }
}

bool ScriptedConsole::KeyWaiting() {
  TakeResizes(now_ms_);
  return !keys_.empty() && keys_.front().at_ms <= now_ms_;
}

uint8_t ScriptedConsole::ReadKey() {
  // A resize queued later is waited for, as a key is.
  while (!keys_.empty() && keys_.front().cols > 0) TakeResizes(keys_.front().at_ms);
  if (keys_.empty()) RuntimeError(kErrorConsole, "ReadKey: no key left in the script");
  // A key typed later is waited for.
  QueuedKey key = keys_.front();
  // Removed before the hook runs, so a hook that queues keys finds the queue already moved on.
  keys_.pop_front();
  if (key.at_ms > now_ms_) now_ms_ = key.at_ms;
  if (key.hook) key.hook();
  return key.value;
}

void ScriptedConsole::DiscardPendingInput() {
  TakeResizes(now_ms_);
  while (!keys_.empty() && keys_.front().at_ms <= now_ms_) keys_.pop_front();
}

bool ScriptedConsole::WaitForKey(int milliseconds) {
  // At clock 100 with a wait of 50, a key due at 130 returns true at 130; one due at 200 returns
  // false at 150. An unreported resize on the way does not extend the deadline.
  long deadline = now_ms_ + milliseconds;
  TakeResizes(deadline);
  if (keys_.empty() || keys_.front().at_ms > deadline) {
    now_ms_ = deadline;
    return false;
  }
  if (keys_.front().at_ms > now_ms_) now_ms_ = keys_.front().at_ms;
  return true;
}

void ScriptedConsole::StopTone() {
  // A negative stop_ms marks a tone still sounding; a second stop leaves the recorded time alone.
  if (!tones_.empty() && tones_.back().stop_ms < 0) tones_.back().stop_ms = now_ms_;
}

}  // namespace zelvane
