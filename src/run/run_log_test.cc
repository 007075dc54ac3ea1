#include "run/run_log.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "process/process.h"
#include "run/run_state.h"
#include "testing/fixture.h"

namespace zelvane {
namespace {

using Lines = std::vector<std::string>;

// The log's lines, each without its time and process, which are checked.
Lines Events(const Node& node) {
  Lines events;
  const std::string text = node.Get("run.log");
  const std::string pid = " [" + std::to_string(ProcessId()) + "] ";
  size_t from = 0;
  for (size_t end; (end = text.find('\n', from)) != std::string::npos; from = end + 1) {
    const std::string line = text.substr(from, end - from);
    // "2027-01-04 10:12:01"
    EXPECT_EQ(line.size() > 19 ? line.substr(19, pid.size()) : "", pid) << line;
    events.push_back(line.substr(std::min(line.size(), 19 + pid.size())));
  }
  EXPECT_EQ(from, text.size()) << "a last line without its end: " << text;
  return events;
}

// Nothing is written until the first event, which the start line goes before;
// a failure or an end alone is no event.
TEST(RunLog, TheStartLineWaitsForTheFirstEvent) {
  Node node;
  RunState run = node.State();
  run.log.file = "run.log";
  LogStartOf(run, {"--delete", "AAA"});
  LogFailure(run, "cannot open areas.cfg");
  LogEnd(run, 3);
  EXPECT_FALSE(node.Has("run.log"));
  LogEvent(run, "erased /echo/aaa.sqd");
  LogFailure(run, "cannot erase /echo/aaa.sqi");
  LogEnd(run, 3);
  EXPECT_EQ(Events(node), (Lines{"start --delete AAA", "erased /echo/aaa.sqd",
                                 "failed: cannot erase /echo/aaa.sqi", "end, status 3"}));
  // Without a Log line nothing is written anywhere.
  Node other;
  RunState quiet = other.State();
  LogEvent(quiet, "erased x");
  EXPECT_TRUE(quiet.notes.empty());
}

// Every control byte, the line ends and tabs too, shows as "?", in the
// words of the start line as in an event: each stays one line of the file.
TEST(RunLog, ControlBytesShowAsQuestionMarks) {
  Node node;
  RunState run = node.State();
  run.log.file = "run.log";
  LogStartOf(run, {"--delete", "A\nB", "C\tD"});
  LogEvent(run, "deleted A\r\nB\x1b[2J\x7f\x01");
  LogEvent(run, "line: EchoArea \xd0\x9c\xd0\xb8\xd1\x80\techo/\x8e\x9f");
  EXPECT_EQ(Events(node), (Lines{"start --delete A?B C?D", "deleted A??B?[2J??",
                                 "line: EchoArea \xd0\x9c\xd0\xb8\xd1\x80?echo/\x8e\x9f"}));
}

// A log that cannot be written is said once, in the run's notes and, at
// start-up, on the list; the run tries it no more.
TEST(RunLog, ALogThatCannotBeWrittenIsSaidOnce) {
  const std::string warning =
      "Warning! Cannot write the log missing\\run.log: No such file or directory. Going on without "
      "it.";
  {
    Node node;
    RunState run = node.State();
    run.log.file = "missing\\run.log";
    CheckLog(run);
    LogEvent(run, "erased x");
    LogEnd(run, 0);
    EXPECT_EQ(run.notes, Lines{warning});
    EXPECT_EQ(run.list_warning, warning);
  }
  {
    Node node;
    RunState run = node.State();
    run.log.file = "run.log";
    CheckLog(run);
    EXPECT_TRUE(run.notes.empty());
    EXPECT_EQ(node.Get("run.log"), "");
    node.faults.FailOn(FileOp::kWrite, 2, "run.log", ENOSPC);
    LogEvent(run, "erased x");
    LogEvent(run, "erased y");
    LogEnd(run, 0);
    EXPECT_EQ(run.notes, Lines{"Warning! Cannot write the log run.log: No space left on device."
                               " Going on without it."});
    EXPECT_EQ(run.list_warning, "");
    EXPECT_EQ(Events(node), Lines{"start"});
  }
}

}  // namespace
}  // namespace zelvane
