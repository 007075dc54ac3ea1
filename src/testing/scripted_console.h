// The console for tests: the cell model, a queue of keys, a virtual clock and
// a record of tones. Reading from an empty key queue is a console failure.
// Keys arrive at times on the virtual clock: all at once, unless Pause puts
// time between them. A question drops the keys that have arrived by the time
// it is asked, so its answer is typed after a pause. The window is 80x25
// unless a test gives it another size, at once or as an event among the keys.
#ifndef ZELVANE_TESTING_SCRIPTED_CONSOLE_H_
#define ZELVANE_TESTING_SCRIPTED_CONSOLE_H_

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/cell_screen.h"
#include "terminal/console.h"

namespace zelvane {

struct Tone {
  int hertz;
  long start_ms;
  long stop_ms;  // -1 while sounding
};

class ScriptedConsole : public Console {
 public:
  // Queues plain key values (each byte one key).
  void Type(std::string_view keys);
  void Key(uint8_t value) {
    keys_.push_back({value, typed_ms_, 0, 0, std::move(next_hook_)});
    next_hook_ = nullptr;
  }
  // The next key queued runs `hook` as the run reads it, before the run sees
  // the key: another process changing the disk while a question waits.
  void AtNextKey(std::function<void()> hook) { next_hook_ = std::move(hook); }
  // Queues an extended key: 0, then its scan code.
  void Extended(uint8_t scan) {
    Key(0);
    Key(scan);
  }
  // The keys queued after this arrive this much later than those before it.
  void Pause(int milliseconds) { typed_ms_ += milliseconds; }
  // Once a text holding `shown` is written, `key` arrives at that moment on
  // the clock, ahead of every key still queued: typed the instant the
  // operator sees it.
  void TypeOnceShown(std::string_view shown, uint8_t key) {
    once_shown_ = shown;
    once_key_ = key;
  }
  size_t keys_left() const { return keys_.size(); }
  // The window's size from now on.
  void set_window(int cols, int rows) {
    window_cols_ = cols;
    window_rows_ = rows;
  }
  // The window takes this size when the keys queued before have been read;
  // with resizes reported, the keys 0, kScanResize stand in its place.
  void ResizeWindow(int cols, int rows) { keys_.push_back({0, typed_ms_, cols, rows}); }

  // The terminal's set-up for the list fails at this step, for this reason.
  void FailSetUp(ScreenSetUp step, int error) {
    set_up_fails_ = true;
    failed_step_ = step;
    set_up_error_ = error;
  }
  std::string PrepareFullScreen() override {
    return set_up_fails_ ? SetUpRefusal(failed_step_, set_up_error_) : "";
  }

  const CellScreen& screen() const { return screen_; }
  // The screen as the list found it: what a run wrote before the list.
  const CellScreen& before_full_screen() const { return before_full_screen_; }
  long now_ms() const { return now_ms_; }
  const std::vector<Tone>& tones() const { return tones_; }
  bool full_screen() const { return full_screen_; }
  int full_screen_entries() const { return full_screen_entries_; }
  // Every text written, with "\n" for each line end: the run's transcript.
  const std::string& transcript() const { return transcript_; }

  void GotoXY(int col, int row) override { screen_.GotoXY(col, row); }
  void Write(std::string_view text) override;
  void WriteCharacter(char32_t character) override;
  void EndLine() override;
  void ClearToEndOfRow() override { screen_.ClearToEndOfRow(); }
  void ClearScreen() override { screen_.ClearScreen(); }
  void SetTextColor(uint8_t color) override { screen_.SetTextColor(color); }
  void SetBackground(uint8_t color) override { screen_.SetBackground(color); }
  bool KeyWaiting() override;
  uint8_t ReadKey() override;
  bool WaitForKey(int milliseconds) override;
  long NowMs() override { return now_ms_; }
  // Drops the keys typed by now on the virtual clock.
  void DiscardPendingInput() override;
  bool HasProgressLine() override { return has_progress_line_ && !full_screen_; }
  void ShowProgress(std::string_view text) override;
  // As output to a pipe: no progress line.
  void set_progress_line(bool has) { has_progress_line_ = has; }
  struct Progress {
    long at_ms;
    std::string text;
  };
  // Every progress line shown, with the time it came.
  const std::vector<Progress>& progresses() const { return progresses_; }
  void StartTone(int hertz) override { tones_.push_back({hertz, now_ms_, -1}); }
  void Wait(int milliseconds) override { now_ms_ += milliseconds; }
  void StopTone() override;
  int ScreenCols() override { return screen_.width(); }
  int ScreenRows() override { return screen_.height(); }
  void SetScreenSize(int cols, int rows) override { screen_.Resize(cols, rows); }
  void WindowSize(int* cols, int* rows) override {
    *cols = window_cols_;
    *rows = window_rows_;
  }
  void ReportResizes(bool on) override { report_resizes_ = on; }
  void HideCursor() override { screen_.set_cursor_visible(false); }
  void ShowCursor() override { screen_.set_cursor_visible(true); }
  void BeginFullScreen() override {
    EraseProgress();
    full_screen_ = true;
    ++full_screen_entries_;
    before_full_screen_ = screen_;
  }
  void EndFullScreen() override { full_screen_ = false; }

 private:
  void EraseProgress();
  // Applies the resizes at the front of the queue that have arrived by `ms`.
  void TakeResizes(long ms);

  CellScreen screen_;
  CellScreen before_full_screen_;
  struct QueuedKey {
    uint8_t value;
    long at_ms;
    // A resize of the window to cols x rows in place of a key, when cols > 0.
    int cols = 0;
    int rows = 0;
    std::function<void()> hook = nullptr;
  };
  std::deque<QueuedKey> keys_;
  std::vector<Tone> tones_;
  std::string transcript_;
  std::function<void()> next_hook_;
  long now_ms_ = 0;
  long typed_ms_ = 0;
  std::string once_shown_;
  uint8_t once_key_ = 0;
  bool full_screen_ = false;
  int full_screen_entries_ = 0;
  bool has_progress_line_ = true;
  int window_cols_ = kScreenCols;
  int window_rows_ = kScreenRows;
  bool report_resizes_ = false;
  bool set_up_fails_ = false;
  ScreenSetUp failed_step_ = ScreenSetUp::kRawMode;
  int set_up_error_ = 0;
  bool progress_shown_ = false;
  std::vector<Progress> progresses_;
};

}  // namespace zelvane

#endif  // ZELVANE_TESTING_SCRIPTED_CONSOLE_H_
