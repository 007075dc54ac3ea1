#include "run/startup.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "process/run_exit.h"
#include "testing/fixture.h"

namespace zelvane {
namespace {

TEST(ReadYesNo, FirstThreeCharactersFolded) {
  struct Case {
    const char* value;
    uint8_t default_value;
    uint8_t expected;
  };
  // Rows that find a word carry the opposite default, so the result cannot come from the default
  // by chance. "Yesterday" is cut to "YES" and gives 1; "ANO" holds "NO" within its three
  // characters and gives 0; "xxno" is cut to "xxn", finds neither word and keeps its default of 1.
  const Case cases[] = {
      {"yes", 0, 1}, {"Yes", 0, 1},   {"Yesterday", 0, 1}, {"no", 1, 0},   {"Non", 1, 0},
      {"ANO", 1, 0}, {"NO", 1, 0},    {"Y", 0, 0},         {"1", 1, 1},    {"on", 0, 0},
      {"", 1, 1},    {"maybe", 1, 1}, {"true", 0, 0},      {"xxno", 1, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadYesNo(c.value, c.default_value), c.expected) << c.value;
  }
}

// Start-up on a node with this zelvane.ctl; returns the state it leaves.
struct StartedRun {
  // A control file that ends the run makes this constructor throw, so such a case has to build its
  // Node and RunState by hand.
  explicit StartedRun(const std::vector<std::string>& ctl,
                      const std::vector<std::string>& args = {}) {
    node.Put("zelvane.ctl", CrLf(ctl));
    StartUp(run, args);
  }
  // Must stay declared before run: members are initialised in this order, and run's initialiser
  // calls node.State().
  Node node;
  RunState run = node.State();
};

// Longer than a setting can hold, as a caller may pass it: a number of any
// length still reads as big, and nothing overflows.
TEST(PathFirstCharsFrom, NumbersOfAnyLength) {
  struct Case {
    std::string value;
    uint8_t expected;
  };
  // A number too long for any integer type ends at the limit on its side, 44 or 3, also in hex
  // after "$". Leading zeros add nothing, so the long 7 stays 7, and one stray "x" makes the whole
  // value no number, which gives 12.
  const Case cases[] = {
      {std::string(40, '9'), 44},
      {"-" + std::string(40, '9'), 3},
      {"$" + std::string(40, 'F'), 44},
      {"-$" + std::string(40, 'f'), 3},
      {"0000000000000000000000000000000000000007", 7},
      {std::string(40, '9') + "x", 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(PathFirstCharsFrom(c.value), c.expected);
  }
}

TEST(StartUp, NormalisesSettings) {
  struct Case {
    std::vector<std::string> lines;
    int path_first_chars;
    std::string mark;
    uint8_t mark_down;
    std::string echo;
  };
  const Case cases[] = {
      {{"PathFirstChars 7"}, 7, "-", 1, ""},
      {{"PathFirstChars 1"}, 3, "-", 1, ""},
      {{"PathFirstChars 99"}, 44, "-", 1, ""},
      {{"PathFirstChars -5"}, 3, "-", 1, ""},
      {{"PathFirstChars 7 "}, 12, "-", 1, ""},
      {{"PathFirstChars ab"}, 12, "-", 1, ""},
      {{"PathFirstChars $F"}, 15, "-", 1, ""},
      {{"PathFirstChars +9"}, 9, "-", 1, ""},
      {{"PathFirstChars "}, 12, "-", 1, ""},
      {{}, 12, "-", 1, ""},
      {{"Mark    "}, 12, "-", 1, ""},
      {{"Mark *"}, 12, "*", 1, ""},
      {{"Mark \t"}, 12, "-", 1, ""},
      {{"MarkDown NO"}, 12, "-", 0, ""},
      {{"MarkDown maybe"}, 12, "-", 1, ""},
      {{"Echo C:\\MAIL\\ECHO\\\\\\"}, 12, "-", 1, "C:\\MAIL\\ECHO"},
      {{"Echo C:\\MAIL\\ECHO"}, 12, "-", 1, "C:\\MAIL\\ECHO"},
      {{"Echo \\"}, 12, "-", 1, ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> ctl = c.lines;
    ctl.emplace_back("Squish areas.cfg");
    SCOPED_TRACE(ctl.front());
    StartedRun s(ctl);
    EXPECT_EQ(s.run.path_first_chars, c.path_first_chars);
    EXPECT_EQ(s.run.Setting(kSettingMark), c.mark);
    EXPECT_EQ(s.run.mark_down_flag, c.mark_down);
    EXPECT_EQ(s.run.Setting(kSettingEcho), c.echo);
    EXPECT_EQ(s.run.areas_file.path, "areas.cfg");
  }
}

TEST(StartUp, ParTossValues) {
  struct Case {
    const char* value;
    uint8_t flag;
  };
  const Case cases[] = {{"yes", 1}, {"Yes", 1}, {"true", 0}, {"No", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Node node;
    node.Put("zelvane.ctl",
             CrLf({"Squish a.cfg", std::string("ParToss ") + c.value, "ParTossCFG toss.cfg"}));
    node.Put("toss.cfg", CrLf({"AreaFile b.cfg"}));
    RunState run = node.State();
    StartUp(run, {});
    EXPECT_EQ(run.par_toss_flag, c.flag);
    EXPECT_EQ(run.areas_file.path, c.flag ? "b.cfg" : "a.cfg");
  }
}

TEST(StartUp, SwitchLetters) {
  struct Case {
    std::vector<std::string> args;
    RunMode run_mode;
    bool purge;
  };
  const Case cases[] = {
      {{}, kNormalMode, false},    {{"dp"}, kDebugMode, true},  {{"UPDATE"}, kDebugMode, true},
      {{"-d"}, kDebugMode, false}, {{"/P"}, kNormalMode, true}, {{"x", "d"}, kNormalMode, false},
      {{""}, kNormalMode, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
    StartedRun s({"Squish a.cfg"}, c.args);
    EXPECT_EQ(s.run.run_mode, c.run_mode);
    EXPECT_EQ(s.run.debug_base, c.run_mode);
    EXPECT_EQ(s.run.purge_switch, c.purge);
  }
}

TEST(StartUp, ListScreenAdditionsAreOffUnlessTurnedOn) {
  struct Case {
    std::vector<std::string> lines;
    uint8_t quick_find, area_info;
    std::string drives;
  };
  const Case cases[] = {
      {{}, 0, 0, ""},
      {{"QuickFind Yes", "AreaInfo yes"}, 1, 1, ""},
      {{"QuickFind No", "AreaInfo maybe"}, 0, 0, ""},
      // Matched as written and followed by a blank.
      {{"quickfind Yes", "AREAINFO Yes", "QuickFindYes", "AreaInfo"}, 0, 0, ""},
      {{"QuickFind Yesterday", "AreaInfo YES"}, 1, 1, ""},
      {{"Drives C=/srv/fido/c D=/mnt/d"}, 0, 0, "C=/srv/fido/c D=/mnt/d"},
      {{"drives C=/srv/fido/c"}, 0, 0, ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> ctl = c.lines;
    ctl.emplace_back("Squish areas.cfg");
    SCOPED_TRACE(ctl.front());
    StartedRun s(ctl);
    EXPECT_EQ(s.run.quick_find_flag, c.quick_find);
    EXPECT_EQ(s.run.area_info_flag, c.area_info);
    EXPECT_EQ(s.run.Setting(kSettingDrives), c.drives);
    EXPECT_EQ(s.run.areas_file.path, "areas.cfg");
  }
}

TEST(StartUp, MarkKeysAreOffUnlessTurnedOn) {
  const std::pair<const char*, uint8_t> cases[] = {
      {"; nothing", 0},    {"MarkKeys Yes", 1},       {"MarkKeys no", 0},
      {"markkeys Yes", 0}, {"MarkKeys Yesterday", 1},
  };
  for (const auto& [line, flag] : cases) {
    SCOPED_TRACE(line);
    StartedRun s({line, "Squish areas.cfg"});
    EXPECT_EQ(s.run.mark_keys_flag, flag);
  }
}

// Charset names the files' set in any case, blanks around it dropped; without
// it nothing is converted. The run keeps the locale's set it was given.
TEST(StartUp, CharsetIsOffUnlessASetIsNamed) {
  const std::pair<const char*, bool> cases[] = {
      {"; nothing", false}, {"Charset KOI8-R", true},  {"Charset  utf-8 ", true},
      {"Charset ", false},  {"charset CP1251", false},
  };
  for (const auto& [line, on] : cases) {
    SCOPED_TRACE(line);
    StartedRun s({line, "Squish areas.cfg"});
    EXPECT_EQ(s.run.charset.on(), on);
  }
  Node node;
  node.Put("zelvane.ctl", CrLf({"Charset CP1251", "Squish areas.cfg"}));
  RunState run = node.State();
  run.locale_codeset = "UTF-8";
  StartUp(run, {});
  EXPECT_EQ(run.charset.ToLocale("\xcc\xe8\xf0"), "Мир");
}

// The Log line names the file, blanks around it aside; no line, no log, and
// start-up writes nothing to it.
TEST(StartUp, LogIsOffUnlessAFileIsNamed) {
  const std::pair<const char*, const char*> cases[] = {
      {"; nothing", ""},
      {"Log zelvane.log", "zelvane.log"},
      {"Log   F:\\LOGS\\ZELVANE.LOG  ", "F:\\LOGS\\ZELVANE.LOG"},
      {"Log ", ""},
      {"log zelvane.log", ""},
  };
  for (const auto& [line, file] : cases) {
    SCOPED_TRACE(line);
    StartedRun s({line, "Squish areas.cfg"});
    EXPECT_EQ(s.run.log.file, file);
    EXPECT_FALSE(s.node.Has("zelvane.log"));
  }
}

// A set the program does not know ends the run before the areas file is read.
TEST(StartUp, AnUnknownCharsetEndsTheRun) {
  Node node;
  node.Put("zelvane.ctl", CrLf({"Charset KOI8", "Squish areas.cfg"}));
  RunState run = node.State();
  EXPECT_THROW(StartUp(run, {}), RunExit);
  const std::vector<std::string> lines = TranscriptLines(node.console);
  // Stops the test here when there are fewer than two lines, since size() - 2 below would wrap
  // round.
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "Error!");
  EXPECT_EQ(lines.back(), "Unknown Charset KOI8! CP866, KOI8-R, CP1251 or UTF-8 expected.");
}

// A bad value of a setting ends the screen's start-up with "Error!" and the
// message, and a command with status 3 and the message.
void ExpectTheRunEndsWith(Node& node, RunState& run, const std::string& message,
                          const std::string& command) {
  EXPECT_THROW(StartUp(run, {}), RunExit);
  const std::vector<std::string> lines = TranscriptLines(node.console);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "Error!");
  EXPECT_EQ(lines.back(), message);
  std::string out;
  std::string err;
  EXPECT_EQ(node.Command({command}, &out, &err), 3);
  EXPECT_EQ(err, "zelvane: " + message + "\n");
}

// Backups is read whole: one digit 1 to 9, or the run ends before any file
// but zelvane.ctl is read, as for a bad Drives entry.
TEST(StartUp, BackupsTakesOneToNine) {
  struct Case {
    const char* line;
    int backups;  // 0: the run ends
    const char* shown;
  };
  const Case cases[] = {
      {"; nothing", 1, ""},
      {"Backups 1", 1, ""},
      {"Backups 3", 3, ""},
      {"Backups 9  ", 9, ""},
      {"Backups 10", 0, "Backups 10"},
      {"Backups x", 0, "Backups x"},
      {"Backups 0", 0, "Backups 0"},
      {"Backups 3x", 0, "Backups 3x"},
      {"Backups ", 0, "Backups"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Node node;
    node.Put("zelvane.ctl", CrLf({c.line, "Squish areas.cfg"}));
    RunState run = node.State();
    if (c.backups != 0) {
      StartUp(run, {});
      EXPECT_EQ(run.backups, c.backups);
      continue;
    }
    ExpectTheRunEndsWith(
        node, run, "Backups takes 1 to 9 (zelvane.ctl: " + std::string(c.shown) + ")", "--list");
  }
}

// PurgeMinAge is a whole number of minutes; without it the screen's purge
// spares nothing. Anything else ends the run as a bad Backups does.
TEST(StartUp, PurgeMinAgeTakesAWholeNumberOfMinutes) {
  struct Case {
    const char* line;
    int minutes;
    const char* shown;  // the bad entry, or "" when the run goes on
  };
  const Case cases[] = {
      {"; nothing", kNoPurgeMinAge, ""},
      {"PurgeMinAge 0", 0, ""},
      {"PurgeMinAge 90  ", 90, ""},
      {"PurgeMinAge 1440", 1440, ""},
      {"PurgeMinAge ", kNoPurgeMinAge, ""},
      {"PurgeMinAge x", 0, "PurgeMinAge x"},
      {"PurgeMinAge -5", 0, "PurgeMinAge -5"},
      {"PurgeMinAge 1.5", 0, "PurgeMinAge 1.5"},
      {"PurgeMinAge 60m", 0, "PurgeMinAge 60m"},
      {"PurgeMinAge 99999999999", 0, "PurgeMinAge 99999999999"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Node node;
    node.Put("zelvane.ctl", CrLf({c.line, "Squish areas.cfg"}));
    RunState run = node.State();
    if (*c.shown == '\0') {
      StartUp(run, {});
      EXPECT_EQ(run.purge_min_age, c.minutes);
      continue;
    }
    ExpectTheRunEndsWith(
        node, run,
        "PurgeMinAge takes a whole number of minutes (zelvane.ctl: " + std::string(c.shown) + ")",
        "--erase-dead");
  }
}

// With a Charset the mark is one character of the files' set, which in UTF-8
// may take several bytes; without one it is one byte.
TEST(StartUp, TheMarkIsOneCharacterOfTheFilesSet) {
  const struct {
    const char* charset;
    std::string mark;
    std::string kept;
  } cases[] = {
      {"", "\xe2\x88\x9a", "\xe2"},
      {"Charset UTF-8", "\xe2\x88\x9a", "\xe2\x88\x9a"},
      {"Charset UTF-8", "\xd0\x96\xd0\x96", "\xd0\x96"},
      {"Charset UTF-8", "\xe2\x9c\x93 done", "\xe2\x9c\x93"},
      // Bytes that start no character: the first alone.
      {"Charset UTF-8", "\xe2\x88", "\xe2"},
      {"Charset KOI8-R", "\xf6\xf6", "\xf6"},
      {"Charset UTF-8", "**", "*"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.charset + (" " + c.mark));
    StartedRun s({c.charset, "Mark " + c.mark, "Squish areas.cfg"});
    EXPECT_EQ(s.run.Setting(kSettingMark), c.kept);
  }
}

// However long the line: a path cut short would name another file or folder,
// while a short setting keeps only what it can hold.
TEST(StartUp, PathValuesAreTakenWholeShortSettingsKeepTheirCut) {
  const std::string path = std::string(300, 'p');
  const std::string blanks(300, ' ');
  StartedRun s({"Squish " + path + "\\areas.cfg", "Echo " + path + "\\echo",
                "ParTossCFG " + path + "\\partoss.cfg", "Drives C=" + path + " D=" + path,
                "PathFirstChars 123" + blanks, "Mark **" + blanks, "MarkDown Nope" + blanks});
  EXPECT_EQ(s.run.areas_file.path, path + "\\areas.cfg");
  EXPECT_EQ(s.run.Setting(kSettingEcho), path + "\\echo");
  EXPECT_EQ(s.run.Setting(kSettingParTossCfg), path + "\\partoss.cfg");
  EXPECT_EQ(s.run.Setting(kSettingDrives), "C=" + path + " D=" + path);
  EXPECT_EQ(s.run.Setting(kSettingPathFirstChars), "12");
  EXPECT_EQ(s.run.path_first_chars, 12);
  EXPECT_EQ(s.run.Setting(kSettingMark), "*");
  EXPECT_EQ(s.run.Setting(kSettingMarkDown), "Nop");
  EXPECT_EQ(s.run.mark_down_flag, 0);

  StartedRun area_file({"Squish a.cfg", "AreaFile " + path + "\\areas.bbs"});
  EXPECT_EQ(area_file.run.areas_file.path, path + "\\areas.bbs");
  Node node;
  node.Put("zelvane.ctl", CrLf({"ParToss Yes", "ParTossCFG toss.cfg"}));
  node.Put("toss.cfg", CrLf({"AreaFile " + path + "\\toss.bbs"}));
  RunState run = node.State();
  StartUp(run, {});
  EXPECT_EQ(run.areas_file.path, path + "\\toss.bbs");
}

TEST(StartUp, AreaFileInTheControlFileReplacesSquish) {
  StartedRun s({"Squish c:\\squish\\squish.cfg", "areafile c:\\areas.cfg"});
  EXPECT_EQ(s.run.areas_file.path, "c:\\areas.cfg");
  StartedRun lower({"squish c:\\squish\\squish.cfg", "Squish real.cfg"});
  EXPECT_EQ(lower.run.areas_file.path, "real.cfg");
}

}  // namespace
}  // namespace zelvane
