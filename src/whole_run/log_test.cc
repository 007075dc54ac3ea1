// The Log line's record through whole runs: what each way of changing the
// node writes, read back from the file; control bytes kept off it; a log that
// cannot be written said once, the run's changes made all the same.
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "process/process.h"
#include "terminal/console.h"
#include "testing/fixture.h"

namespace zelvane {
namespace {

// The length of a log line's head, "YYYY-MM-DD HH:MM:SS " and `pid`; 0 when
// the line does not start so.
size_t LogHeadLength(const std::string& line, const std::string& pid) {
  // In the shape a 'd' takes any digit and every other character stands for itself. Only the form
  // is checked, so a month 99 would pass.
  const std::string shape = "dddd-dd-dd dd:dd:dd ";
  // This comes first because the loop and the compare below index into the line up to this length.
  // A cut or empty line ends here.
  if (line.size() < shape.size() + pid.size()) return 0;
  for (size_t i = 0; i < shape.size(); ++i) {
    const bool digit = line[i] >= '0' && line[i] <= '9';
    if (shape[i] == 'd' ? !digit : line[i] != shape[i]) return 0;
  }
  // The caller passes the process id with its brackets and the blank after it. For "[123] " the
  // head is 20 + 6 = 26 characters, and the event starts at index 26.
  if (line.compare(shape.size(), pid.size(), pid) != 0) return 0;
  return shape.size() + pid.size();
}

using Lines = std::vector<std::string>;

// Resolves links in the path, since the log names files by their real paths and a temporary folder
// may be reached through a link. A path that cannot be resolved, such as one that does not exist,
// comes back as given.
std::string RealPath(const std::string& path) {
  char real[PATH_MAX];
  return ::realpath(path.c_str(), real) != nullptr ? real : path;
}

// The search goes on one character after each match's start, so overlapping matches count too:
// "aa" is found twice in "aaa".
size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Areas AAA and BBB, AAA's two base files and BBB's one, a dead base ZZZ;
// `extra` lines of zelvane.ctl after the Log line.
struct LogNode {
  // The files are laid out here and no run is started, so a test can still change the node, its
  // faults or its typed keys before the first run.
  explicit LogNode(const Lines& extra = {}, const std::string& log = "zelvane.log") {
    Lines ctl = {"Squish areas.cfg", "Echo echo", "Log " + log};
    ctl.insert(ctl.end(), extra.begin(), extra.end());
    node.Put("zelvane.ctl", CrLf(ctl));
    node.Put("areas.cfg", CrLf({"EchoArea AAA echo/aaa", "EchoArea BBB echo/bbb"}));
    MakeDir(node.dir / "echo");
    // Each file holds its own name as its content, so a test can tell later that a base was left
    // as it was. No area line names zzz, which makes it the dead base.
    for (const char* name : {"aaa.sqd", "aaa.sqi", "bbb.sqd", "zzz.sqd"}) {
      node.Put(std::string("echo/") + name, name);
    }
  }
  // Only the folder is resolved, not the file. The expected events are built after the run, when
  // the file may be erased and realpath on it would fail.
  std::string Echo(const std::string& name) const {
    return RealPath(node.dir / "echo") + "/" + name;
  }
  // The one run folder of the trash.
  std::string RunFolder() const {
    // With the error code a missing trash folder gives the end iterator instead of an exception,
    // and the result is then "". Only the first entry is looked at, so the answer is certain only
    // while the trash holds a single run.
    std::error_code ec;
    std::filesystem::directory_iterator it(node.dir / "trash", ec);
    return it == std::filesystem::directory_iterator() ? "" : it->path().string();
  }
  std::string Areas() const { return RealPath(node.dir / "areas.cfg"); }
  // What a run that takes AAA's line off puts on record first.
  Lines AaaDeleted(const std::string& start) const {
    // `start` is the whole first event, as it differs with the words of the run. The count of 1
    // holds only for a run that removes AAA's line alone.
    return {start, "deleted AAA", "line: EchoArea AAA echo/aaa",
            "rewrote " + Areas() + ": 1 lines removed"};
  }
  // The events of the log, each line's time and process checked and cut off.
  Lines Events() const {
    Lines events;
    // No log file counts as no events, so a case that expects an empty list passes whether the log
    // was never made or is empty.
    if (!node.Has("zelvane.log")) return events;
    const std::string text = node.Get("zelvane.log");
    // The loop below takes only lines that end in a newline and would drop an unfinished last one,
    // so that is caught here.
    EXPECT_TRUE(text.empty() || text.back() == '\n') << text;
    // The runs take place inside the test's own process, so its id is the one on every line, also
    // when a case makes several runs.
    const std::string pid = "[" + std::to_string(ProcessId()) + "] ";
    size_t from = 0;
    for (size_t end; (end = text.find('\n', from)) != std::string::npos; from = end + 1) {
      const std::string line = text.substr(from, end - from);
      const size_t head = LogHeadLength(line, pid);
      // A line with a bad head is reported and then kept whole, so it also shows up in the
      // comparison of events. ASSERT_NE would not compile here, because the function returns a
      // value.
      EXPECT_NE(head, 0u) << line;
      events.push_back(head == 0 ? line : line.substr(head));
    }
    return events;
  }

  Node node;
};

// `head`, then `tail`.
Lines Then(Lines head, const Lines& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

// Standard output is dropped; a caller sees the status and what the command said beside it.
int Command(Node& node, const Lines& args, std::string* said) {
  std::string out;
  return node.Command(args, &out, said);
}

// The keys must be queued on the console before this call, since the run reads them and has ended
// when it returns. `said` is replaced, not added to.
int Screen(Node& node, const Lines& args, std::string* said) {
  const int code = node.Run(args);
  *said = node.console.transcript() + node.err.str();
  return code;
}

// `run` makes the change and gives the status, or the sum of several. `events` is a function
// because the paths depend on the node's temporary folder, and it must be called after `run`, as
// the run folder of the trash does not exist earlier.
struct Case {
  const char* name;
  Lines ctl;  // more lines of zelvane.ctl
  std::function<int(Node&, std::string*)> run;
  std::function<Lines(const LogNode&)> events;
};

const Case kCases[] = {
    {"Del on the screen",
     {},
     [](Node& n, std::string* said) {
       TypeDeleteArea(n.console, 1);
       return Screen(n, {}, said);
     },
     [](const LogNode& t) {
       return Then(t.AaaDeleted("start"),
                   {"erased " + t.Echo("aaa.sqd"), "erased " + t.Echo("aaa.sqi"), "end, status 0"});
     }},
    {"the screen's purge",
     {},
     [](Node& n, std::string* said) {
       n.console.Key(kEsc);
       return Screen(n, {"p"}, said);
     },
     [](const LogNode& t) {
       return Lines{"start p", "erased " + t.Echo("zzz.sqd"), "purge: 1 dead bases taken",
                    "end, status 0"};
     }},
    {"--delete",
     {},
     [](Node& n, std::string* said) {
       // The tag is typed in small letters on purpose: the start line keeps the word as typed,
       // while the deletion is logged with the tag as the areas file spells it.
       return Command(n, {"--delete", "aaa"}, said);
     },
     [](const LogNode& t) {
       return Then(t.AaaDeleted("start --delete aaa"),
                   {"erased " + t.Echo("aaa.sqd"), "erased " + t.Echo("aaa.sqi"), "end, status 0"});
     }},
    {"--erase-dead",
     {},
     [](Node& n, std::string* said) {
       // The dead base was put there a moment ago, so the age asked for is 0.
       return Command(n, {"--erase-dead", "--min-age", "0"}, said);
     },
     [](const LogNode& t) {
       return Lines{"start --erase-dead --min-age 0", "erased " + t.Echo("zzz.sqd"),
                    "purge: 1 dead bases taken", "end, status 0"};
     }},
    {"a debug purge, told to erase",
     {},
     [](Node& n, std::string* said) {
       n.console.Type(" \x1b");
       n.console.Pause(1);
       n.console.Type("y ");
       return Screen(n, {"dp"}, said);
     },
     [](const LogNode& t) {
       return Lines{"start dp", "erased " + t.Echo("zzz.sqd"), "purge: 1 dead bases taken",
                    "end, status 0"};
     }},
    {"a debug run that deletes and is told no",
     {},
     [](Node& n, std::string* said) {
       n.console.Type(" ");
       // AAA is taken off the list, but the final "n" keeps the disk as it was. Not even a start
       // line is expected, so the log begins only with a real change.
       TypeDeleteArea(n.console, 1);
       n.console.Pause(1000);
       n.console.Type("n ");
       return Screen(n, {"dp"}, said);
     },
     [](const LogNode&) { return Lines{}; }},
    {"--delete into the trash, a file kept",
     {"Trash trash"},
     [](Node& n, std::string* said) {
       // CCC keeps AAA's base.
       n.Put("areas.cfg",
             CrLf({"EchoArea AAA echo/aaa", "EchoArea BBB echo/bbb", "EchoArea CCC echo/AAA"}));
       // CCC names the base as echo/AAA, in other letters than the files have, and still keeps
       // both of them. BBB's base has no other user and moves.
       return Command(n, {"--delete", "AAA", "BBB"}, said);
     },
     [](const LogNode& t) {
       // Both deletions and the rewrite come before any file event. A moved file keeps its full
       // path below the run folder: /x/echo/bbb.sqd goes to <run folder>/x/echo/bbb.sqd.
       return Lines{"start --delete AAA BBB",
                    "deleted AAA",
                    "line: EchoArea AAA echo/aaa",
                    "deleted BBB",
                    "line: EchoArea BBB echo/bbb",
                    "rewrote " + t.Areas() + ": 2 lines removed",
                    "kept echo/aaa.sqd: still used by CCC",
                    "kept echo/aaa.sqi: still used by CCC",
                    "moved " + t.Echo("bbb.sqd") + " to " + t.RunFolder() + t.Echo("bbb.sqd"),
                    "end, status 0"};
     }},
    {"--undo of a deletion",
     {"Trash trash"},
     [](Node& n, std::string* said) {
       std::string more;
       const int deleted = Command(n, {"--delete", "AAA"}, &more);
       // The sum is 0 only when both runs end with 0, as a status is not negative.
       return deleted + Command(n, {"--undo"}, said);
     },
     [](const LogNode& t) {
       // Both runs add to the same log. The run folder is looked up after the undo, so these lines
       // also need it to be still there.
       return Then(t.AaaDeleted("start --delete AAA"),
                   {"moved " + t.Echo("aaa.sqd") + " to " + t.RunFolder() + t.Echo("aaa.sqd"),
                    "moved " + t.Echo("aaa.sqi") + " to " + t.RunFolder() + t.Echo("aaa.sqi"),
                    "end, status 0", "start --undo", "restored " + t.Echo("aaa.sqd"),
                    "restored " + t.Echo("aaa.sqi"), "restored AAA", "end, status 0"});
     }},
    {"a tag with control bytes",
     {},
     [](Node& n, std::string* said) {
       // The literal is split after \x01 because a hex escape takes all the hex digits that
       // follow, and the A would become part of it.
       n.Put("areas.cfg", CrLf({"EchoArea A\x1b[2J\x01"
                                "A echo/aaa",
                                "EchoArea BBB echo/bbb"}));
       return Command(n,
                      {"--delete",
                       "A\x1b[2J\x01"
                       "A"},
                      said);
     },
     [](const LogNode& t) {
       // Each control byte turns into one '?', while the printable "[2J" between them stays.
       return Lines{"start --delete A?[2J?A",
                    "deleted A?[2J?A",
                    "line: EchoArea A?[2J?A echo/aaa",
                    "rewrote " + t.Areas() + ": 1 lines removed",
                    "erased " + t.Echo("aaa.sqd"),
                    "erased " + t.Echo("aaa.sqi"),
                    "end, status 0"};
     }},
    {"nothing changed",
     {},
     [](Node& n, std::string* said) {
       std::string more;
       n.console.Key(kEsc);
       // Four runs on one node: a screen left at once, a listing and two dry runs. Together they
       // must leave no event.
       int code = Screen(n, {}, said);
       code += Command(n, {"--list"}, &more);
       code += Command(n, {"--delete", "AAA", "--dry-run"}, &more);
       code += Command(n, {"--erase-dead", "--dry-run", "--min-age", "0"}, &more);
       *said += more;
       return code;
     },
     [](const LogNode&) { return Lines{}; }},
};

TEST(Log, EachWayOfChangingTheNodeWritesItsEvents) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Each case gets a new node, so no log lines, queued keys or trash carry over from the one
    // before.
    LogNode t(c.ctl);
    std::string said;
    ASSERT_EQ(c.run(t.node, &said), 0) << said;
    EXPECT_EQ(Count(said, "Cannot write the log"), 0u) << said;
    EXPECT_EQ(t.Events(), c.events(t));
  }
}

// What failed after a change is on record, and the status the run ended with.
TEST(Log, AFailureAfterAChangeIsOnRecord) {
  LogNode t;
  // The first erase of aaa.sqi fails. aaa.sqd is erased before it, so the log holds one success
  // and then the failure.
  t.node.faults.FailOn(FileOp::kErase, 1, "aaa.sqi", EACCES);
  std::string said;
  ASSERT_EQ(Command(t.node, {"--delete", "AAA"}, &said), 3) << said;
  // The failure names the path as the node's folder is spelled, not resolved, so it is built from
  // node.dir and not with Echo().
  EXPECT_EQ(t.Events(),
            Then(t.AaaDeleted("start --delete AAA"),
                 {"erased " + t.Echo("aaa.sqd"),
                  "failed: cannot erase " + t.node.dir / "echo/aaa.sqi" + ": Permission denied",
                  "end, status 3"}));
}

// A log that cannot be written: one warning, and the run makes every change
// it would have made.
TEST(Log, ALogThatCannotBeWrittenIsSaidOnceAndTheRunGoesOn) {
  struct Broken {
    const char* name;
    std::function<void(Node&)> make;
  };
  const Broken broken_logs[] = {
      {"no such folder",
       [](Node& n) {
         n.Put("zelvane.ctl", CrLf({"Squish areas.cfg", "Echo echo", "Log logs/zelvane.log"}));
       }},
      {"a folder at the name", [](Node& n) { MakeDir(n.dir / "zelvane.log"); }},
      {"a link at the name",
       [](Node& n) {
         // The link leads to a real file with known content, so a log written through it would
         // show in the check at the end.
         n.Put("other.txt", "not a log");
         ASSERT_EQ(::symlink("other.txt", (n.dir / "zelvane.log").c_str()), 0);
       }},
      {"a write that fails",
       [](Node& n) { n.faults.FailOn(FileOp::kWrite, 3, "zelvane.log", ENOSPC); }},
  };
  // `gone` lists the files the run must have removed in spite of the broken log.
  struct Way {
    const char* name;
    std::function<int(Node&, std::string*)> run;
    Lines gone;
  };
  const Way ways[] = {
      {"--delete",
       [](Node& n, std::string* said) {
         return Command(n, {"--delete", "AAA"}, said);
       },
       {"echo/aaa.sqd", "echo/aaa.sqi"}},
      {"Del on the screen",
       [](Node& n, std::string* said) {
         TypeDeleteArea(n.console, 1);
         return Screen(n, {}, said);
       },
       {"echo/aaa.sqd", "echo/aaa.sqi"}},
      {"--erase-dead",
       [](Node& n, std::string* said) {
         return Command(n, {"--erase-dead", "--min-age", "0"}, said);
       },
       {"echo/zzz.sqd"}},
  };
  for (const Broken& broken : broken_logs) {
    for (const Way& way : ways) {
      SCOPED_TRACE(std::string(broken.name) + ", " + way.name);
      LogNode t;
      broken.make(t.node);
      std::string said;
      ASSERT_EQ(way.run(t.node, &said), 0) << said;
      // The screen's list shows the start of it too, cut to its message row.
      EXPECT_EQ(Count(said, ". Going on without it."), 1u) << said;
      for (const std::string& name : way.gone) EXPECT_FALSE(t.node.Has(name)) << name;
      // Two files gone means AAA was deleted, so its line must be gone too. The purge removes one
      // file and no line.
      if (way.gone.size() == 2) {
        EXPECT_EQ(t.node.Get("areas.cfg"), CrLf({"EchoArea BBB echo/bbb"}));
      }
      EXPECT_EQ(t.node.Get("echo/bbb.sqd"), "bbb.sqd");
      if (t.node.Has("other.txt")) {
        EXPECT_EQ(t.node.Get("other.txt"), "not a log");
      }
    }
  }
}

// On the screen the warning stands on the list from its start.
TEST(Log, TheScreenShowsTheWarningOnTheList) {
  LogNode t;
  MakeDir(t.node.dir / "zelvane.log");
  t.node.console.Key(kEsc);
  ASSERT_EQ(t.node.Run(), 0);
  const std::string& text = t.node.console.transcript();
  // The text stops before "Going on without it.", which the list's row cuts off, so that both
  // showings match.
  const std::string warning = "Warning! Cannot write the log zelvane.log: Is a directory.";
  // Said at start-up, then on the list's message row.
  EXPECT_EQ(Count(text, warning), 2u) << text;
  EXPECT_LT(text.find(warning), text.find("Reading areas.cfg")) << text;
}

}  // namespace
}  // namespace zelvane
