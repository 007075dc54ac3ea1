// The commands of the built program with no terminal at all: a session of
// their own, and standard input, output and error on files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "testing/fixture.h"
#include "testing/program.h"

namespace zelvane {
namespace {

class CommandsEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    node.Put("zelvane.ctl", CrLf({"Squish areas.cfg", "Echo echo"}));
    node.Put("areas.cfg", CrLf(kAreas));
    MakeDir(node.dir / "echo");
    for (const char* base : {"alpha", "bravo", "orphan"}) {
      for (const char* ext : {".sqd", ".sqi"}) node.Put(std::string("echo/") + base + ext, "");
    }
    WriteFile(io / "stdin", "y\n");
  }

  // Runs the program in the node's folder; returns its exit status.
  int Run(const std::vector<std::string>& args, long file_size_limit = -1) {
    ProgramRun run{{ZELVANE_BINARY}, node.dir.path(), io / "stdin",
                   io / "stdout",    io / "stderr",   file_size_limit};
    run.argv.insert(run.argv.end(), args.begin(), args.end());
    return RunProgram(run);
  }
  std::string Out() const { return ReadFile(io / "stdout"); }
  std::string Err() const { return ReadFile(io / "stderr"); }

  static inline const std::vector<std::string> kAreas = {
      "; areas of a test node",
      "EchoArea ALPHA echo\\alpha -$ -p2:5020/1",
      "EchoArea BRAVO echo\\bravo -0",
  };
  Node node;
  TempDir io;
};

TEST_F(CommandsEndToEnd, DeleteRunsFromFilesAlone) {
  ASSERT_EQ(Run({"--delete", "bravo"}), 0) << Err();
  EXPECT_EQ(Out(), node.dir / "echo/bravo.sqd\n" + node.dir / "echo/bravo.sqi\n");
  EXPECT_EQ(Err(), "zelvane: deleted BRAVO\n");
  EXPECT_EQ(node.Get("areas.cfg"), CrLf({kAreas[0], kAreas[1]}));
  EXPECT_EQ(node.Get("areas.bak"), CrLf(kAreas));
  EXPECT_FALSE(node.Has("echo/bravo.sqd"));
  EXPECT_TRUE(node.Has("echo/alpha.sqd"));

  // The standard input was never read: a missing tag changes nothing either.
  EXPECT_EQ(Run({"--delete", "ALPHA", "CHARLIE"}), 1);
  EXPECT_EQ(Out(), "");
  EXPECT_EQ(Err(), "zelvane: no area CHARLIE in areas.cfg\n");
  EXPECT_TRUE(node.Has("echo/alpha.sqd"));

  EXPECT_EQ(Run({"--list"}), 0);
  EXPECT_EQ(Out(), "ALPHA\techo\\alpha\t2:5020/1\tHere\n");
  EXPECT_EQ(Run({"--dead"}), 0);
  EXPECT_EQ(Out(), node.dir / "echo/orphan.sqd\n" + node.dir / "echo/orphan.sqi\n");
}

// Under a file-size limit smaller than the areas file, the backup's write
// fails as any write does: a message and status 3, never death by SIGXFSZ,
// and nothing changed.
TEST_F(CommandsEndToEnd, AFileSizeLimitIsAWriteError) {
  std::vector<std::string> lines = kAreas;
  lines.insert(lines.begin() + 1, 100, "; " + std::string(60, '-'));
  node.Put("areas.cfg", CrLf(lines));
  EXPECT_EQ(Run({"--delete", "bravo"}, 4096), 3);
  EXPECT_EQ(Err().rfind("zelvane: cannot write ", 0), 0u) << Err();
  EXPECT_NE(Err().find("File too large"), std::string::npos) << Err();
  EXPECT_EQ(Out(), "");
  EXPECT_EQ(node.Get("areas.cfg"), CrLf(lines));
  EXPECT_TRUE(node.Has("echo/bravo.sqd"));
}

// Data on standard output to a file is as the areas file holds it, control
// bytes too: a script gets the bytes it would compare.
TEST_F(CommandsEndToEnd, DataToAFileKeepsItsControlBytes) {
  node.Put("areas.cfg", CrLf({"EchoArea EV\x1b]0;IL\x07 echo\\evil"}));
  EXPECT_EQ(Run({"--list"}), 0);
  EXPECT_EQ(Out(), "EV\x1b]0;IL\x07\techo\\evil\t\tHere\n");
}

// LC_ALL for the programs a test runs, the test's own again afterwards.
class LocaleForRuns {
 public:
  explicit LocaleForRuns(const char* locale) {
    const char* was = std::getenv("LC_ALL");
    had_ = was != nullptr;
    if (had_) was_ = was;
    ::setenv("LC_ALL", locale, 1);
  }
  ~LocaleForRuns() {
    if (had_) {
      ::setenv("LC_ALL", was_.c_str(), 1);
    } else {
      ::unsetenv("LC_ALL");
    }
  }
  LocaleForRuns(const LocaleForRuns&) = delete;
  LocaleForRuns& operator=(const LocaleForRuns&) = delete;

 private:
  bool had_;
  std::string was_;
};

// The locale's set comes from the environment: a KOI8-R area goes by its tag
// typed in UTF-8 and is told in UTF-8; in the C locale the file's own bytes.
TEST_F(CommandsEndToEnd, ACyrillicKoi8AreaGoesByItsUtf8Tag) {
  const std::vector<std::string> areas = {"EchoArea \xed\xc9\xd2.\xf4\xc5\xd3\xd4 echo\\mir",
                                          kAreas[1]};
  node.Put("zelvane.ctl", CrLf({"Squish areas.cfg", "Echo echo", "Charset KOI8-R"}));
  node.Put("areas.cfg", CrLf(areas));
  node.Put("echo/mir.sqd", "");
  {
    LocaleForRuns c("C");
    ASSERT_EQ(Run({"--list"}), 0) << Err();
  }
  EXPECT_EQ(Out(),
            "ALPHA\techo\\alpha\t2:5020/1\tHere\n"
            "\xed\xc9\xd2.\xf4\xc5\xd3\xd4\techo\\mir\t\tHere\n");
  LocaleForRuns utf8("C.UTF-8");
  ASSERT_EQ(Run({"--delete", "мир.тест"}), 0) << Err();
  EXPECT_EQ(Out(), node.dir / "echo/mir.sqd\n");
  EXPECT_EQ(Err(), "zelvane: deleted Мир.Тест\n");
  EXPECT_EQ(node.Get("areas.cfg"), CrLf({kAreas[1]}));
  EXPECT_EQ(node.Get("areas.bak"), CrLf(areas));
  EXPECT_FALSE(node.Has("echo/mir.sqd"));
}

}  // namespace
}  // namespace zelvane
