// Whole runs on bad input: odd bytes, huge lines and files, something else
// where a file is expected, files that cannot be read. Each ends with the
// rule's message or a clear one, never a crash or a hang, and the areas file
// is the old one or the complete new one.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "fs/files.h"
#include "run/banner.h"
#include "testing/fixture.h"

namespace zelvane {
namespace {

using Lines = std::vector<std::string>;
using namespace std::string_literals;

const std::string kAllOk = VersionLine() + "\nAll OK. Bye.\n";
const std::string kRewritten =
    "Writing changes to areas.tmp... Done.\nRenaming areas.tmp to areas.cfg... Done.\n";
const std::string kNoCtl = "Cannot open CTL - disk error or not found\n";
const std::string kNoAreas =
    "Backuping areas.cfg... Error!\nSquish CFG file not found (areas.cfg)!\n";

// The list's keys: one that does nothing (or ends a debug pause), then mark the
// first area, delete it, yes, leave; a spare for a "press a key" wait.
void TypeKeys(ScriptedConsole& console) {
  console.Type("x ");
  console.Extended(kScanDel);
  console.Pause(1);
  console.Type("y\x1bx");
}

// A FIFO must not block a run; a run that hangs is ended by the alarm.
class HangGuard {
 public:
  HangGuard() { ::alarm(60); }
  ~HangGuard() { ::alarm(0); }
  HangGuard(const HangGuard&) = delete;
  HangGuard& operator=(const HangGuard&) = delete;
};

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

std::string RandomBytes(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random() & 0xff);
  return bytes;
}

void AddLines(Lines* lines, size_t count, const std::function<std::string(size_t)>& line) {
  for (size_t i = 0; i < count; ++i) lines->push_back(line(i));
}

std::string Number(size_t i) {
  std::string n = std::to_string(i);
  return std::string(6 - n.size(), '0') + n;
}

// An areas file of odd bytes and what a run that deletes its first area by
// tag leaves of it.
struct OddAreas {
  std::string areas;
  std::string after;  // the areas file at the end
  std::string said;   // part of the transcript
};

// One case a test of its own, built when it runs, so that ctest runs the
// large ones side by side.
struct OddAreasCase {
  const char* name;
  OddAreas (*make)();
};

void PrintTo(const OddAreasCase& c, std::ostream* out) { *out << c.name; }

const std::string& Megabyte() {
  static const std::string kMb(1 << 20, 'm');
  return kMb;
}

const std::string kFirstArea = "EchoArea AAA echo\\aaa\r\n";

const OddAreasCase kOddAreas[] = {
    {"NulBytes",
     [] {
       return OddAreas{
           CrLf({"; a \0 b"s, "EchoArea AAA echo\\aaa", "EchoArea B\0B echo\\b\0b"s, "\0\0\0"s,
                 "EchoArea CCC echo\\ccc"}),
           CrLf({"; a \0 b"s, "EchoArea B\0B echo\\b\0b"s, "\0\0\0"s, "EchoArea CCC echo\\ccc"}),
           kRewritten};
     }},
    {"InvalidUtf8",
     [] {
       return OddAreas{
           Lf({"; \xc3\x28 \xa0\xa1 \xe2\x82 \xf0\x28\x8c\xbc \xff\xfe", "EchoArea AAA echo\\aaa",
               "EchoArea \xff\xfe\xc3 echo\\\xc3\x28 -p\x80\x81"}),
           Lf({"; \xc3\x28 \xa0\xa1 \xe2\x82 \xf0\x28\x8c\xbc \xff\xfe",
               "EchoArea \xff\xfe\xc3 echo\\\xc3\x28 -p\x80\x81"}),
           kRewritten};
     }},
    {"MegabyteLinesKeptWhole",
     [] {
       const std::string& mb = Megabyte();
       return OddAreas{
           CrLf({"; " + mb, "EchoArea AAA echo\\aaa", "EchoArea BIG echo\\big -p" + mb}),
           CrLf({"; " + mb, "EchoArea BIG echo\\big -p" + mb}), kRewritten};
     }},
    {"ADeletedMegabyteAreaLineGoesWhole",
     [] {
       return OddAreas{CrLf({"EchoArea AAA echo\\aaa " + Megabyte(), "EchoArea BBB echo\\bbb"}),
                       CrLf({"EchoArea BBB echo\\bbb"}), kRewritten};
     }},
    {"HundredThousandLines",
     [] {
       Lines lines;
       AddLines(&lines, 100000, [](size_t i) {
         return i % 20 == 7 ? "EchoArea A" + Number(i) + " echo\\a" + Number(i)
                            : "; line " + Number(i);
       });
       Lines kept = lines;
       kept.erase(kept.begin() + 7);
       return OddAreas{Lf(lines), Lf(kept), kRewritten};
     }},
    // Past 8000 areas the run goes on in debug mode: nothing is written.
    {"HundredThousandAreaLines",
     [] {
       Lines areas;
       AddLines(&areas, 100000,
                [](size_t i) { return "EchoArea A" + Number(i) + " echo\\a" + Number(i); });
       return OddAreas{Lf(areas), Lf(areas),
                       "Reading areas.cfg... Warning! CFG file exceeds area limit of current "
                       "version ( "s +
                           kVersion +
                           " )\n"
                           "Only 8000 avaliable to view now.\nForce debug mode.\nDone.\n"
                           "Debug mode. Press any key to continue.\n"};
     }},
    // A character 26 is a byte like any other: what follows it stays.
    {"BinaryData",
     [] {
       const std::string binary = RandomBytes(1 << 16, 6);
       EXPECT_FALSE(Has(binary, "EchoArea"));
       return OddAreas{kFirstArea + binary, binary, kRewritten};
     }},
    {"BinaryDataWithoutCharacter26",
     [] {
       std::string binary = RandomBytes(1 << 16, 6);
       for (char& c : binary) {
         if (c == '\x1a') c = '\x1b';
       }
       return OddAreas{kFirstArea + binary, binary, kRewritten};
     }},
};

// Areas files of odd bytes. The first area by tag is deleted; everything
// else, however odd, comes back byte for byte, and the backup is a copy of
// every byte.
class OddBytesInTheAreasFile : public testing::TestWithParam<OddAreasCase> {};

TEST_P(OddBytesInTheAreasFile, ComeBackByteForByte) {
  const OddAreas c = GetParam().make();
  Node node;
  node.Put("zelvane.ctl", CrLf({"Squish areas.cfg", "Echo echo"}));
  node.Put("areas.cfg", c.areas);
  TypeKeys(node.console);
  EXPECT_EQ(node.Run(), 0);
  const std::string& said = node.console.transcript();
  EXPECT_TRUE(Has(said, c.said)) << said.substr(0, 2000);
  EXPECT_TRUE(Has(said, kAllOk));
  EXPECT_FALSE(Has(said, "Error!"));
  EXPECT_TRUE(node.Get("areas.cfg") == c.after) << "the areas file is not what it should be";
  EXPECT_TRUE(node.Get("areas.bak") == c.areas) << "the backup is not whole";
  EXPECT_FALSE(node.Has("areas.tmp"));
}

INSTANTIATE_TEST_SUITE_P(BadInput, OddBytesInTheAreasFile, testing::ValuesIn(kOddAreas),
                         [](const testing::TestParamInfo<OddAreasCase>& run) {
                           return std::string(run.param.name);
                         });

TEST(BadInput, OddBytesInTheControlFile) {
  const std::string mb(1 << 20, 'm');
  Lines many_lines;
  AddLines(&many_lines, 100000, [](size_t i) { return "; line " + Number(i); });
  many_lines.push_back("Squish areas.cfg");
  const std::string areas = CrLf({"; areas", "EchoArea AAA echo\\aaa", "EchoArea BBB echo\\bbb"});
  const std::string new_areas = CrLf({"; areas", "EchoArea BBB echo\\bbb"});

  struct Case {
    std::string name;
    std::string ctl;
    std::string said;
    bool rewritten;  // else the areas file stays as it was
  };
  const Case cases[] = {
      {"NUL bytes", CrLf({"; \0\0"s, "Squish areas.cfg", "Mark \0"s}), kRewritten, true},
      {"invalid UTF-8",
       CrLf({"\xff\xfe\xfd", "Squish areas.cfg", "Mark \xc3", "Echo \x80\xc3\x28"}), kRewritten,
       true},
      {"1 MB lines", CrLf({"; " + mb, "Squish areas.cfg", "Echo " + mb}), kRewritten, true},
      // A path is taken whole: the message names all of it, and no such file is found.
      {"1 MB areas path", CrLf({"Squish " + mb}),
       "Backuping " + mb + "... Error!\nSquish CFG file not found (" + mb + ")!\n", false},
      {"100,000 lines", Lf(many_lines), kRewritten, true},
      {"binary data", "Squish areas.cfg\r\n" + RandomBytes(1 << 16, 7), kRewritten, true},
      {"binary data only", RandomBytes(1 << 16, 8), "Error!\nSquish CFG file not found ()!\n",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Node node;
    node.Put("zelvane.ctl", c.ctl);
    node.Put("areas.cfg", areas);
    TypeKeys(node.console);
    EXPECT_EQ(node.Run(), 0);
    const std::string& said = node.console.transcript();
    EXPECT_TRUE(Has(said, c.said)) << said.substr(0, 2000);
    EXPECT_EQ(Has(said, kAllOk), c.rewritten);
    EXPECT_EQ(node.Get("areas.cfg"), c.rewritten ? new_areas : areas);
    EXPECT_EQ(node.Get("zelvane.ctl"), c.ctl);
    EXPECT_FALSE(node.Has("areas.tmp"));
  }
}

// No file name holds a NUL byte. One that reached the OS would be cut there and
// name another file: here a deleted area's bases would be another area's.
TEST(BadInput, NulInANameReachesNoOtherFile) {
  Node node;
  node.Put("zelvane.ctl", CrLf({"Squish areas.cfg"}));
  node.Put("areas.cfg", CrLf({"EchoArea AAA echo\\bbb.sqd\0"s, "EchoArea BBB echo\\bbb"}));
  MakeDir(node.dir / "echo");
  node.Put("echo/bbb.sqd", "live");
  node.Put("echo/bbb.sqd.sqd", "");
  TypeKeys(node.console);
  EXPECT_EQ(node.Run(), 0);
  EXPECT_EQ(node.Get("areas.cfg"), CrLf({"EchoArea BBB echo\\bbb"}));
  EXPECT_EQ(node.Get("echo/bbb.sqd"), "live");
  EXPECT_TRUE(node.Has("echo/bbb.sqd.sqd"));

  // An areas path with a NUL names no file at all.
  const std::string nul_path = "areas.cfg\0x"s;
  Node other;
  other.Put("zelvane.ctl", CrLf({"Squish " + nul_path}));
  other.Put("areas.cfg", CrLf({"EchoArea AAA echo\\aaa"}));
  TypeKeys(other.console);
  EXPECT_EQ(other.Run(), 0);
  EXPECT_TRUE(
      Has(other.console.transcript(),
          "Backuping " + nul_path + "... Error!\nSquish CFG file not found (" + nul_path + ")!\n"))
      << other.console.transcript();
  EXPECT_EQ(other.Get("areas.cfg"), CrLf({"EchoArea AAA echo\\aaa"}));
}

void MakeFifo(const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0) << path; }

// A node whose run goes all the way, purge included, unless its case says not.
struct Shaped {
  std::string name;
  std::function<void(Node&)> shape;  // what stands where a file is expected
  std::string said;
  bool rewritten;
};

void RunShaped(const Shaped& c) {
  SCOPED_TRACE(c.name);
  const std::string areas = CrLf({"; areas", "EchoArea AAA echo\\aaa", "EchoArea BBB echo\\bbb"});
  Node node;
  node.Put("zelvane.ctl", CrLf({"Squish areas.cfg", "Echo echo"}));
  node.Put("areas.cfg", areas);
  MakeDir(node.dir / "echo");
  node.Put("echo/bbb.sqd", "live");
  c.shape(node);
  TypeKeys(node.console);
  int code;
  {
    HangGuard guard;
    code = node.Run({"p"});
  }
  EXPECT_EQ(code, 0);
  EXPECT_EQ(node.err.str(), "");
  const std::string& said = node.console.transcript();
  EXPECT_TRUE(Has(said, c.said)) << said;
  EXPECT_EQ(Has(said, kAllOk), c.rewritten) << said;
  if (std::filesystem::is_regular_file(node.dir / "areas.cfg")) {
    EXPECT_EQ(node.Get("areas.cfg"),
              c.rewritten ? CrLf({"; areas", "EchoArea BBB echo\\bbb"}) : areas);
  }
  EXPECT_EQ(node.Get("echo/bbb.sqd"), "live");
}

TEST(BadInput, SomethingElseWhereAFileIsExpected) {
  // Then the backup name as the system names it and its reason.
  const std::string no_backup =
      "Backuping areas.cfg... Error!\nCannot backup file areas.cfg! Forsing Secure mode... \n(/";
  const std::string no_temp =
      "Writing changes to areas.tmp... Error!\n"
      "Error writing temporary file! Press any key to abort program.\n";
  const std::string purged = "Purge mode finished. Found&killed ";
  const auto partoss = [](Node& node) {
    node.Put("zelvane.ctl", CrLf({"ParToss yes", "ParTossCFG partoss.cfg", "Echo echo"}));
  };
  const Shaped cases[] = {
      {"zelvane.ctl a folder",
       [](Node& n) {
         std::remove((n.dir / "zelvane.ctl").c_str());
         MakeDir(n.dir / "zelvane.ctl");
       },
       "Reading zelvane.ctl... Done.\n" + kNoCtl, false},
      {"zelvane.ctl a FIFO",
       [](Node& n) {
         std::remove((n.dir / "zelvane.ctl").c_str());
         MakeFifo(n.dir / "zelvane.ctl");
       },
       "Reading zelvane.ctl... Done.\n" + kNoCtl, false},
      {"areas file a folder",
       [](Node& n) {
         std::remove((n.dir / "areas.cfg").c_str());
         MakeDir(n.dir / "areas.cfg");
       },
       kNoAreas, false},
      {"areas file a FIFO",
       [](Node& n) {
         std::remove((n.dir / "areas.cfg").c_str());
         MakeFifo(n.dir / "areas.cfg");
       },
       kNoAreas, false},
      {"areas file a link to an endless device",
       [](Node& n) {
         std::remove((n.dir / "areas.cfg").c_str());
         ASSERT_EQ(::symlink("/dev/zero", (n.dir / "areas.cfg").c_str()), 0);
       },
       kNoAreas, false},
      {"ParToss configuration a folder",
       [&](Node& n) {
         partoss(n);
         MakeDir(n.dir / "partoss.cfg");
       },
       "Reading partoss.cfg... " + kNoCtl, false},
      {"ParToss configuration a FIFO",
       [&](Node& n) {
         partoss(n);
         MakeFifo(n.dir / "partoss.cfg");
       },
       "Reading partoss.cfg... " + kNoCtl, false},
      {"Echo folder a file",
       [](Node& n) {
         std::remove((n.dir / "echo/bbb.sqd").c_str());
         n.Put("zelvane.ctl", CrLf({"Squish areas.cfg", "Echo echo\\bbb.sqd"}));
         n.Put("echo/bbb.sqd", "live");
       },
       purged + "0 dead area's files\n", true},
      {"backup name a folder", [](Node& n) { MakeDir(n.dir / "areas.bak"); }, no_backup, true},
      {"backup name a FIFO", [](Node& n) { MakeFifo(n.dir / "areas.bak"); }, no_backup, true},
      {"temporary name a folder", [](Node& n) { MakeDir(n.dir / "areas.tmp"); }, no_temp, false},
      {"temporary name a FIFO", [](Node& n) { MakeFifo(n.dir / "areas.tmp"); }, no_temp, false},
      // Erasing a folder is refused and passed over; the purge meets it too,
      // and takes nothing of its base, which it does not count.
      {"a base file a folder", [](Node& n) { MakeDir(n.dir / "echo/aaa.sqd"); },
       purged + "0 dead area's files\n", true},
  };
  for (const Shaped& c : cases) RunShaped(c);
}

// Which file cannot be read, and the fault that stands for it where
// permissions stop nobody (root).
struct Unreadable {
  std::string name;
  std::string file;  // in the node's folder
  mode_t mode;       // given to it when permissions count
  std::vector<FileOp> faults;
  std::string said;
  bool rewritten;
};

TEST(BadInput, UnreadableFiles) {
  const std::vector<FileOp> six_lists(6, FileOp::kList);
  const Unreadable cases[] = {
      {"zelvane.ctl",
       "zelvane.ctl",
       0,
       {FileOp::kOpen},
       "Reading zelvane.ctl... Done.\n" + kNoCtl,
       false},
      {"areas file", "areas.cfg", 0, {FileOp::kOpen}, kNoAreas, false},
      {"ParToss configuration",
       "partoss.cfg",
       0,
       {FileOp::kOpen},
       "Reading partoss.cfg... " + kNoCtl,
       false},
      {"Echo folder", "echo", 0, six_lists,
       "Purge mode finished. Found&killed 0 dead area's files\n", true},
      {"old backup read-only",
       "areas.bak",
       0444,
       {FileOp::kCreate},
       "Backuping areas.cfg... Error!\nCannot backup file areas.cfg! Forsing Secure mode... \n",
       true},
      // What a failed replace left is moved aside, never written over.
      {"old temporary file read-only",
       "areas.tmp",
       0444,
       {},
       "Writing changes to areas.tmp... kept areas.tmp as areas.tmp.",
       true},
  };
  const bool permissions_count = ::geteuid() != 0;
  for (const Unreadable& c : cases) {
    for (bool by_mode : {false, true}) {
      if (by_mode && !permissions_count) continue;
      SCOPED_TRACE(c.name + (by_mode ? " (by its mode)" : " (by the fault hook)"));
      const std::string areas = CrLf({"; areas", "EchoArea AAA aaa", "EchoArea BBB bbb"});
      Node node;
      if (c.file == "partoss.cfg") {
        node.Put("zelvane.ctl", CrLf({"ParToss yes", "ParTossCFG partoss.cfg", "Echo echo"}));
        node.Put("partoss.cfg", CrLf({"AreaFile areas.cfg"}));
      } else {
        node.Put("zelvane.ctl", CrLf({"Squish areas.cfg", "Echo echo"}));
      }
      node.Put("areas.cfg", areas);
      MakeDir(node.dir / "echo");
      node.Put("echo/zzz.sqd", "");
      if (c.file == "areas.bak" || c.file == "areas.tmp") node.Put(c.file, "old");
      if (by_mode) {
        ASSERT_EQ(::chmod((node.dir / c.file).c_str(), c.mode), 0);
      } else {
        for (FileOp op : c.faults) node.faults.FailOn(op, 1, c.file);
      }
      TypeKeys(node.console);
      EXPECT_EQ(node.Run({"p"}), 0);
      const std::string& said = node.console.transcript();
      EXPECT_TRUE(Has(said, c.said)) << said;
      EXPECT_EQ(Has(said, kAllOk), c.rewritten) << said;
      ::chmod((node.dir / c.file).c_str(), 0755);
      EXPECT_EQ(node.Get("areas.cfg"), c.rewritten ? CrLf({"; areas", "EchoArea BBB bbb"}) : areas);
      if (c.file == "areas.bak") {
        EXPECT_EQ(node.Get(c.file), "old");
      }
      if (c.file == "areas.tmp") {
        EXPECT_FALSE(node.Has("areas.tmp"));
        const size_t at = said.find("as areas.tmp.") + 3;
        EXPECT_EQ(node.Get(said.substr(at, said.find(':', at) - at)), "old");
      }
    }
  }
}

}  // namespace
}  // namespace zelvane
