#include "purge/purge.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>

#include "process/run_exit.h"
#include "testing/file_times.h"
#include "testing/fixture.h"
#include "testing/held_lock.h"

namespace zelvane {
namespace {

using Lines = std::vector<std::string>;

const Lines kAnnouncement = {
    "Purge mode activated. It will take a some time because of reread CFG file",
    "for each founded packet (*.sq?). You can abort it at any time by pressing",
    "Esc button.",
};

std::string Finished(int count) {
  return "Purge mode finished. Found&killed " + std::to_string(count) + " dead area's files";
}

const Lines kSixFiles = {"FOO.SQD", "FOO.SQI", "FOO.SQL", "FOO.SQP", "FOO._QD", "FOO._QI"};

// The purge alone, over a node whose areas file is squish.cfg and whose echo
// folder is MAIL\ECHO.
class PurgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeDir(node.dir / "MAIL/ECHO");
    UseDefaultSettings(run, "squish.cfg");
    run.settings_table->SetValue(kSettingEcho, "MAIL\\ECHO");
  }

  void Areas(const Lines& lines) { node.Put("squish.cfg", CrLf(lines)); }
  void Bases(const Lines& names) {
    for (const std::string& name : names) node.Put("MAIL/ECHO/" + name, "base");
  }
  bool Has(const std::string& name) const { return node.Has("MAIL/ECHO/" + name); }
  // Runs the purge; false when it left through EndRun.
  bool Purge() { return Completes(PurgeDeadBases, run); }
  Lines Transcript() const { return TranscriptLines(node.console); }
  static Lines Expected(const Lines& middle, int count) {
    Lines lines = kAnnouncement;
    lines.insert(lines.end(), middle.begin(), middle.end());
    lines.push_back(Finished(count));
    return lines;
  }

  Node node;
  RunState run{node.State()};
};

TEST_F(PurgeTest, KeepsABaseWhileItsLineRemains) {
  Areas({"EchoArea FOO C:\\MAIL\\ECHO\\FOO -$"});
  Bases({"FOO.SQD", "FOO.SQI"});
  ASSERT_TRUE(Purge());
  EXPECT_TRUE(Has("FOO.SQD"));
  EXPECT_TRUE(Has("FOO.SQI"));
  EXPECT_EQ(Transcript(), Expected({}, 0));
}

TEST_F(PurgeTest, ErasesAllSixFilesOfADeadBaseAndCountsItOnce) {
  Areas({"EchoArea BAR C:\\MAIL\\ECHO\\BAR -$", "; nothing about the other one"});
  Bases(kSixFiles);
  Bases({"BAR.SQD", "BAR.SQI"});
  ASSERT_TRUE(Purge());
  for (const std::string& name : kSixFiles) EXPECT_FALSE(Has(name)) << name;
  EXPECT_TRUE(Has("BAR.SQD"));
  EXPECT_TRUE(Has("BAR.SQI"));
  EXPECT_EQ(Transcript(), Expected({}, 1));
}

TEST_F(PurgeTest, FindsAndErasesFilesNamedInAnyCase) {
  Areas({"EchoArea LIVE C:\\MAIL\\ECHO\\live"});
  Bases({"foo.sqd", "foo.sqi", "Foo.Sql", "bar.SqI", "live.sqd", "Live.SQI"});
  ASSERT_TRUE(Purge());
  for (const char* name : {"foo.sqd", "foo.sqi", "Foo.Sql", "bar.SqI"}) {
    EXPECT_FALSE(Has(name)) << name;
  }
  EXPECT_TRUE(Has("live.sqd"));
  EXPECT_TRUE(Has("Live.SQI"));
  EXPECT_EQ(Transcript().back(), Finished(2));
}

// Bytes that code page 866 folds (0xA0-0xAF, 0xE0-0xEF) in the names on disk:
// UTF-8 "déad" and "€", the code page's own "ра". The base is judged by its
// folded name, as a line's folded path field holds it ("РА" keeps "ра"), and
// erased by the name found, its siblings in another ASCII case with it.
TEST_F(PurgeTest, NamesWithFoldedBytesAreErasedAsFoundAndCounted) {
  Areas({"EchoArea LIVE C:\\MAIL\\ECHO\\\x90\x80"});
  const Lines dead = {
      "d\xC3\xA9"
      "ad.sqd",
      "D\xC3\xA9"
      "AD.SQI",
      "\xE2\x82\xAC.sqp", "\xAD\xA5\xE2.sqd"};
  Bases(dead);
  Bases({"\xE0\xA0.sqd", "\xE0\xA0.SQI"});
  ASSERT_TRUE(Purge());
  for (const std::string& name : dead) EXPECT_FALSE(Has(name)) << name;
  EXPECT_TRUE(Has("\xE0\xA0.sqd"));
  EXPECT_TRUE(Has("\xE0\xA0.SQI"));
  EXPECT_EQ(Transcript().back(), Finished(3));
}

// A dotted name is a base of its own: a.b.sqd is the base A.B, not A, so
// that it takes no a.sqd with it and each is counted.
TEST_F(PurgeTest, ADottedEntryIsABaseOfItsOwn) {
  Areas({"EchoArea LIVE C:\\LIVE"});
  Bases({"a.b.sqd", "a.sqd"});
  ASSERT_TRUE(Purge());
  EXPECT_FALSE(Has("a.b.sqd"));
  EXPECT_FALSE(Has("a.sqd"));
  EXPECT_EQ(Transcript().back(), Finished(2));
}

// Two names for one base on a case-sensitive disk: the erase of FOO.sqd
// takes one, then the other when that one is found.
TEST_F(PurgeTest, EveryCaseVariantOfADeadBaseGoes) {
  Areas({});
  Bases({"foo.sqd", "FOO.SQD", "Foo.sqi"});
  ASSERT_TRUE(Purge());
  EXPECT_FALSE(Has("foo.sqd"));
  EXPECT_FALSE(Has("FOO.SQD"));
  EXPECT_FALSE(Has("Foo.sqi"));
  EXPECT_EQ(Transcript().back(), Finished(2));
}

// Which lines keep the base of FOO.SQD alive: a substring of the path field,
// the third blank-separated word, of any line, after folding.
TEST_F(PurgeTest, LivenessIsASubstringOfAnyLinesPathField) {
  struct Case {
    const char* what;
    std::string entry;
    Lines lines;
    bool kept;
  };
  std::string long_line = "EchoArea LONG " + std::string(241, 'X') + "FOO";
  const Case cases[] = {
      {"a longer name", "FOO.SQD", {"EchoArea FOOBAR C:\\MAIL\\ECHO\\FOOBAR"}, true},
      {"a folder name", "FOO.SQD", {"EchoArea X C:\\FOO\\BASE"}, true},
      {"a comment line", "FOO.SQD", {"; old FOO here"}, true},
      {"any keyword", "FOO.SQD", {"NetArea NETMAIL C:\\MAIL\\FOO"}, true},
      {"a lower-case path", "FOO.SQD", {"EchoArea FOO c:\\mail\\echo\\foo"}, true},
      {"a lower-case file", "foo.sqd", {"EchoArea FOO C:\\MAIL\\ECHO\\FOO"}, true},
      {"Cyrillic folded", "\xa0\xef.sqd", {"EchoArea R C:\\\x80\x9f"}, true},
      {"Cyrillic both ways", "\x80\x9f.sqd", {"EchoArea R C:\\\xa0\xef"}, true},
      {"the last line", "FOO.SQD", {"EchoArea A C:\\A", "EchoArea B B", "EchoArea F FOO"}, true},
      {"only in the tag", "FOO.SQD", {"EchoArea FOO C:\\MAIL\\ECHO\\BAR"}, false},
      {"only in the fourth word", "FOO.SQD", {"EchoArea BAR C:\\BAR -$FOO"}, false},
      {"no path field", "FOO.SQD", {"EchoArea FOO"}, false},
      {"split by a blank", "FOO.SQD", {"EchoArea A C:\\FO O"}, false},
      {"past the 255th character", "FOO.SQD", {long_line}, true},
      // The split literal keeps the next letter out of the \x1a escape.
      // clang-format off
      {"after character 26", "FOO.SQD", {"EchoArea A C:\\A", "\x1a" "EchoArea F FOO"}, true},
      // clang-format on
      {"an empty areas file", "FOO.SQD", {}, false},
      {"Latin folding only", "\xf1.sqd", {"EchoArea R C:\\\xf0"}, false},
  };
  ASSERT_EQ(long_line.size(), 258u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Areas(c.lines);
    Bases({c.entry});
    ASSERT_TRUE(Purge());
    EXPECT_EQ(Has(c.entry), c.kept);
    std::remove((node.dir / "MAIL/ECHO/" + c.entry).c_str());
  }
}

// A missing Echo folder (a misspelt Echo) is said before the count.
TEST_F(PurgeTest, NoEchoFolderOrNoBaseFilesCountsNothing) {
  Areas({"EchoArea FOO C:\\MAIL\\ECHO\\FOO"});
  run.settings_table->SetValue(kSettingEcho, "NO\\SUCH\\FOLDER");
  ASSERT_TRUE(Purge());
  EXPECT_EQ(Transcript(),
            Expected({"Cannot read folder NO\\SUCH\\FOLDER: No such file or directory"}, 0));

  run.settings_table->SetValue(kSettingEcho, "MAIL\\ECHO");
  Bases({"FOO.TXT", "FOO.SQX", "FOO.SQD.BAK", "SQD", "FOOSQD"});
  ASSERT_TRUE(Purge());
  for (const char* name : {"FOO.TXT", "FOO.SQX", "FOO.SQD.BAK", "SQD", "FOOSQD"}) {
    EXPECT_TRUE(Has(name)) << name;
  }
  EXPECT_EQ(Transcript().back(), Finished(0));
}

// The name less its extension (MessageBase::Stem, tested beside it), folded:
// 8.3 names as on DOS, dotted Linux names whole.
TEST(PurgeBaseName, IsTheNameBeforeTheLastPointFolded) {
  struct Case {
    const char* entry;
    const char* base;
  };
  const Case cases[] = {
      {"foo.sqd", "FOO"},
      {"FOO._QI", "FOO"},
      {"a.b.sqd", "A.B"},
      {"ru.linux.sqd", "RU.LINUX"},
      {"xo.dead.echo.SqI", "XO.DEAD.ECHO"},
      {".sqd", ""},
      {"..sqd", "."},
      {"sqd", "SQD"},
      {"foo.", "FOO"},
      {"a.b.", "A.B"},
      {"\xa0z.sqd", "\x80Z"},
      {"\xa0.\xa1.sqd", "\x80.\x81"},
  };
  for (const Case& c : cases) EXPECT_EQ(BaseName(c.entry), c.base) << c.entry;
}

TEST_F(PurgeTest, ABackslashNameNeverErasesInASubfolder) {
  Areas({"EchoArea LIVE C:\\LIVE"});
  MakeDir(node.dir / "MAIL/ECHO/SUB");
  Bases({"SUB\\DEAD.sqd", "SUB/DEAD.sqd"});
  ASSERT_TRUE(Purge());
  EXPECT_TRUE(Has("SUB\\DEAD.sqd"));
  EXPECT_TRUE(Has("SUB/DEAD.sqd"));
  EXPECT_EQ(Transcript().back(), Finished(0));
}

TEST_F(PurgeTest, AFolderOrAHiddenEntryIsJudgedLikeAFile) {
  Areas({"EchoArea NOPATH"});
  MakeDir(node.dir / "MAIL/ECHO/OLD.SQD");
  Bases({"OLD.SQI", ".sqi"});
  ASSERT_TRUE(Purge());
  // The folder cannot be erased; its base is dead all the same.
  EXPECT_TRUE(Has("OLD.SQD"));
  EXPECT_FALSE(Has("OLD.SQI"));
  EXPECT_FALSE(Has(".sqi"));
  EXPECT_EQ(Transcript().back(), Finished(2));
}

TEST_F(PurgeTest, AHiddenEntryWithoutABaseStaysWhileAnyLineHasAPath) {
  Areas({"EchoArea NOPATH", "EchoArea A C:\\A"});
  Bases({".sqd"});
  ASSERT_TRUE(Purge());
  EXPECT_TRUE(Has(".sqd"));
}

TEST_F(PurgeTest, DebugModeAsksBeforeEachErasure) {
  const std::string question = "Debug mode. Do you sure about deleting packet FOO? (y/n)";
  const std::string pause = "Press any key to continue or Esc to abort.";
  Areas({});
  run.run_mode = kDebugMode;

  // No keeps the files, and the base is asked about again for its next file.
  // A key typed ahead is taken by the check between two entries: "." each time.
  Bases({"foo.sqd", "foo.sqi"});
  node.console.Type(".");
  // Each answer comes once its question is up.
  node.console.Pause(1);
  node.console.Type("xn .");
  node.console.Pause(1);
  node.console.Type("N ");
  ASSERT_TRUE(Purge());
  EXPECT_TRUE(Has("foo.sqd"));
  EXPECT_TRUE(Has("foo.sqi"));
  EXPECT_EQ(Transcript(), Expected({question, pause, question, pause}, 0));
  EXPECT_EQ(node.console.keys_left(), 0u);
}

TEST_F(PurgeTest, DebugModeYesErasesAfterThePause) {
  Areas({});
  run.run_mode = kDebugMode + kSecureMode;
  Bases({"foo.sqd", "foo.sqi"});
  node.console.Type(".");
  node.console.Pause(1);
  node.console.Type("qy ");
  ASSERT_TRUE(Purge());
  EXPECT_FALSE(Has("foo.sqd"));
  EXPECT_FALSE(Has("foo.sqi"));
  EXPECT_EQ(Transcript(), Expected({"Debug mode. Do you sure about deleting packet FOO? (y/n)",
                                    "Press any key to continue or Esc to abort."},
                                   1));
}

TEST_F(PurgeTest, EscAtTheDebugPauseEndsTheRunBeforeErasing) {
  Areas({});
  run.run_mode = kDebugMode;
  Bases({"foo.sqd"});
  node.console.Type(".");
  node.console.Pause(1);
  node.console.Type("Y\x1b");
  EXPECT_FALSE(Purge());
  EXPECT_TRUE(Has("foo.sqd"));
  Lines expected = kAnnouncement;
  expected.push_back("Debug mode. Do you sure about deleting packet FOO? (y/n)");
  expected.push_back("Press any key to continue or Esc to abort.");
  EXPECT_EQ(Transcript(), expected);
  EXPECT_FALSE(run.settings_table);
}

// A confirmed erase in debug mode changes the node as any run does: it waits
// for a run that holds the lock, and Esc there gives up before anything of
// the base goes.
TEST(DebugPurge, AYesWaitsForAHeldLock) {
  const std::string question = "Debug mode. Do you sure about deleting packet FOO? (y/n)";
  const std::string pause = "Press any key to continue or Esc to abort.";
  const std::string waiting = "squish.cfg is in use by another run; waiting. Esc gives up.";
  for (bool esc : {false, true}) {
    SCOPED_TRACE(esc ? "Esc while waiting" : "the lock let go after 8 s");
    Node node;
    MakeDir(node.dir / "MAIL/ECHO");
    node.Put("squish.cfg", CrLf({"EchoArea LIVE C:\\MAIL\\ECHO\\LIVE"}));
    for (const char* name : {"foo.sqd", "foo.sqi", "live.sqd"}) {
      node.Put("MAIL/ECHO/" + std::string(name), "");
    }
    OtherRunConsole console(node.dir.path(), esc ? -1 : 8000);
    console.HoldNow();
    RunState run(console, node.files, node.heap);
    UseDefaultSettings(run, "squish.cfg");
    run.settings_table->SetValue(kSettingEcho, "MAIL\\ECHO");
    run.run_mode = kDebugMode;
    console.Type(".");
    console.Pause(1);
    console.Type("y ");
    if (esc) {
      console.Pause(1000);
      console.Key(kEsc);
    }
    EXPECT_EQ(Completes(PurgeDeadBases, run), !esc);
    Lines expected = kAnnouncement;
    for (const std::string& line : {question, pause, waiting}) expected.push_back(line);
    expected.push_back(esc ? "Purge mode aborted by user." : Finished(1));
    EXPECT_EQ(TranscriptLines(console), expected);
    EXPECT_EQ(node.Has("MAIL/ECHO/foo.sqd"), esc);
    EXPECT_EQ(node.Has("MAIL/ECHO/foo.sqi"), esc);
    EXPECT_TRUE(node.Has("MAIL/ECHO/live.sqd"));
    if (!esc) {
      EXPECT_GE(console.now_ms(), 8000);
    }
    EXPECT_EQ(console.keys_left(), 0u);
  }
}

// The question holds no lock, so another run may give the base a line while
// it stands: once a yes has taken the lock, the base is judged again, and a
// base alive by then keeps every file.
TEST_F(PurgeTest, ABaseGivenALineWhileTheQuestionStoodStays) {
  Areas({"EchoArea A C:\\A"});
  run.run_mode = kDebugMode;
  Bases({"foo.sqd", "foo.sqi"});
  node.console.Type(".");
  node.console.Pause(1);
  node.console.AtNextKey([this] { Areas({"EchoArea A C:\\A", " echoarea F mail/echo/foo"}); });
  node.console.Type("y ");
  ASSERT_TRUE(Purge());
  EXPECT_TRUE(Has("foo.sqd"));
  EXPECT_TRUE(Has("foo.sqi"));
  EXPECT_EQ(Transcript(), Expected({"Debug mode. Do you sure about deleting packet FOO? (y/n)",
                                    "Press any key to continue or Esc to abort."},
                                   0));
  EXPECT_EQ(node.console.keys_left(), 0u);
}

// Whether another run could take the lock while each question stood.
class QuestionsProbeTheLock : public ScriptedConsole {
 public:
  explicit QuestionsProbeTheLock(const std::string& dir) : files_(dir) {}
  void SetQuestion(bool standing) override {
    if (!standing) return;
    FileLock lock;
    free_at_questions.push_back(files_.Lock("squish.cfg", &lock, 0) == LockResult::kLocked);
  }
  std::vector<bool> free_at_questions;

 private:
  Files files_;
};

// The debug purge holds the lock for the erases the operator confirmed, never
// while a question waits for the operator.
TEST(DebugPurge, AQuestionHoldsNoLock) {
  Node node;
  MakeDir(node.dir / "ECHO");
  node.Put("squish.cfg", CrLf({"EchoArea A C:\\A"}));
  for (const char* name : {"bar.sqd", "foo.sqd", "zed.sqd"}) {
    node.Put("ECHO/" + std::string(name), "");
  }
  QuestionsProbeTheLock console(node.dir.path());
  RunState run(console, node.files, node.heap);
  UseDefaultSettings(run, "squish.cfg");
  run.settings_table->SetValue(kSettingEcho, "ECHO");
  run.run_mode = kDebugMode;
  for (const char* answer : {"y ", "y ", "n "}) {
    console.Pause(1);
    console.Type(answer);
  }
  ASSERT_TRUE(Completes(PurgeDeadBases, run));
  EXPECT_EQ(console.free_at_questions, std::vector<bool>({true, true, true}));
  EXPECT_EQ(TranscriptLines(console).back(), Finished(2));
  EXPECT_EQ(node.Has("ECHO/bar.sqd") + node.Has("ECHO/foo.sqd") + node.Has("ECHO/zed.sqd"), 1);
}

TEST_F(PurgeTest, EscBetweenEntriesAbortsAndOtherKeysAreDropped) {
  Areas({});
  Bases({"foo.sqd"});
  node.console.Type("a\x1b");
  ASSERT_TRUE(Purge());  // the stray key is dropped, Esc comes too late
  EXPECT_FALSE(Has("foo.sqd"));
  EXPECT_EQ(node.console.keys_left(), 1u);

  Bases({"foo.sqd"});
  node.console.Type("b");  // queue now: Esc, b
  EXPECT_FALSE(Purge());
  EXPECT_TRUE(Has("foo.sqd"));
  Lines lines = Transcript();
  EXPECT_EQ(lines.back(), "Purge mode aborted by user.");
  EXPECT_EQ(std::count(lines.begin(), lines.end(), Finished(0)), 0);
}

TEST_F(PurgeTest, EscWhileTheDebugQuestionsGoOnStopsAtTheNextEntry) {
  Areas({});
  run.run_mode = kDebugMode;
  Bases({"foo.sqd", "bar.sqd"});
  node.console.Type(".");
  node.console.Pause(1);
  node.console.Type("y \x1b");
  EXPECT_FALSE(Purge());
  EXPECT_NE(Has("foo.sqd"), Has("bar.sqd"));
  EXPECT_EQ(Transcript().back(), "Purge mode aborted by user.");
}

// The count is exact past 65,535, where a 16-bit one wraps to 1.
TEST_F(PurgeTest, CountsEveryDeadBasePastSixteenBits) {
  constexpr int kBases = 65537;
  Areas({});
  for (int i = 0; i < kBases; ++i) {
    WriteFile(node.dir / ("MAIL/ECHO/d" + std::to_string(i) + ".sqd"), "");
  }
  ASSERT_TRUE(Purge());
  EXPECT_EQ(Transcript(), Expected({}, kBases));
  EXPECT_FALSE(Has("d65536.sqd"));
}

// The debug question drops what was typed before it immediately before it
// is drawn, never after: a key that arrives the moment it is on the screen
// answers it. The walk's own look between entries takes the first key typed.
TEST_F(PurgeTest, TheDebugQuestionDropsKeysTypedBeforeItIsDrawnNeverAfter) {
  for (bool once_shown : {false, true}) {
    SCOPED_TRACE(once_shown ? "a y typed once it is drawn answers" : "a y typed before is dropped");
    Areas({});
    run.run_mode = kDebugMode;
    Bases({"foo.sqd"});
    node.console = ScriptedConsole();
    if (once_shown) {
      node.console.TypeOnceShown("Do you sure about deleting packet FOO?", 'y');
    } else {
      node.console.Type(".y");
    }
    node.console.Pause(1);
    node.console.Type(once_shown ? " " : "n ");
    ASSERT_TRUE(Purge());
    EXPECT_EQ(Has("foo.sqd"), !once_shown);
    EXPECT_EQ(Transcript().back(), Finished(once_shown ? 1 : 0));
    EXPECT_EQ(node.console.keys_left(), 0u);
  }
}

// A node whose areas file names neither of the two bases in ECHO: both are
// dead, so each costs a full pass.
RunState TwoDeadBases(Node& node) {
  RunState run = node.State();
  UseDefaultSettings(run, "squish.cfg");
  run.settings_table->SetValue(kSettingEcho, "ECHO");
  MakeDir(node.dir / "ECHO");
  node.Put("squish.cfg", CrLf({"EchoArea A C:\\A", "EchoArea B C:\\B"}));
  node.Put("ECHO/foo.sqd", "");
  node.Put("ECHO/bar.sqd", "");
  return run;
}

// Each pass over the two-line file asks: end? line, end? line, end?
TEST(PurgeFaults, AFailingAreasFileEndsThePurgeWithItsCode) {
  const std::string cannot_open = "Cannot open file squish.cfg! Purge mode aborted.";
  const std::string cannot_read = "Cannot read file squish.cfg! Purge mode aborted.";
  struct Case {
    FileOp op;
    int nth;
    int bases_left;
  };
  const Case cases[] = {
      {FileOp::kOpen, 1, 2}, {FileOp::kOpen, 2, 1}, {FileOp::kEof, 1, 2},  {FileOp::kEof, 3, 2},
      {FileOp::kEof, 4, 1},  {FileOp::kRead, 1, 2}, {FileOp::kRead, 2, 2}, {FileOp::kRead, 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "op " << static_cast<int>(c.op) << " nth " << c.nth);
    Node node;
    RunState run = TwoDeadBases(node);
    node.faults.FailOn(c.op, c.nth, "squish.cfg");
    EXPECT_THROW(PurgeDeadBases(run), RunExit);
    EXPECT_EQ(node.Has("ECHO/foo.sqd") + node.Has("ECHO/bar.sqd"), c.bases_left);
    const std::string& message = c.op == FileOp::kOpen ? cannot_open : cannot_read;
    const std::string& text = node.console.transcript();
    EXPECT_NE(text.find("\nError!\n" + message + "\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("Purge mode finished"), std::string::npos);
  }
}

TEST_F(PurgeTest, AMissingAreasFileIsCodeNine) {
  Bases({"foo.sqd"});
  EXPECT_FALSE(Purge());
  EXPECT_TRUE(Has("foo.sqd"));
  const Lines said = Transcript();
  EXPECT_EQ(said[said.size() - 2], "Cannot open file squish.cfg! Purge mode aborted.");
  EXPECT_EQ(said.back(), "(" + node.dir / "squish.cfg: No such file or directory)");
}

// A base is counted when this run took at least one of its files: not when
// none could be erased, nor when its only entry is a folder.
TEST_F(PurgeTest, ABaseNoneOfWhoseFilesWentIsNotCounted) {
  Areas({});
  Bases({"FOO.SQD", "BAR.SQD", "BAR.SQI", "BAZ.SQD"});
  MakeDir(node.dir / "MAIL/ECHO/OLD.SQD");
  node.faults.FailOn(FileOp::kErase, 1, "FOO.SQD");
  node.faults.FailOn(FileOp::kErase, 1, "BAR.SQD");
  ASSERT_TRUE(Purge());
  EXPECT_TRUE(Has("FOO.SQD"));
  EXPECT_TRUE(Has("BAR.SQD"));
  EXPECT_FALSE(Has("BAR.SQI"));
  EXPECT_FALSE(Has("BAZ.SQD"));
  EXPECT_TRUE(Has("OLD.SQD"));
  EXPECT_EQ(Transcript().back(), Finished(2));
}

TEST_F(PurgeTest, AFailedEraseIsIgnoredAndStillCounted) {
  Areas({});
  Bases({"FOO.SQD", "FOO.SQI", "BAR.SQD"});
  // Erased by the name as listed.
  node.faults.FailOn(FileOp::kErase, 1, "FOO.SQD");
  ASSERT_TRUE(Purge());
  EXPECT_TRUE(Has("FOO.SQD"));
  EXPECT_FALSE(Has("FOO.SQI"));
  EXPECT_FALSE(Has("BAR.SQD"));
  EXPECT_EQ(Transcript().back(), Finished(2));
}

// One listing serves all six searches, less what the run took: a name
// another program took meanwhile is not there when looked at and goes
// unsaid, a name that came in meanwhile (made, or renamed in) is left for the
// next purge, and a file whose erase failed is met again at its own
// extension's search.
TEST(PurgeSearches, OneListingServesEverySearch) {
  struct Case {
    const char* name;
    std::function<void(Node&)> meanwhile;
    Lines left;  // besides LIVE.SQD
    int count;
  };
  const auto put = [](const std::string& name) { return [name](Node& n) { n.Put(name, "base"); }; };
  const Case cases[] = {
      {"nothing meanwhile", [](Node&) {}, {}, 4},
      {"a dead base's file taken by another",
       [](Node& n) { ASSERT_EQ(std::remove((n.dir / "MAIL/ECHO/GONE.SQI").c_str()), 0); },
       {},
       3},
      {"a file made", put("MAIL/ECHO/LATE.SQI"), {"LATE.SQI"}, 4},
      {"a file renamed in",
       [put](Node& n) {
         put("LATE.SQP")(n);
         ASSERT_EQ(
             std::rename((n.dir / "LATE.SQP").c_str(), (n.dir / "MAIL/ECHO/LATE.SQP").c_str()), 0);
       },
       {"LATE.SQP"},
       4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Node node;
    MakeDir(node.dir / "MAIL/ECHO");
    RunState run{node.State()};
    UseDefaultSettings(run, "squish.cfg");
    run.settings_table->SetValue(kSettingEcho, "MAIL\\ECHO");
    node.Put("squish.cfg", CrLf({"EchoArea LIVE MAIL\\ECHO\\LIVE"}));
    for (const char* name :
         {"DEAD.SQD", "DEAD.SQI", "GONE.SQI", "LIVE.SQD", "STUCK.SQD", "STUCK.SQL"}) {
      node.Put(std::string("MAIL/ECHO/") + name, "base");
    }
    node.faults.RecordOperations();
    node.faults.FailOn(FileOp::kErase, 1, "STUCK.SQL");
    node.faults.Before(FileOp::kErase, 1, "DEAD.SQD", [&node, &c] { c.meanwhile(node); });
    ASSERT_TRUE(Completes(PurgeDeadBases, run));
    const auto& ops = node.faults.recorded();
    EXPECT_EQ(std::count_if(ops.begin(), ops.end(),
                            [](const FileOperation& op) { return op.op == FileOp::kList; }),
              1);
    Lines left = {"LIVE.SQD"};
    left.insert(left.end(), c.left.begin(), c.left.end());
    std::sort(left.begin(), left.end());
    Lines there;
    for (const auto& entry : std::filesystem::directory_iterator(node.dir / "MAIL/ECHO")) {
      there.push_back(entry.path().filename());
    }
    std::sort(there.begin(), there.end());
    EXPECT_EQ(there, left) << node.console.transcript();
    // STUCK counts at each of its two searches, as each took one of its files.
    const Lines said = TranscriptLines(node.console);
    EXPECT_EQ(said.back(), Finished(c.count));
    EXPECT_EQ(std::count(said.begin(), said.end(), "Cannot erase MAIL\\ECHO\\STUCK.SQL"), 1);
  }
}

// Squish reads a tab between words as a blank, and so does the liveness test.
TEST_F(PurgeTest, ATabSeparatedAreaKeepsItsBases) {
  Areas({"EchoArea\tTABBED\tMAIL\\ECHO\\tabbed", "EchoArea OTHER\tMAIL\\ECHO\\other\t-$"});
  Bases({"tabbed.sqd", "tabbed.sqi", "tabbed.sql", "other.sqd", "dead.sqd"});
  ASSERT_TRUE(Purge());
  for (const char* name : {"tabbed.sqd", "tabbed.sqi", "tabbed.sql", "other.sqd"}) {
    EXPECT_TRUE(Has(name)) << name;
  }
  EXPECT_FALSE(Has("dead.sqd"));
  EXPECT_EQ(Transcript().back(), Finished(1));
}

// A file the run depends on is known by what it is, not by its name: it may
// sit in the Echo folder under a base extension itself, or be reached there
// through a link. No line names base X, so all of X is dead but that file.
TEST(PurgeRunFiles, NeverErasesAFileTheRunDependsOn) {
  struct Case {
    const char* what;
    std::string areas_path;  // setting 1
    std::string toss_path;   // setting 7
    // Sets the run file up; the areas file is then written at setting 1.
    std::function<void(Node&)> make;
  };
  const std::string echo_file = "MAIL/ECHO/x.sqd";
  const Case cases[] = {
      {"the areas file itself", "MAIL\\ECHO\\x.sqd", "", [](Node&) {}},
      {"the areas file through a link", "areas.cfg", "",
       [](Node& n) { ASSERT_EQ(symlink("MAIL/ECHO/x.sqd", (n.dir / "areas.cfg").c_str()), 0); }},
      {"its bak, a link", "areas.cfg", "",
       [](Node& n) { ASSERT_EQ(symlink("MAIL/ECHO/x.sqd", (n.dir / "areas.bak").c_str()), 0); }},
      {"its tmp, a second name", "areas.cfg", "",
       [](Node& n) {
         n.Put("MAIL/ECHO/x.sqd", "");
         ASSERT_EQ(link((n.dir / "MAIL/ECHO/x.sqd").c_str(), (n.dir / "areas.tmp").c_str()), 0);
       }},
      {"zelvane.ctl, a second name", "areas.cfg", "",
       [](Node& n) {
         n.Put("MAIL/ECHO/x.sqd", "Squish areas.cfg\r\n");
         ASSERT_EQ(link((n.dir / "MAIL/ECHO/x.sqd").c_str(), (n.dir / "zelvane.ctl").c_str()), 0);
       }},
      {"the ParToss configuration", "areas.cfg", "MAIL\\ECHO\\X.SQD",
       [](Node& n) { n.Put("MAIL/ECHO/x.sqd", "AreaFile areas.cfg\r\n"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Node node;
    MakeDir(node.dir / "MAIL/ECHO");
    c.make(node);
    if (!node.Has("MAIL/ECHO/x.sqd")) node.Put("MAIL/ECHO/x.sqd", "");
    RunState run = node.State();
    UseDefaultSettings(run, c.areas_path);
    run.settings_table->SetValue(kSettingEcho, "MAIL\\ECHO");
    run.settings_table->SetValue(kSettingParTossCfg, c.toss_path);
    // Written through the link where there is one.
    WriteFile(node.files.MapPath(c.areas_path), CrLf({"EchoArea LIVE C:\\LIVE"}));
    for (const char* name : {"x.sqi", "X._QD"}) node.Put(std::string("MAIL/ECHO/") + name, "");
    ASSERT_TRUE(Completes(PurgeDeadBases, run));
    EXPECT_TRUE(node.Has(echo_file));
    EXPECT_FALSE(node.Has("MAIL/ECHO/x.sqi"));
    EXPECT_FALSE(node.Has("MAIL/ECHO/X._QD"));
    EXPECT_EQ(TranscriptLines(node.console).back(), Finished(1));
  }
}

// An empty Echo value names no folder. On DOS it meant the root of the
// current drive; here the root is the whole file system's, so the test gives
// the search a root of its own and checks that nothing there, nor in the
// node, is touched.
TEST(PurgeRoot, AnEmptyEchoValueSearchesNothing) {
  Node node;
  TempDir root;
  Files files(node.dir.path(), root.path());
  RunState run(node.console, files, node.heap);
  UseDefaultSettings(run, "squish.cfg");
  node.Put("squish.cfg", CrLf({"EchoArea LIVE \\LIVE"}));
  for (const char* name : {"dead.sqd", "DEAD.SQI", "live.sqd"}) WriteFile(root / name, "");
  node.Put("other.sqd", "");
  ASSERT_TRUE(Completes(PurgeDeadBases, run));
  EXPECT_TRUE(FileExists(root / "dead.sqd"));
  EXPECT_TRUE(FileExists(root / "DEAD.SQI"));
  EXPECT_TRUE(FileExists(root / "live.sqd"));
  EXPECT_TRUE(node.Has("other.sqd"));
  Lines expected = kAnnouncement;
  expected.push_back(Finished(0));
  EXPECT_EQ(TranscriptLines(node.console), expected);
}

// A whole run with the purge switch. The areas file came from a DOS node and
// names its bases under C:\FIDO\ECHO, which the list screen cannot reach here;
// the purge judges the echo folder against the rewritten file instead.
TEST(PurgeRun, ADeletedAreaAndAnOrphanAreErasedAfterTheRewrite) {
  Node node;
  node.Put("zelvane.ctl", CrLf({"Squish areas.cfg", "Echo echo"}));
  node.Put("areas.cfg",
           CrLf({"; areas of a test node", "EchoArea AAA C:\\FIDO\\ECHO\\AAA -$",
                 "EchoArea BBB C:\\FIDO\\ECHO\\BBB -$", "EchoArea CCC C:\\FIDO\\ECHO\\CCC -$"}));
  MakeDir(node.dir / "echo");
  for (const char* base : {"AAA", "BBB", "CCC", "orphan"}) {
    node.Put(std::string("echo/") + base + ".sqd", "");
    node.Put(std::string("echo/") + base + ".sqi", "");
  }
  // On the list: BBB, the second area.
  TypeDeleteArea(node.console, 2);
  EXPECT_EQ(node.Run({"p"}), 0) << node.err.str();

  EXPECT_EQ(node.Get("areas.cfg"),
            CrLf({"; areas of a test node", "EchoArea AAA C:\\FIDO\\ECHO\\AAA -$",
                  "EchoArea CCC C:\\FIDO\\ECHO\\CCC -$"}));
  for (const char* name : {"AAA.sqd", "AAA.sqi", "CCC.sqd", "CCC.sqi"}) {
    EXPECT_TRUE(node.Has(std::string("echo/") + name)) << name;
  }
  for (const char* name : {"BBB.sqd", "BBB.sqi", "orphan.sqd", "orphan.sqi"}) {
    EXPECT_FALSE(node.Has(std::string("echo/") + name)) << name;
  }
  const std::string& text = node.console.transcript();
  size_t announced = text.find(kAnnouncement[0] + "\n" + kAnnouncement[1] + "\n" +
                               kAnnouncement[2] + "\n" + Finished(2) + "\n");
  size_t bye = text.find("All OK. Bye.");
  EXPECT_NE(announced, std::string::npos) << text;
  EXPECT_NE(bye, std::string::npos) << text;
  EXPECT_LT(announced, bye);
}

constexpr long long kMinute = 60;
constexpr long long kHour = 60 * kMinute;

// Sets a file's time of last change to `seconds` from now.
void Age(const std::string& path, long long seconds) {
  const struct timespec when = {static_cast<time_t>(std::time(nullptr) + seconds), 0};
  const struct timespec times[2] = {when, when};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// PurgeMinAge spares a dead base whose newest file is younger, whole and
// counted once, and says so before the count; without the line, or with 0,
// the purge spares nothing. A debug purge asks only about the bases it may take.
TEST(PurgeMinAge, TheScreensPurgeSparesYoungDeadBases) {
  struct Case {
    const char* ctl_line;
    const char* switches;
    Lines left;
    const char* spared;  // the line before the count, or ""
    int count;
  };
  const Lines young = {"young.sqd", "young.sqi", "young.sql"};
  const Lines ahead = {"ahead.sqd", "ahead.sqi"};
  auto both = [&young, &ahead] {
    Lines lines = young;
    lines.insert(lines.end(), ahead.begin(), ahead.end());
    return lines;
  };
  const Case cases[] = {
      {"", "p", {}, "", 3},
      {"PurgeMinAge 0", "p", {}, "", 3},
      {"PurgeMinAge 60", "p", both(), "Spared 2 dead bases younger than 60 minutes.", 1},
      {"PurgeMinAge 3", "p", ahead, "Spared 1 dead base younger than 3 minutes.", 2},
      {"PurgeMinAge 60", "dp", both(), "Spared 2 dead bases younger than 60 minutes.", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.ctl_line) + " " + c.switches);
    Node node;
    node.Put("zelvane.ctl", CrLf({"Squish areas.cfg", "Echo echo", c.ctl_line}));
    node.Put("areas.cfg", CrLf({"EchoArea LIVE echo/live"}));
    MakeDir(node.dir / "echo");
    Lines all = {"live.sqd",  "old.sqd",   "old.sqi",   "young.sqd",
                 "young.sqi", "young.sql", "ahead.sqd", "ahead.sqi"};
    for (const std::string& name : all) {
      node.Put("echo/" + name, "");
      Age(node.dir / ("echo/" + name), -2 * kHour);
    }
    // The base's newest file is five minutes old; the other's is ahead of the clock.
    Age(node.dir / "echo/young.sqi", -5 * kMinute);
    Age(node.dir / "echo/ahead.sqd", kHour);
    const bool debug = std::string(c.switches) == "dp";
    node.console.Type(debug ? " \x1b" : "\x1b");
    if (debug) {
      node.console.Pause(1);
      node.console.Type("y ");
    }
    EXPECT_EQ(node.Run({c.switches}), 0) << node.err.str();
    for (const std::string& name : all) {
      const bool kept =
          name == "live.sqd" || std::find(c.left.begin(), c.left.end(), name) != c.left.end();
      EXPECT_EQ(node.Has("echo/" + name), kept) << name;
    }
    const std::string& text = node.console.transcript();
    const std::string spared = *c.spared == '\0' ? "" : c.spared + std::string("\n");
    EXPECT_NE(text.find(spared + Finished(c.count) + "\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("Spared"), *c.spared == '\0' ? std::string::npos : text.find(spared))
        << text;
    if (debug) {
      EXPECT_NE(text.find("Do you sure about deleting packet OLD?"), std::string::npos) << text;
      EXPECT_EQ(text.find("packet YOUNG?"), std::string::npos) << text;
      EXPECT_EQ(text.find("packet AHEAD?"), std::string::npos) << text;
    }
  }
}

// A node laid out as Linux nodes are: dotted base names, ru.linux named by
// its area, xo.dead.echo and zz.dead named by no line.
void DottedNode(Node& node) {
  node.Put("zelvane.ctl", CrLf({"Squish areas.cfg", "Echo echo"}));
  node.Put("areas.cfg", CrLf({"EchoArea RU.LINUX echo/ru.linux -$"}));
  MakeDir(node.dir / "echo");
  for (const char* name : {"ru.linux.sqd", "ru.linux.sqi", "xo.dead.echo.sqd", "xo.dead.echo.sqi",
                           "xo.dead.echo.sql", "zz.dead.sqd", "zz.dead.sqi", "zz.dead.sqp"}) {
    node.Put(std::string("echo/") + name, "");
  }
}

void ExpectLeft(const Node& node, const Lines& left) {
  for (const char* name : {"ru.linux.sqd", "ru.linux.sqi", "xo.dead.echo.sqd", "xo.dead.echo.sqi",
                           "xo.dead.echo.sql", "zz.dead.sqd", "zz.dead.sqi", "zz.dead.sqp"}) {
    const bool kept = std::find(left.begin(), left.end(), name) != left.end();
    EXPECT_EQ(node.Has(std::string("echo/") + name), kept) << name;
  }
}

TEST(PurgeDottedNames, TheScreensPurgeErasesEachDeadBaseWhole) {
  Node node;
  DottedNode(node);
  node.console.Type("\x1b");
  EXPECT_EQ(node.Run({"p"}), 0) << node.err.str();
  ExpectLeft(node, {"ru.linux.sqd", "ru.linux.sqi"});
  const std::string& text = node.console.transcript();
  EXPECT_NE(text.find(kAnnouncement[2] + "\n" + Finished(2) + "\n"), std::string::npos) << text;
}

// The question names the whole base; the base is asked about again for each
// of its files the later searches find while it is kept.
TEST(PurgeDottedNames, TheDebugPurgeAsksAboutTheWholeBase) {
  Node node;
  DottedNode(node);
  node.console.Type(" \x1b");
  for (const char* answer : {"y ", "n ", "n ", "n "}) {
    node.console.Pause(1);
    node.console.Type(answer);
  }
  EXPECT_EQ(node.Run({"dp"}), 0) << node.err.str();
  ExpectLeft(node, {"ru.linux.sqd", "ru.linux.sqi", "zz.dead.sqd", "zz.dead.sqi", "zz.dead.sqp"});
  const std::string ask = "Debug mode. Do you sure about deleting packet ";
  const std::string pause = "\nPress any key to continue or Esc to abort.\n";
  const std::string& text = node.console.transcript();
  EXPECT_NE(text.find(kAnnouncement[2] + "\n" + ask + "XO.DEAD.ECHO? (y/n)" + pause + ask +
                      "ZZ.DEAD? (y/n)" + pause + ask + "ZZ.DEAD? (y/n)" + pause + ask +
                      "ZZ.DEAD? (y/n)" + pause + Finished(1) + "\n"),
            std::string::npos)
      << text;
}

// An indented line in small letters names its base by its third word after
// the indent; read as split, its path field is its tag. Either keeps a base
// alive: the screen's purge, --dead and --erase-dead leave shared.* and
// x.* and take only the dead base.
TEST(PurgeIndentedLines, EitherReadingOfTheLineKeepsItsBase) {
  const char* const live_names[] = {"shared.sqd", "shared.sqi", "x.sqd"};
  enum class Way { kScreen, kDead, kEraseDead };
  for (Way way : {Way::kScreen, Way::kDead, Way::kEraseDead}) {
    SCOPED_TRACE(static_cast<int>(way));
    Node node;
    node.Put("zelvane.ctl", CrLf({"Squish areas.cfg", "Echo echo"}));
    node.Put("areas.cfg", CrLf({" echoarea X echo/shared", "EchoArea OTHER echo/other"}));
    MakeDir(node.dir / "echo");
    for (const char* name : live_names) node.Put(std::string("echo/") + name, "");
    node.Put("echo/gone.sqd", "");
    std::string out;
    std::string err;
    switch (way) {
      case Way::kScreen:
        node.console.Type("\x1b");
        ASSERT_EQ(node.Run({"p"}), 0) << node.err.str();
        EXPECT_NE(node.console.transcript().find(Finished(1)), std::string::npos)
            << node.console.transcript();
        break;
      case Way::kDead:
        ASSERT_EQ(node.Command({"--dead"}, &out, &err), 0) << err;
        EXPECT_EQ(out, node.dir / "echo/gone.sqd" + "\n");
        break;
      case Way::kEraseDead:
        ASSERT_EQ(node.Command({"--erase-dead", "--min-age", "0"}, &out, &err), 0) << err;
        EXPECT_EQ(out, node.dir / "echo/gone.sqd" + "\n");
        break;
    }
    for (const char* name : live_names) {
      EXPECT_TRUE(node.Has(std::string("echo/") + name)) << name;
    }
    EXPECT_EQ(node.Has("echo/gone.sqd"), way == Way::kDead);
  }
}

// A node of two dead entries, bar.sqd and foo.sqd, in ECHO, with `areas` as
// squish.cfg; searched in name order, bar is judged first, against the file
// as it was.
void PutBarAndFoo(Node& node, RunState& run, const std::string& areas) {
  UseDefaultSettings(run, "squish.cfg");
  run.settings_table->SetValue(kSettingEcho, "ECHO");
  MakeDir(node.dir / "ECHO");
  node.Put("squish.cfg", areas);
  node.Put("ECHO/bar.sqd", "");
  node.Put("ECHO/foo.sqd", "");
}

// Another program changes the areas file while the purge runs: each entry is
// judged against the file as it stands then, not against what an earlier
// pass read. The changes come through the file hook, right before the areas
// file is opened for the nth entry.
class ChangesAreasFile : public FaultPlan {
 public:
  ChangesAreasFile(const Node& node, int at_open, std::string bytes)
      : node_(node), at_open_(at_open), bytes_(std::move(bytes)) {}
  bool Fails(FileOp op, std::string_view dos_path) override {
    if (op == FileOp::kOpen && dos_path == "squish.cfg" && ++opens_ == at_open_) {
      node_.Put("squish.cfg", bytes_);
    }
    return false;
  }

 private:
  const Node& node_;
  int at_open_;
  std::string bytes_;
  int opens_ = 0;
};

TEST(PurgeWhileTheFileChanges, EachEntryIsJudgedAgainstTheFileAsItStandsThen) {
  const std::string before = CrLf({"EchoArea A C:\\A"});
  struct Case {
    const char* what;
    std::string after;  // from the second entry on
    Lines left;
  };
  const Case cases[] = {
      {"a line appended keeps its base", before + "EchoArea FOO C:\\ECHO\\foo\r\n", {"foo.sqd"}},
      {"the same bytes again keep nothing", before, {}},
      // Same length as the appended one, so that only the bytes differ.
      {"a line rewritten in place keeps its base",
       CrLf({"EchoArea A C:\\A", "EchoArea QUX C:\\ECHO\\foo"}),
       {"foo.sqd"}},
      {"a line taken away keeps no more", CrLf({"EchoArea B C:\\B"}), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Node node;
    ChangesAreasFile plan(node, 2, c.after);
    Files files(node.dir.path(), "/", &plan);
    RunState run(node.console, files, node.heap);
    PutBarAndFoo(node, run, before);
    ASSERT_TRUE(Completes(PurgeDeadBases, run));
    Lines left;
    for (const char* name : {"bar.sqd", "foo.sqd"}) {
      if (node.Has(std::string("ECHO/") + name)) left.push_back(name);
    }
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(TranscriptLines(node.console).back(), Finished(2 - static_cast<int>(c.left.size())));
  }
}

// At the second open of the areas file (the second entry's judging) another
// editor's save puts in its place a file that the Echo folder holds too, as
// x.sqd: the run's own file now.
class ReplacesAreasFileWithEchoFile : public FaultPlan {
 public:
  explicit ReplacesAreasFileWithEchoFile(const Node& node) : node_(node) {}
  bool Fails(FileOp op, std::string_view dos_path) override {
    if (op == FileOp::kOpen && dos_path == "squish.cfg" && ++opens_ == 2) {
      const std::string saved = node_.dir / "squish.new";
      EXPECT_EQ(::link((node_.dir / "ECHO/x.sqd").c_str(), saved.c_str()), 0);
      EXPECT_EQ(std::rename(saved.c_str(), (node_.dir / "squish.cfg").c_str()), 0);
    }
    return false;
  }

 private:
  const Node& node_;
  int opens_ = 0;
};

// The run's own files are found again once the areas file is another: the
// entry judged then is spared by the gate's lookup, although the walk looked
// at it before the areas file was replaced.
TEST(PurgeWhileTheFileChanges, AnAreasFileReplacedDuringTheWalkIsStillTheRunsOwn) {
  const std::string areas = CrLf({"EchoArea A C:\\A"});
  Node node;
  ReplacesAreasFileWithEchoFile plan(node);
  Files files(node.dir.path(), "/", &plan);
  RunState run(node.console, files, node.heap);
  UseDefaultSettings(run, "squish.cfg");
  run.settings_table->SetValue(kSettingEcho, "ECHO");
  MakeDir(node.dir / "ECHO");
  node.Put("squish.cfg", areas);
  // Searched in name order: bar first, then x, against the file put in place.
  node.Put("ECHO/bar.sqd", "");
  node.Put("ECHO/x.sqd", areas);
  node.Put("ECHO/x.sqi", "");
  ASSERT_TRUE(Completes(PurgeDeadBases, run));
  EXPECT_FALSE(node.Has("ECHO/bar.sqd"));
  EXPECT_TRUE(node.Has("ECHO/x.sqd"));
  // The base's other file is no run's own, and goes.
  EXPECT_FALSE(node.Has("ECHO/x.sqi"));
  EXPECT_EQ(node.Get("squish.cfg"), areas);
  EXPECT_EQ(TranscriptLines(node.console).back(), Finished(2));
}

// The areas file changes at the first look at its key by name, between the
// first entry and the second; the look then answers `answer`.
class ChangesAtTheLook : public FaultPlan {
 public:
  ChangesAtTheLook(std::function<void()> change, StatAnswer answer)
      : change_(std::move(change)), answer_(answer) {}
  bool Fails(FileOp /*op*/, std::string_view /*dos_path*/) override { return false; }
  StatAnswer AnswerStat(std::string_view dos_path) override {
    if (dos_path == "squish.cfg" && looks++ == 0) change_();
    return answer_;
  }
  int looks = 0;

 private:
  std::function<void()> change_;
  StatAnswer answer_;
};

// The second entry is judged by a look at the areas file's trusted key, not
// by a read, and the purge follows what the look tells. Every way the key
// sees a change is in the trusted key's own tests (fs/file_trust_test.cc).
TEST(PurgeWhileTheFileChanges, ALaterEntryIsJudgedByALookAtTheTrustedKey) {
  // Same length, same line count: only the bytes tell that foo is named now.
  const std::string before = CrLf({"EchoArea A C:\\A", "EchoArea Z C:\\ECHO\\zzz"});
  const std::string after = CrLf({"EchoArea A C:\\A", "EchoArea Z C:\\ECHO\\foo"});
  // As the look answers, and forced to "unchanged": then the change is not followed.
  for (StatAnswer answer : {StatAnswer::kAsIs, StatAnswer::kUnchanged}) {
    SCOPED_TRACE(answer == StatAnswer::kAsIs ? "written in place" : "forced unchanged");
    Node node;
    ChangesAtTheLook plan([&] { WriteInPlace(node.dir / "squish.cfg", after); }, answer);
    Files files(node.dir.path(), "/", &plan);
    RunState run(node.console, files, node.heap);
    PutBarAndFoo(node, run, before);
    if (!SettledForTrust(node.dir / "squish.cfg")) {
      GTEST_SKIP() << "the test folder's file system keeps no times fine enough to trust";
    }
    ASSERT_TRUE(Completes(PurgeDeadBases, run));
    // The second entry was judged by a look at the key, not by a read.
    EXPECT_EQ(plan.looks, 1);
    EXPECT_FALSE(node.Has("ECHO/bar.sqd"));
    EXPECT_EQ(node.Has("ECHO/foo.sqd"), answer == StatAnswer::kAsIs);
  }
}

// A pass the trusted key answers asks the plan nothing per line; a look
// that fails reads the file, and each of its lines is asked about again.
TEST(PurgeFaults, ALookAtTheKeyThatFailsReadsTheFileAgain) {
  for (bool look_fails : {false, true}) {
    SCOPED_TRACE(look_fails ? "the look fails" : "the look answers");
    Node node;
    RunState run = TwoDeadBases(node);
    if (!SettledForTrust(node.dir / "squish.cfg")) GTEST_SKIP() << "no times fine enough to trust";
    node.faults.AnswerStats(StatAnswer::kAsIs);
    if (look_fails) node.faults.FailOn(FileOp::kStat, 1, "squish.cfg");
    // The first end test of the second pass, were it a read.
    node.faults.FailOn(FileOp::kEof, 4, "squish.cfg");
    EXPECT_EQ(Completes(PurgeDeadBases, run), !look_fails);
    EXPECT_EQ(node.Has("ECHO/foo.sqd"), look_fails);
    EXPECT_FALSE(node.Has("ECHO/bar.sqd"));
  }
}

Lines PurgeTestLines(const Lines& middle, int count) {
  Lines lines = kAnnouncement;
  lines.insert(lines.end(), middle.begin(), middle.end());
  lines.push_back(Finished(count));
  return lines;
}

// Each pass over the areas file takes `step_ms` on the console's clock, and
// the row below the announcement is noted at each pass.
class SlowAreasFile : public FaultPlan {
 public:
  SlowAreasFile(ScriptedConsole& console, long step_ms) : console_(console), step_ms_(step_ms) {}
  bool Fails(FileOp op, std::string_view dos_path) override {
    if (op == FileOp::kOpen && dos_path == "squish.cfg") {
      rows.push_back(console_.screen().RowText(4));
      console_.Wait(static_cast<int>(step_ms_));
    }
    return false;
  }
  std::vector<std::string> rows;

 private:
  ScriptedConsole& console_;
  long step_ms_;
};

// A purge of 20 live entries, 100 ms each on the console's clock.
struct LongPurge {
  explicit LongPurge(bool terminal, bool debug = false) {
    node.console.set_progress_line(terminal);
    UseDefaultSettings(run, "squish.cfg");
    run.settings_table->SetValue(kSettingEcho, "ECHO");
    if (debug) run.run_mode = kDebugMode;
    MakeDir(node.dir / "ECHO");
    Lines areas;
    for (int i = 10; i < 30; ++i) {
      areas.push_back("EchoArea A" + std::to_string(i) + " ECHO\\a" + std::to_string(i));
      node.Put("ECHO/a" + std::to_string(i) + ".sqd", "");
    }
    node.Put("squish.cfg", CrLf(areas));
  }
  Node node;
  SlowAreasFile plan{node.console, 100};
  Files files{node.dir.path(), "/", &plan};
  RunState run{node.console, files, node.heap};
};

// Counts the looks for a key.
class CountingConsole : public ScriptedConsole {
 public:
  bool KeyWaiting() override {
    ++looks;
    return ScriptedConsole::KeyWaiting();
  }
  int looks = 0;
};

// A purge of 2000 live entries, each pass over the areas file 1 ms on the
// clock: Esc typed at 300 ms stops it within 50 ms, and the walk looks for a
// key far less often than once an entry, which on a terminal costs system
// calls each time.
TEST(PurgeAbort, EscStopsAPurgeOfManyEntriesWithinFiftyMilliseconds) {
  constexpr int kEntries = 2000;
  Node node;
  CountingConsole console;
  console.set_progress_line(false);
  SlowAreasFile plan{console, 1};
  Files files{node.dir.path(), "/", &plan};
  RunState run{console, files, node.heap};
  UseDefaultSettings(run, "squish.cfg");
  run.settings_table->SetValue(kSettingEcho, "ECHO");
  MakeDir(node.dir / "ECHO");
  Lines areas;
  for (int i = 10000; i < 10000 + kEntries; ++i) {
    areas.push_back("EchoArea A" + std::to_string(i) + " ECHO\\a" + std::to_string(i));
    node.Put("ECHO/a" + std::to_string(i) + ".sqd", "");
  }
  node.Put("squish.cfg", CrLf(areas));
  console.Pause(300);
  console.Key(kEsc);
  EXPECT_FALSE(Completes(PurgeDeadBases, run));
  EXPECT_EQ(TranscriptLines(console).back(), "Purge mode aborted by user.");
  EXPECT_GE(console.now_ms(), 300);
  EXPECT_LE(console.now_ms(), 350);
  EXPECT_EQ(console.keys_left(), 0u);
  EXPECT_LT(console.looks, 300 / 2);
}

TEST(PurgeProgress, ShownAfterASecondAtMostFourTimesASecondAndErasedBeforeTheCount) {
  LongPurge purge(true);
  ASSERT_TRUE(Completes(PurgeDeadBases, purge.run));
  const std::vector<ScriptedConsole::Progress>& shown = purge.node.console.progresses();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].at_ms, 1100);
  EXPECT_EQ(shown[0].text, "11 / 20");
  EXPECT_EQ(shown[1].at_ms, 1400);
  EXPECT_EQ(shown[2].text, "17 / 20");
  // On the row below the announcement while the purge ran, and gone before
  // the count took that row: the screen and the transcript hold what they
  // held without it.
  EXPECT_EQ(purge.plan.rows[10], "");
  EXPECT_EQ(purge.plan.rows[11], "11 / 20");
  EXPECT_EQ(purge.node.Screen(), PurgeTestLines({}, 0));
  EXPECT_EQ(TranscriptLines(purge.node.console), PurgeTestLines({}, 0));
}

TEST(PurgeProgress, NeverOnOutputThatIsNoTerminal) {
  LongPurge purge(false);
  ASSERT_TRUE(Completes(PurgeDeadBases, purge.run));
  EXPECT_TRUE(purge.node.console.progresses().empty());
  EXPECT_EQ(TranscriptLines(purge.node.console), PurgeTestLines({}, 0));
}

TEST(PurgeProgress, ErasedBeforeTheAbortAndTheDebugQuestion) {
  LongPurge abort(true);
  abort.node.console.Pause(1500);
  abort.node.console.Type("\x1b");
  EXPECT_FALSE(Completes(PurgeDeadBases, abort.run));
  EXPECT_FALSE(abort.node.console.progresses().empty());
  EXPECT_EQ(abort.node.Screen().back(), "Purge mode aborted by user.");

  LongPurge debug(true, true);
  // The first dead base comes after the progress line.
  Lines live;
  for (int i = 10; i < 22; ++i) live.push_back("EchoArea A ECHO\\a" + std::to_string(i));
  debug.node.Put("squish.cfg", CrLf(live));
  // Typed once the question is up: a key waiting before is dropped.
  debug.node.console.Pause(1350);
  debug.node.console.Type("n\x1b");
  EXPECT_FALSE(Completes(PurgeDeadBases, debug.run));
  EXPECT_FALSE(debug.node.console.progresses().empty());
  Lines rows = debug.node.Screen();
  ASSERT_GE(rows.size(), 5u);
  EXPECT_EQ(rows[3], "Debug mode. Do you sure about deleting packet A22? (y/n)");
}

}  // namespace
}  // namespace zelvane
