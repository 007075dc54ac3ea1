// The commands of the built program with no terminal at all: a session of
// their own, and standard input, output and error on files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "testing/fixture.h"

namespace zelvane {
namespace {

class CommandsEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    node_.Put("zelvane.ctl", CrLf({"Squish areas.cfg", "Echo echo"}));
    node_.Put("areas.cfg", CrLf(kAreas));
    MakeDir(node_.dir / "echo");
    for (const char* base : {"alpha", "bravo", "orphan"}) {
      for (const char* ext : {".sqd", ".sqi"}) node_.Put(std::string("echo/") + base + ext, "");
    }
    WriteFile(io_ / "stdin", "y\n");
  }

  // Runs the program in the node's folder; returns its exit status.
  int Run(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {ZELVANE_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    pid_t pid = ::fork();
    if (pid == 0) {
      std::vector<char*> cargv;
      cargv.reserve(argv.size() + 1);
      for (std::string& arg : argv) cargv.push_back(arg.data());
      cargv.push_back(nullptr);
      ::setsid();
      int in = ::open((io_ / "stdin").c_str(), O_RDONLY);
      int out = ::open((io_ / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int err = ::open((io_ / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (in < 0 || out < 0 || err < 0 || ::chdir(node_.dir.path().c_str()) != 0) ::_exit(126);
      ::dup2(in, 0);
      ::dup2(out, 1);
      ::dup2(err, 2);
      ::execv(cargv[0], cargv.data());
      ::_exit(127);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Out() const { return ReadFile(io_ / "stdout"); }
  std::string Err() const { return ReadFile(io_ / "stderr"); }

  static inline const std::vector<std::string> kAreas = {
      "; areas of a test node",
      "EchoArea ALPHA echo\\alpha -$ -p2:5020/1",
      "EchoArea BRAVO echo\\bravo -0",
  };
  Node node_;
  TempDir io_;
};

TEST_F(CommandsEndToEnd, DeleteRunsFromFilesAlone) {
  ASSERT_EQ(Run({"--delete", "bravo"}), 0) << Err();
  EXPECT_EQ(Out(), node_.dir / "echo/bravo.sqd\n" + node_.dir / "echo/bravo.sqi\n");
  EXPECT_EQ(Err(), "");
  EXPECT_EQ(node_.Get("areas.cfg"), CrLf({kAreas[0], kAreas[1]}));
  EXPECT_EQ(node_.Get("areas.bak"), CrLf(kAreas));
  EXPECT_FALSE(node_.Has("echo/bravo.sqd"));
  EXPECT_TRUE(node_.Has("echo/alpha.sqd"));

  // The standard input was never read: a missing tag changes nothing either.
  EXPECT_EQ(Run({"--delete", "ALPHA", "CHARLIE"}), 1);
  EXPECT_EQ(Out(), "");
  EXPECT_EQ(Err(), "zelvane: no area CHARLIE in areas.cfg\n");
  EXPECT_TRUE(node_.Has("echo/alpha.sqd"));

  EXPECT_EQ(Run({"--list"}), 0);
  EXPECT_EQ(Out(), "ALPHA\techo\\alpha\t2:5020/1\tHere\n");
  EXPECT_EQ(Run({"--dead"}), 0);
  EXPECT_EQ(Out(), node_.dir / "echo/orphan.sqd\n" + node_.dir / "echo/orphan.sqi\n");
}

}  // namespace
}  // namespace zelvane
