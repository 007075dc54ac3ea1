// The list screen on a terminal, with 8000 areas: the bytes sent for the first
// full screen, for one Down and for one PgDn (a Down may send at most 5% of the
// first screen).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "fs/files.h"
#include "measure.h"
#include "run/startup.h"
#include "selector/select_areas.h"
#include "terminal/terminal_console.h"
#include "testing/fixture.h"

namespace zelvane {
namespace {

constexpr int kAreas = 8000;
constexpr const char kDown[] = "\x1b[B";
constexpr const char kPgDn[] = "\x1b[6~";
// A lone Esc at the end of the input.
constexpr const char kEscape[] = "\x1b";

std::vector<std::string> AreaLines() {
  const char* const groups[] = {"ALT.", "BIZ.", "COMP.", "FIDO.", "LOCAL.", "NET.", "REC.", "SCI."};
  std::vector<std::string> lines;
  for (int i = 1; i <= kAreas; ++i) {
    char tag[40];
    std::snprintf(tag, sizeof tag, "%sTOPIC%05d.TALK", groups[i % 8], (i * 7919) % 100000);
    std::string line = std::string("EchoArea ") + tag + " C:\\FIDO\\ECHO\\A" + std::to_string(i) +
                       " -$ " + (i % 5 == 0 ? "-0 " : "") + "-p2:5020/" + std::to_string(i % 977) +
                       "." + std::to_string(i % 13) + " 2:5020/0";
    lines.push_back(line);
  }
  return lines;
}

// Keys as a terminal sends them, from a pipe that ends after them.
int KeyPipe(const std::string& keys) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  if (write(fds[1], keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) return -1;
  close(fds[1]);
  return fds[0];
}

// Notes what had been sent to the terminal by each key read of the list
// screen.
class MeteredConsole : public TerminalConsole {
 public:
  using TerminalConsole::TerminalConsole;
  void BeginFullScreen() override {
    TerminalConsole::BeginFullScreen();
    full_screen_ = true;
  }
  uint8_t ReadKey() override {
    uint8_t key = TerminalConsole::ReadKey();
    if (full_screen_) sent_at_read.push_back(bytes_sent());
    return key;
  }
  std::vector<long long> sent_at_read;

 private:
  bool full_screen_ = false;
};

struct Ends {
  int in = -1;
  int out = -1;
  explicit Ends(const std::string& keys) : in(KeyPipe(keys)), out(open("/dev/null", O_WRONLY)) {}
  ~Ends() {
    close(in);
    close(out);
  }
  TerminalOptions Options() const { return TerminalOptions{in, out, true, "UTF-8"}; }
};

// Reads: the two halves of Down (the first sees the first full screen), the
// two of PgDn (the first sees what Down sent), then Esc (what PgDn sent).
void BM_ScreenBytes(benchmark::State& state) {
  Node node;
  std::vector<std::string> lines = AreaLines();
  std::sort(lines.begin(), lines.end());
  long long first = 0, down = 0, pgdn = 0;
  for (auto _ : state) {
    Ends ends(std::string(kDown) + kPgDn + kEscape);
    MeteredConsole console(ends.Options());
    RunState run(console, node.files, node.heap);
    CreateSettingsTables(run);
    run.settings_table->SetValue(kSettingSquish, "C:\\FIDO\\SQUISH\\SQUISH.CFG");
    run.settings_table->SetValue(kSettingMark, "-");
    for (const std::string& line : lines) {
      run.area_list.push_back(AreaRecord{LineText::ViewOf(line), 0});
    }
    SelectAreas(run);
    const std::vector<long long>& sent = console.sent_at_read;
    if (sent.size() != 5) {
      state.SkipWithError("the list did not read Down, PgDn and Esc");
      break;
    }
    first = sent[0];
    down = sent[2] - sent[1];
    pgdn = sent[4] - sent[3];
  }
  state.counters["first_screen_bytes"] = static_cast<double>(first);
  state.counters["down_bytes"] = static_cast<double>(down);
  state.counters["pgdn_bytes"] = static_cast<double>(pgdn);
  state.counters["down_share_pct"] = first ? 100.0 * down / first : 0;
  state.counters["target_pct"] = 5;
  const double share = first ? 100.0 * down / first : 0;
  AddTargetLine({"bytes sent for one Down key", "the first full screen", "≤ 5 %",
                 Figure(static_cast<double>(down)) + " of " + Figure(static_cast<double>(first)) +
                     " (" + Figure(share) + " %)",
                 share, 5});
}
BENCHMARK(BM_ScreenBytes)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zelvane
