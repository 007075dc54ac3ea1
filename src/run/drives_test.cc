/*
 * Checks the Drives setting at two levels: the parser alone, through tables of values, and then
 * whole runs of the program on a scratch node. The fixture lays out a c-drive folder with an areas
 * file and base files, and each run test writes its own zelvane.ctl, which may or may not tie a
 * letter to a folder. Where a run needs keys, they are queued on the console beforehand. Results
 * are read back from the disk, the transcript and the screen.
 */
#include "run/drives.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "run/banner.h"
#include "terminal/console.h"
#include "testing/fixture.h"

namespace zelvane {
namespace {

// Joins the pairs into one string, so a single comparison covers letters, folders and order: "C=/x
// d=y" becomes "C->/x;d->y;".
std::string Pairs(const std::vector<DriveFolder>& drives) {
  std::string out;
  for (const DriveFolder& d : drives) out += std::string(1, d.letter) + "->" + d.folder + ";";
  return out;
}

TEST(ReadDrives, LettersAndFoldersSeparatedByBlanks) {
  struct Case {
    const char* value;
    bool ok;
    std::string drives;  // or the bad pair
  };
  // A folder may hold a further = or a tab, but a blank ends it: in "C=/x /y" the "/y" is taken
  // for a pair of its own and refused. With a repeated letter, the later pair is the one reported,
  // spelled as given.
  const Case cases[] = {
      {"", true, ""},
      {"   ", true, ""},
      {"C=/srv/fido/c", true, "C->/srv/fido/c;"},
      {"C=/srv/fido/c D=/mnt/d", true, "C->/srv/fido/c;D->/mnt/d;"},
      {"  c=fido   d=../d  ", true, "c->fido;d->../d;"},
      {"C=/a=b", true, "C->/a=b;"},
      {"C=/x C=/y", false, "C=/y"},
      {"c=/x D=/d C=/x", false, "C=/x"},
      {"C", false, "C"},
      {"C=", false, "C="},
      {"C:/srv", false, "C:/srv"},
      {"CD=/srv", false, "CD=/srv"},
      {"1=/srv", false, "1=/srv"},
      {"C=/x /y", false, "/y"},
      {"C=/x\tD=/y", true, "C->/x\tD=/y;"},
  };
  for (const Case& c : cases) {
    std::vector<DriveFolder> drives;
    std::string bad;
    EXPECT_EQ(ReadDrives(c.value, &drives, &bad), c.ok) << c.value;
    EXPECT_EQ(c.ok ? Pairs(drives) : bad, c.drives) << c.value;
  }
}

TEST(ReadDrives, ALetterGivenTwiceIsNamed) {
  // A 0 means no letter was reported: "C:/y" repeats C but lacks the =, so it counts as malformed,
  // not as a repeat. The letter comes back as a capital even where both were small, as with d.
  const std::pair<const char*, char> cases[] = {
      {"C=/x C=/y", 'C'}, {"c=/x D=/d C=/x", 'C'}, {"d=/x d=/y", 'D'},
      {"C=/x C:/y", 0},   {"C=/x D=", 0},
  };
  for (const auto& [value, letter] : cases) {
    std::vector<DriveFolder> drives;
    std::string bad;
    char twice = 0;
    EXPECT_FALSE(ReadDrives(value, &drives, &bad, &twice)) << value;
    EXPECT_EQ(twice, letter) << value;
  }
}

using Lines = std::vector<std::string>;

bool Shows(const Node& node, const std::string& text) {
  return node.console.transcript().find(text) != std::string::npos;
}

// A node whose C: is its folder c-drive, holding the areas file and the bases.
class DrivesRun : public ::testing::Test {
 protected:
  // The areas file spells its paths in capitals or in small letters while the folders on disk are
  // in mixed case, so the runs also rely on names being matched regardless of case. No area refers
  // to orphan.
  void SetUp() override {
    MakeDir(node.dir / "c-drive/Squish");
    MakeDir(node.dir / "c-drive/Fido/Echo");
    node.Put("c-drive/Squish/Areas.cfg",
             CrLf({"EchoArea AAA C:\\FIDO\\ECHO\\AAA -$", "EchoArea BBB c:fido\\echo\\bbb -$",
                   "EchoArea CCC C:\\FIDO\\ECHO\\CCC -$"}));
    for (const char* base : {"aaa", "bbb", "ccc", "orphan"}) {
      for (const char* ext : {"sqd", "sqi"}) node.Put(Base(base, ext), "");
    }
  }
  static std::string Base(const std::string& name, const char* ext) {
    return "c-drive/Fido/Echo/" + name + "." + ext;
  }
  Node node;
};

TEST_F(DrivesRun, AreasFileBasesAndEchoOnAMappedDrive) {
  node.Put("zelvane.ctl",
           CrLf({"Squish C:\\SQUISH\\AREAS.CFG", "Echo C:\\FIDO\\ECHO\\", "Drives C=c-drive"}));
  // BBB, the second area, off the list; then the purge.
  TypeDeleteArea(node.console, 2);
  EXPECT_EQ(node.Run({"p"}), 0) << node.err.str();

  EXPECT_EQ(node.Get("c-drive/Squish/Areas.cfg"),
            CrLf({"EchoArea AAA C:\\FIDO\\ECHO\\AAA -$", "EchoArea CCC C:\\FIDO\\ECHO\\CCC -$"}));
  // Named after the areas file as the folder holds it.
  EXPECT_TRUE(node.Has("c-drive/Squish/Areas.bak"));
  for (const char* base : {"aaa", "ccc"}) EXPECT_TRUE(node.Has(Base(base, "sqd"))) << base;
  // bbb goes with its deleted area and has its own message; orphan goes because no area names it,
  // which leaves a dead count of 1 for its two files.
  for (const char* base : {"bbb", "orphan"}) {
    EXPECT_FALSE(node.Has(Base(base, "sqd"))) << base;
    EXPECT_FALSE(node.Has(Base(base, "sqi"))) << base;
  }
  // Messages name the paths as written.
  EXPECT_TRUE(Shows(node, "Backuping C:\\SQUISH\\AREAS.CFG... "));
  EXPECT_TRUE(Shows(node, "Deleting c:fido\\echo\\bbb"));
  EXPECT_TRUE(Shows(node, "Found&killed 1 dead area's files"));
  EXPECT_TRUE(Shows(node, "All OK. Bye."));
}

TEST_F(DrivesRun, ParTossConfigurationAndItsAreaFileOnMappedDrives) {
  TempDir d;
  WriteFile(d / "PARTOSS.CFG", CrLf({"AreaFile c:\\squish\\areas.cfg"}));
  // C is given relative to the node's folder and D as the path of a separate temporary one. The
  // configuration is reached through D, and the area file it names through C.
  node.Put("zelvane.ctl",
           CrLf({"ParToss Yes", "ParTossCFG D:\\ParToss.cfg", "Drives C=c-drive D=" + d.path()}));
  // Queued before Run, which reads it; leaving with Esc still produces the backup checked below.
  node.console.Key(kEsc);
  EXPECT_EQ(node.Run(), 0) << node.err.str();
  EXPECT_TRUE(Shows(node, "Reading D:\\ParToss.cfg... Done."));
  EXPECT_TRUE(node.Has("c-drive/Squish/Areas.bak"));
  EXPECT_TRUE(Shows(node, "All OK. Bye."));
}

TEST_F(DrivesRun, AnUnmappedLetterIsAnOrdinaryName) {
  // E is not among the drives, so a folder really called "E:" inside the node's folder is where
  // the areas file is found.
  MakeDir(node.dir / "E:");
  node.Put("E:/areas.cfg", CrLf({"EchoArea EEE e\\eee"}));
  node.Put("zelvane.ctl", CrLf({"Squish E:\\AREAS.CFG", "Drives C=c-drive"}));
  node.console.Key(kEsc);
  EXPECT_EQ(node.Run(), 0) << node.err.str();
  EXPECT_TRUE(node.Has("E:/areas.bak"));
  EXPECT_TRUE(Shows(node, "All OK. Bye."));
}

TEST_F(DrivesRun, WithoutDrivesALetterIsAnOrdinaryName) {
  node.Put("zelvane.ctl", CrLf({"Squish C:\\SQUISH\\AREAS.CFG"}));
  // The run returns 0 even though the areas file is missing; the failure shows in the last two
  // lines of the transcript.
  EXPECT_EQ(node.Run(), 0);
  const Lines said = TranscriptLines(node.console);
  EXPECT_EQ(said[said.size() - 2], "Squish CFG file not found (C:\\SQUISH\\AREAS.CFG)!");
  // The path as it was looked for: in the folder, "C:" a name like any other.
  EXPECT_EQ(said.back(), "(" + node.dir / "C:/SQUISH/AREAS.CFG: No such file or directory)");
  EXPECT_FALSE(node.Has("c-drive/Squish/AREAS.bak"));
}

TEST_F(DrivesRun, ALetterGivenTwiceEndsTheRunAndIsNamed) {
  // The repeat is found although another pair stands between and the second letter is small.
  node.Put("zelvane.ctl",
           CrLf({"Squish C:\\SQUISH\\AREAS.CFG", "Drives C=c-drive D=/mnt/d c=/srv"}));
  EXPECT_EQ(node.Run(), 0);
  EXPECT_EQ(node.Screen(), (Lines{StartBanner(), "Reading zelvane.ctl... Done.", "Error!",
                                  "Drives: the letter C is given twice"}));
  std::string out;
  std::string err;
  // The same mistake under --list goes to the error output and returns 3, where the run on screen
  // returns 0.
  EXPECT_EQ(node.Command({"--list"}, &out, &err), 3);
  EXPECT_EQ(err, "zelvane: Drives: the letter C is given twice\n");
  EXPECT_FALSE(node.Has("c-drive/Squish/AREAS.bak"));
}

TEST_F(DrivesRun, ABadEntryEndsTheRunBeforeAnyFileIsTouched) {
  // The colon in place of = spoils the second pair, and the good C pair before it does not keep
  // the run going.
  node.Put("zelvane.ctl", CrLf({"Squish C:\\SQUISH\\AREAS.CFG", "Drives C=c-drive D:/mnt/d"}));
  EXPECT_EQ(node.Run(), 0);
  EXPECT_EQ(node.Screen(), (Lines{StartBanner(), "Reading zelvane.ctl... Done.", "Error!",
                                  "Bad Drives entry D:/mnt/d! A letter, = and a folder "
                                  "expected."}));
  EXPECT_EQ(node.console.screen().At(1, 3).fg, kLightRed);
  EXPECT_FALSE(node.Has("c-drive/Squish/AREAS.bak"));
}

}  // namespace
}  // namespace zelvane
