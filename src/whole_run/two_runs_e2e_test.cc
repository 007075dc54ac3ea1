// Runs of the built program that meet on one node: two --delete runs at once,
// a screen run cut off by SIGHUP, a --delete while a screen shows its list.
// Whatever the timing, each run's change is whole or absent, and a base goes
// only with its line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "echoarea/message_base.h"
#include "testing/fixture.h"
#include "testing/held_lock.h"
#include "testing/program.h"
#include "testing/tmux.h"

namespace zelvane {
namespace {

using Lines = std::vector<std::string>;

constexpr int kBusyStatus = 4;
constexpr int kHangupStatus = 128 + SIGHUP;

std::string Five(int i) {
  char text[8];
  std::snprintf(text, sizeof text, "%05d", i);
  return text;
}
std::string Tag(int i) { return "Z." + Five(i); }
std::string AreaLine(int i) { return "EchoArea " + Tag(i) + " echo/z" + Five(i) + " -p2:5020/1"; }
std::string AreaBase(int i, const char* ext) { return "echo/z" + Five(i) + "." + ext; }

// A node of `count` areas, with a comment every fifty lines so that lines
// other than areas must survive too, and all the base files for `based`.
Lines PutNode(const Node& node, int count, const std::vector<int>& based) {
  node.Put("zelvane.ctl", CrLf({"Squish areas.cfg", "Echo echo"}));
  Lines lines = {"; a node of " + std::to_string(count) + " areas"};
  for (int i = 0; i < count; ++i) {
    if (i % 50 == 0) lines.push_back("; group " + std::to_string(i / 50));
    lines.push_back(AreaLine(i));
  }
  node.Put("areas.cfg", CrLf(lines));
  MakeDir(node.dir / "echo");
  for (int i : based) {
    for (const char* ext : MessageBase::Extensions()) node.Put(AreaBase(i, ext), "");
  }
  return lines;
}

// The lines of a file of CR LF lines; a last line without its CR LF (a cut
// file) is kept with a mark so that it never matches a whole line.
Lines SplitCrLf(const std::string& text) {
  Lines lines;
  size_t from = 0;
  for (size_t end; (end = text.find("\r\n", from)) != std::string::npos; from = end + 2) {
    lines.push_back(text.substr(from, end - from));
  }
  if (from < text.size()) lines.push_back("(unended) " + text.substr(from));
  return lines;
}

Lines Without(Lines lines, const std::vector<int>& areas) {
  for (int i : areas)
    lines.erase(std::remove(lines.begin(), lines.end(), AreaLine(i)), lines.end());
  return lines;
}

bool HasLine(const Lines& lines, int i) {
  return std::find(lines.begin(), lines.end(), AreaLine(i)) != lines.end();
}

// Every file of a base.
const int kBaseFiles = static_cast<int>(MessageBase::Extensions().size());

// How many of the area's base files are there.
int BasesLeft(const Node& node, int i) {
  int left = 0;
  for (const char* ext : MessageBase::Extensions()) left += node.Has(AreaBase(i, ext)) ? 1 : 0;
  return left;
}

// The names in a folder, sorted.
std::set<std::string> Entries(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}
const std::set<std::string> kNodeFiles = {"areas.bak", "areas.cfg", "echo", "zelvane.ctl"};

// Milliseconds from `start` to now.
long MsSince(std::chrono::steady_clock::time_point start) {
  const auto took = std::chrono::steady_clock::now() - start;
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count());
}

// What went wrong in `now` against `before`: lines that were never there
// (torn), lines twice, and any other difference from `expected`.
std::vector<std::string> Damage(const Lines& before, const Lines& now, const Lines& expected) {
  std::vector<std::string> damage;
  const std::set<std::string> known(before.begin(), before.end());
  std::set<std::string> seen;
  for (const std::string& line : now) {
    if (known.count(line) == 0) damage.push_back("torn: " + line);
    if (!seen.insert(line).second) damage.push_back("twice: " + line);
  }
  if (!damage.empty() || now == expected) return damage;
  const auto differ = std::mismatch(now.begin(), now.end(), expected.begin(), expected.end());
  const size_t at = static_cast<size_t>(differ.first - now.begin());
  damage.push_back("line " + std::to_string(at + 1) + ": " +
                   (differ.first != now.end() ? *differ.first : "(end)") + "; expected " +
                   (differ.second != expected.end() ? *differ.second : "(end)"));
  return damage;
}

// Two --delete runs at once, round after round, on one node: they meet on the
// lock, so each run that says it is done has its change in the file, and one
// turned away (busy) has changed nothing.
class TwoDeleteRuns : public ::testing::Test {
 protected:
  static constexpr int kAreas = 2000;
  static constexpr int kRounds = 30;
  static constexpr int kTagsPerRun = 2;

  // The areas run `run` (0 or 1) of round `round` deletes, spread over the
  // whole file.
  static std::vector<int> AreasOf(int round, int run) {
    std::vector<int> areas;
    areas.reserve(kTagsPerRun);
    for (int j = 0; j < kTagsPerRun; ++j) {
      areas.push_back(((round * 2 + run) * kTagsPerRun + j) * 13 % kAreas);
    }
    return areas;
  }
  static std::vector<int> AllDeleted() {
    std::vector<int> all;
    for (int round = 0; round < kRounds; ++round) {
      for (int run = 0; run < 2; ++run) {
        for (int i : AreasOf(round, run)) all.push_back(i);
      }
    }
    return all;
  }

  ProgramRun Run(int round, int run, int gate) const {
    ProgramRun program{{ZELVANE_BINARY, "--delete"},
                       node.dir.path(),
                       io / "stdin",
                       io / Name("out", run),
                       io / Name("err", run)};
    for (int i : AreasOf(round, run)) program.argv.push_back(Tag(i));
    program.gate = gate;
    return program;
  }
  static std::string Name(const char* what, int run) { return what + std::to_string(run); }
  std::string Out(int run) const { return ReadFile(io / Name("out", run)); }
  std::string Err(int run) const { return ReadFile(io / Name("err", run)); }

  // Starts both runs, lets them go `apart_ms` from each other, and gives
  // their statuses.
  std::vector<int> RunBoth(int round, int apart_ms) const {
    int gate[2];
    EXPECT_EQ(::pipe2(gate, O_CLOEXEC), 0);
    const pid_t first = StartProgram(Run(round, 0, gate[0]));
    const pid_t second = StartProgram(Run(round, 1, gate[0]));
    EXPECT_EQ(::write(gate[1], "g", 1), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(apart_ms));
    EXPECT_EQ(::write(gate[1], "g", 1), 1);
    ::close(gate[0]);
    ::close(gate[1]);
    return {WaitProgram(first), WaitProgram(second)};
  }

  Node node;
  TempDir io;
};

TEST_F(TwoDeleteRuns, EachDoneRunHasItsChangeAndNothingElseIsLost) {
  const std::vector<int> deleted = AllDeleted();
  ASSERT_EQ(std::set<int>(deleted.begin(), deleted.end()).size(), deleted.size());
  PutNode(node, kAreas, deleted);
  WriteFile(io / "stdin", "");
  const int apart_ms[] = {0, 0, 1, 3};
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const Lines before = SplitCrLf(node.Get("areas.cfg"));
    const std::vector<int> status = RunBoth(round, apart_ms[round % 4]);
    std::vector<int> done;
    for (int run = 0; run < 2; ++run) {
      if (status[run] == 0) {
        for (int i : AreasOf(round, run)) done.push_back(i);
        // Each file erased, printed.
        const std::string out = Out(run);
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), kTagsPerRun * kBaseFiles) << out;
      } else {
        ASSERT_EQ(status[run], kBusyStatus) << Err(run);
        EXPECT_NE(Err(run).find("in use by another run"), std::string::npos) << Err(run);
        EXPECT_EQ(Out(run), "");
      }
    }
    const Lines now = SplitCrLf(node.Get("areas.cfg"));
    const Lines expected = Without(before, done);
    EXPECT_EQ(Damage(before, now, expected), std::vector<std::string>{});
    // The backup is a whole file: the one before the round, or the one the
    // other run left.
    const Lines bak = SplitCrLf(node.Get("areas.bak"));
    EXPECT_TRUE(bak == before || bak == Without(before, AreasOf(round, 0)) ||
                bak == Without(before, AreasOf(round, 1)))
        << bak.size() << " lines in the backup";
    // A base goes with its line, and only with it.
    for (int i : deleted) EXPECT_EQ(BasesLeft(node, i), HasLine(now, i) ? kBaseFiles : 0) << Tag(i);
    // Neither run left a temporary file behind.
    EXPECT_EQ(Entries(node.dir.path()), kNodeFiles);
    if (HasFailure()) break;
  }
}

// Screen runs of the built program in tmux, on nodes of their own.
class ScreenRuns : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Tmux::Available()) GTEST_SKIP() << "tmux is not installed";
    WriteFile(io / "stdin", "");
  }
  // Starts the list screen on the node; false when its list never showed.
  bool Start(const Node& node) {
    tmux = std::make_unique<Tmux>(std::vector<std::string>{ZELVANE_BINARY}, node.dir.path());
    return tmux->WaitFor(Tag(0));
  }
  // Marks the areas on these rows of the first page (0 the first, in
  // order), then Del and y; false when they never left the list.
  bool DeleteOnScreen(const std::vector<int>& rows) const {
    std::vector<std::string> keys;
    int cursor = 0;
    for (int row : rows) {
      keys.insert(keys.end(), static_cast<size_t>(row - cursor), "Down");
      keys.emplace_back("Space");
      cursor = row + 1;
    }
    tmux->Press(keys);
    tmux->Press({"DC"});
    if (!tmux->WaitFor("Are YOU deleting this area(s)??? (y/n)")) return false;
    tmux->Press({"y"});
    return PollUntil([&] {
      const std::string screen = tmux->Screen();
      return std::none_of(rows.begin(), rows.end(),
                          [&](int row) { return screen.find(Tag(row)) != std::string::npos; });
    });
  }
  // SIGHUP to the program alone, or to all on its terminal as the terminal
  // goes; false when the program is still there after it.
  bool Hangup(const Node& node, bool terminal) const {
    const pid_t pid = FindProcess(ZELVANE_BINARY, node.dir.path());
    if (pid <= 0) return false;
    if (terminal) {
      tmux->Hangup();
    } else {
      ::kill(pid, SIGHUP);
    }
    return PollUntil([&] { return FindProcess(ZELVANE_BINARY, node.dir.path()) < 0; });
  }
  // Runs --delete on the node; its status, and its standard error in *err.
  int DeleteCommand(const Node& node, const std::string& tag, std::string* err) const {
    const int status = RunProgram({{ZELVANE_BINARY, "--delete", tag},
                                   node.dir.path(),
                                   io / "stdin",
                                   io / "stdout",
                                   io / "stderr"});
    *err = ReadFile(io / "stderr");
    return status;
  }

  std::unique_ptr<Tmux> tmux;
  TempDir io;
};

struct HangupCase {
  const char* what;
  // The terminal goes (tmux kill-session), rather than kill -HUP.
  bool terminal;
};
const HangupCase kHangups[] = {{"kill -HUP", false}, {"the terminal closed", true}};

// Del and y take the areas off the list and nothing more: cut off before
// Esc, the run leaves every line and every base.
TEST_F(ScreenRuns, AHangupBeforeEscLeavesLinesAndBases) {
  for (const HangupCase& c : kHangups) {
    SCOPED_TRACE(c.what);
    Node node;
    PutNode(node, 60, {0, 1, 2});
    const std::string areas = node.Get("areas.cfg");
    ASSERT_TRUE(Start(node)) << tmux->Screen();
    ASSERT_TRUE(DeleteOnScreen({0, 1, 2})) << tmux->Screen();
    ASSERT_TRUE(Hangup(node, c.terminal));
    if (!c.terminal) {
      ASSERT_TRUE(tmux->WaitForExit());
      EXPECT_EQ(tmux->ExitStatus(), kHangupStatus);
    }
    EXPECT_EQ(node.Get("areas.cfg"), areas);
    EXPECT_EQ(node.Get("areas.bak"), areas);
    for (int i : {0, 1, 2}) EXPECT_EQ(BasesLeft(node, i), kBaseFiles) << Tag(i);
    EXPECT_EQ(Entries(node.dir.path()), kNodeFiles);
  }
}

// Cut off at some moment after Esc (before the rewrite, during it, during
// the erases), the run leaves the deleted areas either whole, line and
// bases, or gone, line and bases: never a line without its bases.
TEST_F(ScreenRuns, AHangupAfterEscLeavesLineAndBasesTogether) {
  const std::vector<int> deleted = {0, 1, 2, 3, 4};
  const int after_ms[] = {0, 35, 45, 50, 55, 60, 70, 90};
  for (size_t k = 0; k < std::size(after_ms); ++k) {
    const HangupCase& c = kHangups[k % 2];
    SCOPED_TRACE(std::string(c.what) + " " + std::to_string(after_ms[k]) + " ms after Esc");
    Node node;
    const Lines before = PutNode(node, 2000, deleted);
    ASSERT_TRUE(Start(node)) << tmux->Screen();
    ASSERT_TRUE(DeleteOnScreen(deleted)) << tmux->Screen();
    tmux->Press({"Escape"});
    std::this_thread::sleep_for(std::chrono::milliseconds(after_ms[k]));
    ASSERT_TRUE(Hangup(node, c.terminal));
    const Lines now = SplitCrLf(node.Get("areas.cfg"));
    EXPECT_TRUE(now == before || now == Without(before, deleted)) << now.size() << " lines";
    for (int i : deleted) EXPECT_EQ(BasesLeft(node, i), HasLine(now, i) ? kBaseFiles : 0) << Tag(i);
  }
}

// A cron --delete while an operator's screen shows its list: the screen
// holds no lock then, so the command is not kept waiting; at Esc the
// screen's rewrite starts from the file as the command left it.
TEST_F(ScreenRuns, ADeleteWhileTheListIsUpIsKeptByTheScreensRewrite) {
  struct Case {
    const char* what;
    std::vector<int> on_screen;
  };
  const Case cases[] = {
      {"the screen deletes nothing", {}},
      {"the screen deletes another area", {1}},
      {"the screen deletes the same area", {3}},
  };
  constexpr int kByCommand = 3;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Node node;
    const Lines before = PutNode(node, 60, {1, kByCommand});
    const std::string areas = node.Get("areas.cfg");
    ASSERT_TRUE(Start(node)) << tmux->Screen();

    std::string err;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(DeleteCommand(node, Tag(kByCommand), &err), 0) << err;
    const long took_ms = MsSince(start);
    EXPECT_EQ(err, "zelvane: deleted " + Tag(kByCommand) + "\n");
    // A run kept from the lock waits 5 s before it gives up.
    EXPECT_LT(took_ms, 4000);
    EXPECT_EQ(SplitCrLf(node.Get("areas.cfg")), Without(before, {kByCommand}));
    EXPECT_EQ(BasesLeft(node, kByCommand), 0);

    if (!c.on_screen.empty()) {
      ASSERT_TRUE(DeleteOnScreen(c.on_screen)) << tmux->Screen();
    }
    tmux->Press({"Escape"});
    ASSERT_TRUE(tmux->WaitForExit()) << tmux->Screen();
    EXPECT_EQ(tmux->ExitStatus(), 0);
    EXPECT_NE(tmux->Screen().find("All OK. Bye."), std::string::npos) << tmux->Screen();
    std::vector<int> gone = c.on_screen;
    gone.push_back(kByCommand);
    EXPECT_EQ(SplitCrLf(node.Get("areas.cfg")), Without(before, gone));
    EXPECT_EQ(BasesLeft(node, 1), c.on_screen == std::vector<int>{1} ? 0 : kBaseFiles);
    EXPECT_EQ(node.Get("areas.bak"), areas);
    EXPECT_EQ(Entries(node.dir.path()), kNodeFiles);
  }
}

// A screen message that waits for a key comes when nothing more changes on
// disk (after a failed rewrite; after a load stopped at the area limit, which
// turns debug mode on): it keeps no cron run waiting for the operator.
TEST_F(ScreenRuns, AMessageWaitingForAKeyHoldsNoLock) {
  struct Case {
    const char* what;
    int areas;
    // A folder where the temporary file goes: no rewrite can create it.
    bool tmp_folder;
    std::vector<std::string> keys;
    const char* message;
  };
  const Case cases[] = {
      {"a failed rewrite", 60, true, {"Escape"}, "Press any key to abort program."},
      {"the area limit", 8001, false, {}, "Debug mode. Press any key to continue."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Node node;
    PutNode(node, c.areas, {3});
    const std::string areas = node.Get("areas.cfg");
    tmux = std::make_unique<Tmux>(std::vector<std::string>{ZELVANE_BINARY}, node.dir.path());
    if (c.tmp_folder) {
      ASSERT_TRUE(tmux->WaitFor(Tag(0))) << tmux->Screen();
      MakeDir(node.dir / "areas.tmp");
    }
    tmux->Press(c.keys);
    ASSERT_TRUE(tmux->WaitFor(c.message)) << tmux->Screen();

    // The command fails on the same file, at once, not after the lock's wait.
    std::string err;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(DeleteCommand(node, Tag(3), &err), 3) << err;
    EXPECT_LT(MsSince(start), 4000);
    EXPECT_EQ(err.find("in use by another run"), std::string::npos) << err;

    tmux->Press({"Escape"});
    if (!c.tmp_folder) {
      ASSERT_TRUE(tmux->WaitFor(Tag(0))) << tmux->Screen();
      tmux->Press({"Escape"});
    }
    ASSERT_TRUE(tmux->WaitForExit()) << tmux->Screen();
    EXPECT_EQ(tmux->ExitStatus(), 0);
    EXPECT_EQ(node.Get("areas.cfg"), areas);
    EXPECT_EQ(BasesLeft(node, 3), kBaseFiles);
  }
}

// Esc on the screen while another run holds the lock: the screen waits, and
// says so, as long as the lock is held; then the deletion lands. Esc while it
// waits gives up with nothing written.
struct HeldAtEsc {
  const char* what;
  // The lock let go so long after the screen said it waits; else Esc.
  int free_after_ms;
};

class HeldLockAtEsc : public ScreenRuns, public ::testing::WithParamInterface<HeldAtEsc> {};

TEST_P(HeldLockAtEsc, TheScreenWaitsAndOnlyEscGivesUp) {
  const HeldAtEsc& c = GetParam();
  const char* const waiting = "areas.cfg is in use by another run; waiting. Esc gives up.";
  Node node;
  const Lines before = PutNode(node, 60, {2});
  const std::string areas = node.Get("areas.cfg");
  ASSERT_TRUE(Start(node)) << tmux->Screen();
  ASSERT_TRUE(DeleteOnScreen({2})) << tmux->Screen();
  std::optional<HeldLock> other;
  other.emplace(node.dir.path());
  tmux->Press({"Escape"});
  ASSERT_TRUE(tmux->WaitFor(waiting)) << tmux->Screen();
  const auto start = std::chrono::steady_clock::now();
  if (c.free_after_ms > 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(c.free_after_ms));
    // Nothing moved while the other run held the lock.
    EXPECT_FALSE(tmux->Exited());
    EXPECT_EQ(node.Get("areas.cfg"), areas);
    EXPECT_EQ(BasesLeft(node, 2), kBaseFiles);
    other.reset();
  } else {
    tmux->Press({"Escape"});
  }
  ASSERT_TRUE(tmux->WaitForExit()) << tmux->Screen();
  EXPECT_EQ(tmux->ExitStatus(), 0);
  const std::string screen = tmux->Screen();
  if (c.free_after_ms > 0) {
    EXPECT_GE(MsSince(start), c.free_after_ms);
    EXPECT_NE(screen.find("All OK. Bye."), std::string::npos) << screen;
    EXPECT_EQ(SplitCrLf(node.Get("areas.cfg")), Without(before, {2}));
    EXPECT_EQ(BasesLeft(node, 2), 0);
  } else {
    EXPECT_NE(screen.find(std::string(waiting) + "\nNothing was written."), std::string::npos)
        << screen;
    EXPECT_EQ(node.Get("areas.cfg"), areas);
    EXPECT_EQ(BasesLeft(node, 2), kBaseFiles);
  }
  EXPECT_EQ(node.Get("areas.bak"), areas);
  EXPECT_EQ(Entries(node.dir.path()), kNodeFiles);
}

INSTANTIATE_TEST_SUITE_P(Screen, HeldLockAtEsc,
                         ::testing::Values(HeldAtEsc{"LetGoAfter8s", 8000},
                                           HeldAtEsc{"EscWhileWaiting", 0}),
                         [](const ::testing::TestParamInfo<HeldAtEsc>& held) {
                           return std::string(held.param.what);
                         });

}  // namespace
}  // namespace zelvane
