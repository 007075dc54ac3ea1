// The files shipped in examples/: the control file names every setting and is
// the demo node's own; the nightly job, as the systemd service and the cron
// line write it, does the purge the manual promises; every placeholder is
// explained; the package's version is the program's.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "run/settings.h"
#include "testing/fixture.h"
#include "testing/program.h"

namespace zelvane {
namespace {

namespace fs = std::filesystem;

const std::string kExamples = std::string(ZELVANE_SOURCE_DIR) + "/examples/";
// Where the service and the cron line name the program: the packages' path.
const std::string kInstalledProgram = "/usr/bin/zelvane";

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

TEST(Examples, TheControlFileSetsEverySettingAndShowsAreaFile) {
  const std::vector<std::string> lines = LinesOf(ReadFile(kExamples + "zelvane.ctl"));
  auto has_line_starting = [&lines](const std::string& head) {
    return std::any_of(lines.begin(), lines.end(),
                       [&head](const std::string& line) { return line.rfind(head, 0) == 0; });
  };
  for (const SettingDef& s : kSettings) EXPECT_TRUE(has_line_starting(s.keyword)) << s.keyword;
  // Set, it would replace Squish and the demo's areas file.
  EXPECT_TRUE(has_line_starting("; AreaFile "));
  EXPECT_FALSE(has_line_starting("AreaFile "));
}

// The demo node reads the example itself, and a run over it starts clean.
TEST(Examples, TheDemoNodeRunsOnTheExampleControlFile) {
  const fs::path demo = fs::path(ZELVANE_SOURCE_DIR) / "demo" / "node";
  ASSERT_TRUE(fs::equivalent(demo / "zelvane.ctl", kExamples + "zelvane.ctl"));
  Node node;
  fs::copy(demo, node.dir.path(), fs::copy_options::recursive);
  std::string out;
  std::string messages;
  EXPECT_EQ(node.Command({"--list"}, &out, &messages), 0);
  EXPECT_EQ(messages, "");
  EXPECT_NE(out, "");
}

// Sets a file's time of last change to `seconds` before now.
void MakeOld(const std::string& path, long long seconds) {
  const struct timespec when = {static_cast<time_t>(std::time(nullptr) - seconds), 0};
  const struct timespec times[2] = {when, when};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

constexpr long long kHour = 3600;

// A node with one live area, a dead base two days old and one written to two
// hours ago, which the default --min-age of an hour would erase.
struct NightlyNode {
  Node node;
  TempDir log;
  TempDir io;

  NightlyNode() {
    node.Put("zelvane.ctl", CrLf({"Squish areas.cfg", "Echo echo"}));
    node.Put("areas.cfg", CrLf({"EchoArea LIVE echo\\live"}));
    MakeDir(node.dir / "echo");
    for (const char* name : {"live.sqd", "live.sqi", "old.sqd", "old.sqi", "young.sqd"}) {
      node.Put(std::string("echo/") + name, name);
      MakeOld(node.dir / (std::string("echo/") + name), 48 * kHour);
    }
    MakeOld(node.dir / "echo/young.sqd", 2 * kHour);
    WriteFile(io / "stdin", "");
  }
  std::string Filled(const std::string& text) const {
    return Replaced(Replaced(text, "@NODE@", node.dir.path()), "@LOG@", log.path());
  }
};

// The service's settings by key; a key set twice keeps its last value.
std::string ServiceValue(const std::vector<std::string>& lines, const std::string& key) {
  std::string value;
  for (const std::string& line : lines) {
    if (line.rfind(key + "=", 0) == 0) value = line.substr(key.size() + 1);
  }
  return value;
}

// Runs the job as the service starts it: ExecStart's words in its
// WorkingDirectory, standard output to its StandardOutput file. Returns the
// status; the file's path in `*log_file`.
int RunService(const NightlyNode& n, std::string* log_file) {
  const std::vector<std::string> lines =
      LinesOf(n.Filled(ReadFile(kExamples + "zelvane-erase-dead.service")));
  std::vector<std::string> argv = Words(ServiceValue(lines, "ExecStart"));
  EXPECT_FALSE(argv.empty());
  if (argv.empty()) return -1;
  EXPECT_EQ(argv[0], kInstalledProgram);
  argv[0] = ZELVANE_BINARY;
  const std::string output = ServiceValue(lines, "StandardOutput");
  const std::string append = "append:";
  EXPECT_EQ(output.rfind(append, 0), 0u) << output;
  *log_file = output.substr(std::min(append.size(), output.size()));
  return RunProgram(
      {argv, ServiceValue(lines, "WorkingDirectory"), n.io / "stdin", *log_file, n.io / "stderr"});
}

// Runs the job as cron does: the command after the five time fields and the
// user, through the shell, from the root folder.
int RunCronLine(const NightlyNode& n, std::string* log_file) {
  std::vector<std::string> jobs;
  for (const std::string& line :
       LinesOf(n.Filled(ReadFile(kExamples + "zelvane-erase-dead.cron")))) {
    if (!line.empty() && line[0] != '#') jobs.push_back(line);
  }
  EXPECT_EQ(jobs.size(), 1u);
  if (jobs.empty()) return -1;
  std::string command = jobs[0];
  for (int field = 0; field < 6; ++field) {
    const size_t end = command.find_first_of(" \t", command.find_first_not_of(" \t"));
    command = command.substr(std::min(command.find_first_not_of(" \t", end), command.size()));
  }
  EXPECT_NE(command.find(kInstalledProgram), std::string::npos) << command;
  command = Replaced(command, kInstalledProgram, ZELVANE_BINARY);
  *log_file = n.log / "zelvane.log";
  return RunProgram(
      {{"/bin/sh", "-c", command}, "/", n.io / "stdin", n.io / "stdout", n.io / "stderr"});
}

struct NightlyJob {
  const char* name;
  int (*run)(const NightlyNode&, std::string*);
};

void PrintTo(const NightlyJob& job, std::ostream* out) { *out << job.name; }

class ExamplesNightly : public testing::TestWithParam<NightlyJob> {};

// Only the dead base older than a day goes, and the log lists its files.
TEST_P(ExamplesNightly, ErasesTheDeadBasesOlderThanADay) {
  NightlyNode n;
  std::string log_file;
  ASSERT_EQ(GetParam().run(n, &log_file), 0) << ReadFile(n.io / "stderr");
  std::vector<std::string> logged = LinesOf(ReadFile(log_file));
  std::sort(logged.begin(), logged.end());
  EXPECT_EQ(logged,
            (std::vector<std::string>{n.node.dir / "echo/old.sqd", n.node.dir / "echo/old.sqi"}));
  EXPECT_FALSE(n.node.Has("echo/old.sqd"));
  EXPECT_FALSE(n.node.Has("echo/old.sqi"));
  for (const char* kept : {"echo/live.sqd", "echo/live.sqi", "echo/young.sqd", "areas.cfg"}) {
    EXPECT_TRUE(n.node.Has(kept)) << kept;
  }
  EXPECT_NE(ReadFile(n.io / "stderr").find("younger than 1440 minutes"), std::string::npos)
      << ReadFile(n.io / "stderr");
}

INSTANTIATE_TEST_SUITE_P(Jobs, ExamplesNightly,
                         testing::Values(NightlyJob{"Service", RunService},
                                         NightlyJob{"CronLine", RunCronLine}),
                         [](const testing::TestParamInfo<NightlyJob>& job) {
                           return job.param.name;
                         });

// A sysop fills in what the manual explains; any other placeholder would be
// left for systemd, cron or logrotate to stumble on.
TEST(Examples, EveryPlaceholderIsExplainedByBothManuals) {
  const std::string manual = ReadFile(std::string(ZELVANE_SOURCE_DIR) + "/doc/manual.md");
  const std::string page = ReadFile(std::string(ZELVANE_SOURCE_DIR) + "/doc/zelvane.1");
  std::set<std::string> found;
  for (const char* name : {"zelvane-erase-dead.service", "zelvane-erase-dead.timer",
                           "zelvane-erase-dead.cron", "zelvane.logrotate", "zelvane.ctl"}) {
    const std::string text = ReadFile(kExamples + name);
    // Each @ followed by capitals and a closing @.
    for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + 1)) {
      size_t end = at + 1;
      while (end < text.size() && text[end] >= 'A' && text[end] <= 'Z') ++end;
      if (end > at + 1 && end < text.size() && text[end] == '@') {
        found.insert(text.substr(at, end + 1 - at));
        at = end;
      }
    }
  }
  EXPECT_EQ(found,
            (std::set<std::string>{"@AREAS@", "@ECHO@", "@LOG@", "@NODE@", "@SYSOP@", "@TRASH@"}));
  for (const std::string& p : found) {
    EXPECT_NE(manual.find(p), std::string::npos) << p << " in doc/manual.md";
    EXPECT_NE(page.find(p), std::string::npos) << p << " in doc/zelvane.1";
  }
}

// The package's version (CMake's project version) continues the program's.
TEST(Examples, ThePackageVersionIsTheProgramsWithAPatchNumber) {
  const std::string package = ZELVANE_PACKAGE_VERSION;
  const std::string program = kVersion;
  EXPECT_EQ(package.rfind(program + ".", 0), 0u) << package << " against " << program;
  EXPECT_EQ(package.find('.', program.size() + 1), std::string::npos) << package;
}

}  // namespace
}  // namespace zelvane
