// The built program on a pseudo-terminal, on the 8000-area node:
// - start to the first full list screen, against `cat` of the areas file on
//   the same terminal (target: at most 4 times as long);
// - Esc a glance after that screen to the end of the run, against the lone-Esc
//   wait plus writing, syncing and renaming the file (target: at most 1 times);
// - the peak resident set of the whole run (target: at most 4 MiB).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "big_node.h"
#include "pty_child.h"

namespace zelvane {
namespace {

constexpr const char kBinary[] = ZELVANE_BINARY;
constexpr const char kPeakRss[] = ZELVANE_PEAK_RSS;
constexpr const char kCat[] = "/bin/cat";
// The terminal console's wait for the rest of an escape sequence, after which
// a lone Esc is the Esc key.
constexpr double kLoneEscWaitMs = 40;
constexpr int kTimeoutMs = 10000;
// How long an operator looks at the list before the first key, at the least.
constexpr auto kGlance = std::chrono::milliseconds(100);
// The alternate screen, which the list is drawn on.
constexpr const char kListScreen[] = "\x1b[?1049h";

// What the program sends up to its first full screen: everything it sends
// before it waits for a key. Empty when the list never came.
std::string FirstScreen(BigNode& node) {
  PtyChild run;
  if (!run.Start({kBinary}, node.dir())) return "";
  run.ReadUntilQuiet(500);
  std::string shown = run.output();
  run.Send("\x1b");
  run.ReadToEnd(kTimeoutMs);
  run.Wait();
  return shown.find(kListScreen) == std::string::npos ? "" : shown;
}

// What cat sends of a file: the terminal turns each LF into CR LF.
std::string OnTerminal(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// The least a rewrite after Esc must do to the disk: write the file in one
// go, sync it, rename it over the old one and sync the folder.
double ReplaceMs(const std::string& dir, const std::string& text) {
  const std::string tmp = dir + "/reference.tmp";
  const std::string target = dir + "/reference.cfg";
  Clock::time_point start = Clock::now();
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  bool ok = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ok = fd >= 0 && ::fsync(fd) == 0 && ok;
  if (fd >= 0) ::close(fd);
  ok = ::rename(tmp.c_str(), target.c_str()) == 0 && ok;
  int folder = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  return ok ? Milliseconds(Clock::now() - start) : -1;
}

bool ExitedNormally(int status) { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }

void BM_StartToFirstScreenAgainstCat(benchmark::State& state) {
  BigNode node(false);
  const std::string first = FirstScreen(node);
  if (first.empty()) return state.SkipWithError("the program never showed the list");
  const std::string catShows = OnTerminal(node.areasText());
  std::vector<double> program, cat, esc, replace;
  for (auto _ : state) {
    PtyChild run;
    Clock::time_point start = Clock::now();
    if (!run.Start({kBinary}, node.dir()) || !run.ReadUntil(first.size(), kTimeoutMs)) {
      state.SkipWithError("the program did not show its first screen");
      break;
    }
    Clock::time_point shown = Clock::now();
    std::this_thread::sleep_for(kGlance);
    Clock::time_point pressed = Clock::now();
    run.Send("\x1b");
    bool ended = run.ReadToEnd(kTimeoutMs);
    Clock::time_point gone = Clock::now();
    bool clean = ExitedNormally(run.Wait());
    if (run.output().compare(0, first.size(), first) != 0 || !ended || !clean ||
        node.node().Get("squish.cfg") != node.areasText()) {
      state.SkipWithError("the run differed from the first one, or changed the areas file");
      break;
    }
    PtyChild reference;
    Clock::time_point catStart = Clock::now();
    if (!reference.Start({kCat, "squish.cfg"}, node.dir()) || !reference.ReadToEnd(kTimeoutMs) ||
        !ExitedNormally(reference.Wait()) || reference.output() != catShows) {
      state.SkipWithError("cat did not show the areas file");
      break;
    }
    Clock::time_point catEnd = Clock::now();
    program.push_back(Milliseconds(shown - start));
    cat.push_back(Milliseconds(catEnd - catStart));
    esc.push_back(Milliseconds(gone - pressed));
    replace.push_back(ReplaceMs(node.dir(), node.areasText()));
    state.SetIterationTime(Seconds(shown - start));
  }
  const double programMs = Median(program);
  const double catMs = Median(cat);
  const double escMs = Median(esc);
  const double floorMs = kLoneEscWaitMs + Median(replace);
  state.counters["first_screen_ms"] = programMs;
  state.counters["cat_ms"] = catMs;
  state.counters["ratio"] = catMs > 0 ? programMs / catMs : 0;
  state.counters["target"] = 4;
  state.counters["esc_ms"] = escMs;
  state.counters["esc_floor_ms"] = floorMs;
  state.counters["esc_ratio"] = escMs / floorMs;
  state.counters["esc_target"] = 1;
}
BENCHMARK(BM_StartToFirstScreenAgainstCat)
    ->UseManualTime()
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond);

// KiB of the whole run of `argv` (Esc after the first `screen` bytes, when
// given), or -1.
double PeakRssKb(BigNode& node, std::vector<std::string> argv, size_t screen) {
  const std::string out = node.dir() + "/peak_rss.txt";
  argv.insert(argv.begin(), {kPeakRss, out});
  PtyChild run;
  if (!run.Start(argv, node.dir())) return -1;
  if (screen > 0) {
    if (!run.ReadUntil(screen, kTimeoutMs)) return -1;
    run.Send("\x1b");
  }
  if (!run.ReadToEnd(kTimeoutMs) || !ExitedNormally(run.Wait())) return -1;
  return std::stod(ReadFile(out));
}

void BM_PeakRss(benchmark::State& state) {
  BigNode node(false);
  const std::string first = FirstScreen(node);
  if (first.empty()) return state.SkipWithError("the program never showed the list");
  double program = 0;
  double cat = 0;
  for (auto _ : state) {
    program = PeakRssKb(node, {kBinary}, first.size());
    cat = PeakRssKb(node, {kCat, "squish.cfg"}, 0);
    if (program < 0 || cat < 0) state.SkipWithError("a run did not end as it should");
  }
  state.counters["peak_rss_kb"] = program;
  state.counters["target_kb"] = 4096;
  state.counters["cat_rss_kb"] = cat;
}
BENCHMARK(BM_PeakRss)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zelvane
