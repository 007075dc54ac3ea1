/*
 * Checks which lines of AREAS.BBS reach run.area_list, in what order, and how an early stop shows
 * in the run mode and on the console. The fixture holds a node, which carries the files, typed
 * keys, heap and planned faults, and a run state made from it. A test prepares the node before it
 * loads, then compares the records, the transcript or the keys left over, which tell whether a
 * pause took one.
 */
#include "areas/loader.h"

#include <gtest/gtest.h>

#include <string>

#include "process/run_exit.h"
#include "run/area_list.h"
#include "run/banner.h"
#include "run/limits.h"
#include "testing/areas_testing.h"
#include "testing/fixture.h"

namespace zelvane {
namespace {

using Lines = std::vector<std::string>;

class LoaderTest : public ::testing::Test {
 protected:
  // Loads; false when the run ended instead.
  bool Load() { return Completes(LoadAreas, run); }

  Lines Loaded() const {
    Lines lines;
    for (const AreaRecord& area : run.area_list) lines.push_back(area.line);
    return lines;
  }

  // Declared before run: members are built in this order, and run is made from the node.
  Node node;
  RunState run = AreasState(node);
};

// Starting at 100000 keeps the tags six digits long, so their text order is their number order:
// AreaLines(2) gives A100000 and A100001.
Lines AreaLines(size_t count) {
  Lines lines;
  for (size_t i = 0; i < count; ++i)
    lines.push_back("EchoArea A" + std::to_string(100000 + i) + " p");
  return lines;
}

TEST_F(LoaderTest, NoAreaLines) {
  node.Put("AREAS.BBS", CrLf({"; only a comment", ""}));
  ASSERT_TRUE(Load());
  EXPECT_EQ(run.AreaCount(), 0u);
  EXPECT_EQ(node.console.transcript(), "Reading AREAS.BBS... Done.\n");
}

TEST_F(LoaderTest, OnlyLinesBeginningWithEchoAreaAreLoaded) {
  const std::string long_line = "EchoArea LONG " + std::string(286, 'x');
  // The match is a bare prefix: EchoAreaX and EchoArea alone pass, while another case, a leading
  // blank or tab and a leading semicolon do not. Four of the nine lines load.
  node.Put("AREAS.BBS", CrLf({"echoarea LOWER p", "ECHOAREA UPPER p", " EchoArea BLANK p",
                              "\tEchoArea TAB p", "EchoAreaX GLUED p", "EchoArea", long_line,
                              "EchoArea KEPT p -0 ", "; EchoArea COMMENT p"}));
  ASSERT_TRUE(Load());
  // Sorted: the line without a tag, then GLUED, KEPT, LONG.
  EXPECT_EQ(Loaded(), (Lines{"EchoArea", "EchoAreaX GLUED p", "EchoArea KEPT p -0 ", long_line}));
  for (const AreaRecord& area : run.area_list) EXPECT_EQ(area.marked, 0);
}

TEST_F(LoaderTest, SortsByTag) {
  node.Put("AREAS.BBS", Lf({"EchoArea B 1", "EchoArea B 2", "EchoArea A 3"}));
  ASSERT_TRUE(Load());
  // Between equal tags the later line, B 2, comes out ahead of B 1: file order is not kept there,
  // and this expectation pins it.
  EXPECT_EQ(Loaded(), (Lines{"EchoArea A 3", "EchoArea B 2", "EchoArea B 1"}));
}

TEST_F(LoaderTest, ExactlyTheLimitLoadsWithoutWarning) {
  node.Put("AREAS.BBS", CrLf(AreaLines(kMaxAreas)));
  ASSERT_TRUE(Load());
  EXPECT_EQ(run.AreaCount(), 8000u);
  EXPECT_EQ(run.run_mode, kNormalMode);
  EXPECT_EQ(node.console.transcript(), "Reading AREAS.BBS... Done.\n");
}

TEST_F(LoaderTest, AreaBeyondTheLimitForcesDebugMode) {
  Lines lines = AreaLines(kMaxAreas + 1);
  // This tag would sort to the front if it were loaded, so A100000 in front shows that lines past
  // the limit are dropped by file position, before the sort.
  lines.push_back("EchoArea A000000 p");
  node.Put("AREAS.BBS", CrLf(lines));
  node.console.Type("x");
  ASSERT_TRUE(Load());
  EXPECT_EQ(run.AreaCount(), 8000u);
  EXPECT_EQ(Loaded().front(), "EchoArea A100000 p");
  EXPECT_EQ(Loaded().back(), "EchoArea A107999 p");
  EXPECT_EQ(run.run_mode, kDebugMode);
  EXPECT_EQ(node.console.transcript(),
            std::string("Reading AREAS.BBS... Warning! CFG file exceeds area limit of current "
                        "version ( ") +
                kVersion +
                " )\n"
                "Only 8000 avaliable to view now.\n"
                "Force debug mode.\n"
                "Done.\n"
                "Debug mode. Press any key to continue.\n");
  EXPECT_EQ(node.console.keys_left(), 0u);
}

// An early stop makes the run a debug run, whatever else its mode holds.
TEST_F(LoaderTest, EarlyStopAddsSixteenOnlyBelowDebug) {
  // A secure run keeps its own mode with kDebugMode added; one already at kDebugMode stays there
  // and is not raised a second time.
  const RunMode modes[][2] = {{kSecureMode, kSecureMode + kDebugMode}, {kDebugMode, kDebugMode}};
  for (const auto& mode : modes) {
    Node other;
    RunState state = AreasState(other);
    other.Put("AREAS.BBS", CrLf(AreaLines(kMaxAreas + 1)));
    other.console.Type("x");
    state.run_mode = mode[0];
    LoadAreas(state);
    EXPECT_EQ(state.run_mode, mode[1]);
  }
}

TEST_F(LoaderTest, StopsWhenMemoryRunsShort) {
  node.Put("AREAS.BBS",
           CrLf({"EchoArea C p", "; comment", "EchoArea B p", "EchoArea A p", "EchoArea D p"}));
  // Room for three records: the fourth would leave no more than the floor.
  node.heap = Heap(kAreaMemoryFloor + 3 * kAreaRecordBytes);
  node.console.Type("x");
  ASSERT_TRUE(Load());
  // The first three area lines of the file, C, B and A, are kept and then sorted; D is the one
  // left out.
  EXPECT_EQ(Loaded(), (Lines{"EchoArea A p", "EchoArea B p", "EchoArea C p"}));
  EXPECT_EQ(run.run_mode, kDebugMode);
  EXPECT_EQ(node.console.transcript(),
            "Reading AREAS.BBS... Out of memory. Work with 3 areas only.\n"
            "Force debug mode.\n"
            "Done.\n"
            "Debug mode. Press any key to continue.\n");
  // Exactly three records were taken from the heap, so the comment line cost nothing.
  EXPECT_EQ(node.heap.LargestFreeBlock(), kAreaMemoryFloor);
}

TEST_F(LoaderTest, DebugModePausesForOneKey) {
  node.Put("AREAS.BBS", CrLf({"EchoArea A p"}));
  run.run_mode = kDebugMode;
  node.console.Type("xy");
  ASSERT_TRUE(Load());
  EXPECT_EQ(node.console.transcript(),
            "Reading AREAS.BBS... Done.\nDebug mode. Press any key to continue.\n");
  EXPECT_EQ(node.console.keys_left(), 1u);
}

TEST_F(LoaderTest, MissingFileEndsWithoutWaiting) {
  // This key must stay unread: a missing file ends the run with no pause.
  node.console.Type("x");
  EXPECT_FALSE(Load());
  ExpectFatal(node, "Reading AREAS.BBS... ", "Squish CFG file not found (AREAS.BBS)!");
  EXPECT_EQ(node.console.keys_left(), 1u);
}

TEST_F(LoaderTest, ReadFailuresEndAfterAKey) {
  const FileOp ops[] = {FileOp::kRead, FileOp::kEof};
  for (FileOp op : ops) {
    Node other;
    RunState state = AreasState(other);
    const std::string bytes = CrLf({"EchoArea A p", "EchoArea B p", "EchoArea C p"});
    other.Put("AREAS.BBS", bytes);
    // A backup stands beside the file to show that a failed load changes neither.
    other.Put("AREAS.bak", bytes);
    // Fails the third operation of the kind rather than the first, so the load breaks off midway;
    // the list must still be empty afterwards.
    other.faults.FailOn(op, 3);
    other.console.Type("xy");
    EXPECT_THROW(LoadAreas(state), RunExit);
    EXPECT_EQ(other.console.transcript(),
              "Reading AREAS.BBS... Error!\n"
              "Error during reading AREAS.BBS! Press any key to abort program.\n");
    ExpectFatal(other, "Reading AREAS.BBS... ",
                "Error during reading AREAS.BBS! Press any key to abort program.");
    EXPECT_EQ(other.console.keys_left(), 1u);
    EXPECT_EQ(state.AreaCount(), 0u);
    EXPECT_EQ(other.Get("AREAS.BBS"), bytes);
    EXPECT_EQ(other.Get("AREAS.bak"), bytes);
  }
}

TEST_F(LoaderTest, RecordsReferIntoTheOneLoadedText) {
  const std::string long_line = "EchoArea LONG " + std::string(286, 'x');
  node.Put("AREAS.BBS", CrLf({"; c", "EchoArea B 1", long_line, "EchoArea A 2"}));
  ASSERT_TRUE(Load());
  const char* first = run.areas_text.data();
  const char* last = first + run.areas_text.size();
  for (const AreaRecord& area : run.area_list) {
    std::string_view line = area.line;
    EXPECT_TRUE(line.data() >= first && line.data() + line.size() <= last) << line;
  }
  // Sorted by tag the order is A, B, LONG; the long line is 14 + 286 = 300 bytes and is held
  // uncut.
  EXPECT_EQ(run.area_list[2].line.size(), 300u);
  ReleaseAreas(run);
  // Releasing drops the text the records point into, so their lines must not be read after it.
  EXPECT_EQ(run.areas_text.data(), nullptr);
}

}  // namespace
}  // namespace zelvane
