#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

#include "platform/text_reader.h"
#include "platform/text_writer.h"
#include "testing/fixture.h"

namespace zelvane {
namespace {

// Whether the name reaches anything at all, a folder or a dangling link
// included: the lookup that an erase makes, without the erase.
bool Exists(const Files& files, std::string_view dos_path) {
  FileId id;
  return files.Identify(dos_path, Links::kKeep, &id);
}

std::vector<std::string> ReadAll(Files& files, const std::string& name, LineEnd* style = nullptr,
                                 Character26 character26 = Character26::kEndsText) {
  TextReader reader(character26);
  EXPECT_TRUE(reader.Open(files, name));
  std::vector<std::string> lines;
  std::string line;
  while (reader.Next(&line)) lines.push_back(line);
  if (style) *style = reader.line_end();
  reader.Close();
  return lines;
}

TEST(TextReader, LineRules) {
  using Lines = std::vector<std::string>;
  struct Case {
    std::string bytes;
    Lines lines;
    LineEnd style;
    Character26 character26 = Character26::kEndsText;
  };
  constexpr Character26 kOrdinary = Character26::kOrdinary;
  const Case cases[] = {
      {"", {}, LineEnd::kCrLf},
      {"a\r\nb\r\n", {"a", "b"}, LineEnd::kCrLf},
      {"a\r\nb", {"a", "b"}, LineEnd::kCrLf},
      {"a\nb\n", {"a", "b"}, LineEnd::kLf},
      {"a\rb\r", {"a", "b"}, LineEnd::kCrLf},
      {"a\r\n\r\nb", {"a", "", "b"}, LineEnd::kCrLf},
      {"a\n\r\nb", {"a", "", "b"}, LineEnd::kLf},
      // The split literals keep the next letter out of the hex escapes.
      // clang-format off
      {"a\r\nb\x1a" "c\r\n", {"a", "b"}, LineEnd::kCrLf},
      {"\x1a" "a", {}, LineEnd::kCrLf},
      {"a\r\nb\x1a" "c\r\n", {"a", "b\x1a" "c"}, LineEnd::kCrLf, kOrdinary},
      {"\x1a" "a", {"\x1a" "a"}, LineEnd::kCrLf, kOrdinary},
      // A byte-order mark goes, only whole and only at the start.
      {"\xEF\xBB\xBF" "a\nb\n", {"a", "b"}, LineEnd::kLf},
      {"\xEF\xBB\xBF" "a\r\n", {"a"}, LineEnd::kCrLf, kOrdinary},
      {"\xEF\xBB\xBF", {}, LineEnd::kCrLf},
      {"\xEF\xBB" "a", {"\xEF\xBB" "a"}, LineEnd::kCrLf},
      {"a\n\xEF\xBB\xBF" "b", {"a", "\xEF\xBB\xBF" "b"}, LineEnd::kLf},
      // clang-format on
      {"a\r\r\nb", {"a", "", "b"}, LineEnd::kCrLf},
      {std::string("n\0l\r\n", 5), {std::string("n\0l", 3)}, LineEnd::kCrLf},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    Node node;
    node.Put("f.txt", c.bytes);
    LineEnd style;
    EXPECT_EQ(ReadAll(node.files, "f.txt", &style, c.character26), c.lines);
    EXPECT_EQ(style, c.style);
  }
}

TEST(TextReader, LongLinesComeBackWhole) {
  Node node;
  std::string longLine(100000, 'x');
  node.Put("f.txt", longLine + "\r\nshort\r\n");
  EXPECT_EQ(ReadAll(node.files, "f.txt"), (std::vector<std::string>{longLine, "short"}));
}

// A reader that keeps its storage reads one file again and again, and tells
// whether it holds what it held: compared block by block, a difference in
// any block, or in the length, counts, and the text is then the new one.
TEST(TextReader, KeptStorageTellsWhetherTheFileIsAsBefore) {
  Node node;
  const std::string big(300000, 'x');  // more than one block of the comparison
  struct Step {
    std::string bytes;
    bool same;
  };
  const Step steps[] = {
      {big + "\r\n", false},
      {big + "\r\n", true},
      {"y" + big.substr(1) + "\r\n", false},
      {"y" + big.substr(1) + "\r\n", true},
      {big.substr(0, 200000) + "z" + big.substr(200001) + "\r\n", false},
      {big, false},
      {big + "\r\nmore", false},
      {"", false},
      // The split literals keep the next letter out of the \x1a escape.
      // clang-format off
      {"a\x1a" "b", false},
      {"a\x1a" "b", true},
      // clang-format on
  };
  TextReader reader;
  reader.KeepStorage();
  int i = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(i++);
    node.Put("f.txt", step.bytes);
    ASSERT_TRUE(reader.Open(node.files, "f.txt"));
    EXPECT_EQ(reader.same_as_before(), step.same);
    std::string_view text = reader.text();
    EXPECT_EQ(text, std::string_view(step.bytes).substr(0, step.bytes.find('\x1a')));
    reader.Close();
  }
}

// The lines' text leaves out the byte-order mark, and what a character 26
// ends where it ends the text; the bytes hold all of the file, for a copy.
TEST(TextReader, TextForTheLinesBytesForACopy) {
  Node node;
  const std::string bytes =
      "\xEF\xBB\xBF"
      "a\r\n\x1a"
      "b\r\n";
  node.Put("f.txt", bytes);
  struct Case {
    Character26 character26;
    std::string text;
  };
  const Case cases[] = {
      {Character26::kEndsText, "a\r\n"},
      {Character26::kOrdinary,
       "a\r\n\x1a"
       "b\r\n"},
  };
  for (const Case& c : cases) {
    TextReader reader(c.character26);
    ASSERT_TRUE(reader.Open(node.files, "f.txt"));
    EXPECT_EQ(reader.text(), c.text);
    EXPECT_EQ(reader.bytes(), bytes);
    FileBuffer kept = reader.TakeText();
    EXPECT_EQ(kept.view(), "\xEF\xBB\xBF" + c.text);
    reader.Close();
  }
}

TEST(TextReader, RefusesWhatIsNotARegularFile) {
  Node node;
  MakeDir(node.dir / "folder");
  ASSERT_EQ(::mkfifo((node.dir / "fifo").c_str(), 0600), 0);
  TextReader reader;
  EXPECT_FALSE(reader.Open(node.files, "folder"));
  EXPECT_FALSE(reader.Open(node.files, "fifo"));  // and does not hang
  EXPECT_FALSE(reader.Open(node.files, "missing"));
  EXPECT_FALSE(reader.Open(node.files, ""));
}

TEST(TextWriter, WritesChosenLineEndsAndEmptiesOldContents) {
  Node node;
  node.Put("out.txt", "old old old old");
  for (LineEnd style : {LineEnd::kCrLf, LineEnd::kLf}) {
    TextWriter writer;
    ASSERT_TRUE(writer.Create(node.files, "out.txt", style));
    EXPECT_TRUE(writer.WriteLine("a"));
    EXPECT_TRUE(writer.WriteLine(""));
    EXPECT_TRUE(writer.Close());
    EXPECT_EQ(node.Get("out.txt"), style == LineEnd::kLf ? "a\n\n" : "a\r\n\r\n");
  }
}

TEST(TextWriter, NeverWritesThroughALinkOrIntoAFolder) {
  Node node;
  node.Put("target.txt", "keep me");
  ASSERT_EQ(::symlink((node.dir / "target.txt").c_str(), (node.dir / "link.txt").c_str()), 0);
  MakeDir(node.dir / "folder");
  TextWriter writer;
  EXPECT_FALSE(writer.Create(node.files, "link.txt"));
  EXPECT_FALSE(writer.Create(node.files, "folder"));
  EXPECT_FALSE(writer.Create(node.files, ""));
  EXPECT_EQ(node.Get("target.txt"), "keep me");
}

TEST(TextWriter, BreaksAHardLinkInsteadOfWritingThroughIt) {
  Node node;
  node.Put("other.cfg", "keep me");
  ASSERT_EQ(::link((node.dir / "other.cfg").c_str(), (node.dir / "areas.bak").c_str()), 0);
  TextWriter writer;
  ASSERT_TRUE(writer.Create(node.files, "areas.bak"));
  EXPECT_TRUE(writer.WriteLine("new"));
  EXPECT_TRUE(writer.Close());
  EXPECT_EQ(node.Get("other.cfg"), "keep me");
  EXPECT_EQ(node.Get("areas.bak"), "new\r\n");
}

TEST(Files, DosPathsResolveIgnoringCase) {
  Node node;
  MakeDir(node.dir / "Mail/Echo");
  node.Put("Mail/Echo/foo.sqd", "x");
  struct Case {
    std::string dos;
    std::string os;
  };
  const Case cases[] = {
      {"MAIL\\ECHO\\FOO.SQD", node.dir / "Mail/Echo/foo.sqd"},
      {"mail/echo/foo.sqd", node.dir / "Mail/Echo/foo.sqd"},
      {"Mail\\\\Echo\\", node.dir / "Mail/Echo"},
      {"MAIL\\NEW\\FILE.TXT", node.dir / "Mail/NEW/FILE.TXT"},
      {"\\abs\\PATH", "/abs/PATH"},
  };
  for (const Case& c : cases) EXPECT_EQ(node.files.MapPath(c.dos), c.os) << c.dos;
  // Names are never cut to DOS lengths.
  std::string longName(120, 'n');
  EXPECT_EQ(node.files.MapPath(longName), node.dir / longName);
}

TEST(Files, RootFolderIsSettable) {
  TempDir root;
  MakeDir(root / "Echo");
  Files files("/nowhere", root.path());
  EXPECT_EQ(files.MapPath("\\ECHO\\a.sqd"), root / "Echo/a.sqd");
}

TEST(Files, MappedDriveLettersContinueInTheirFolders) {
  Node node;
  TempDir srv;
  MakeDir(srv / "Fido/Echo");
  MakeDir(node.dir / "d-drive/Areas");
  MakeDir(node.dir / "X:");
  node.files.MapDrive('C', srv.path());
  node.files.MapDrive('d', "d-drive");
  struct Case {
    std::string dos;
    std::string os;
  };
  const Case cases[] = {
      {"C:\\FIDO\\ECHO\\LINUX", srv / "Fido/Echo/LINUX"},
      {"c:\\fido\\echo", srv / "Fido/Echo"},
      {"c:fido/echo\\x", srv / "Fido/Echo/x"},
      {"C:", srv.path()},
      {"C:\\", srv.path()},
      {"D:\\AREAS\\AREAS.BBS", node.dir / "d-drive/Areas/AREAS.BBS"},
      {"d:areas", node.dir / "d-drive/Areas"},
      // A letter without a folder is a name, as it always was.
      {"X:\\AREAS.BBS", node.dir / "X:/AREAS.BBS"},
      {"E:\\FIDO", node.dir / "E:/FIDO"},
      // Only a letter and a colon at the very start name a drive.
      {"ECHO\\C:\\FIDO", node.dir / "ECHO/C:/FIDO"},
      {"\\C:\\FIDO", "/C:/FIDO"},
  };
  for (const Case& c : cases) EXPECT_EQ(node.files.MapPath(c.dos), c.os) << c.dos;

  node.files.MapDrive('c', node.dir / "d-drive");
  EXPECT_EQ(node.files.MapPath("C:\\AREAS"), node.dir / "d-drive/Areas") << "the later mapping";
}

TEST(Files, StatTellsSizeAndTimeOfARegularFileOnly) {
  Node node;
  node.Put("Base.SQD", "12345");
  MakeDir(node.dir / "folder.sqd");
  FileStat stat;
  ASSERT_TRUE(node.files.Stat("BASE.sqd", &stat));
  EXPECT_EQ(stat.size, 5);
  struct stat st;
  ASSERT_EQ(::stat((node.dir / "Base.SQD").c_str(), &st), 0);
  EXPECT_EQ(stat.mtime, st.st_mtim.tv_sec);
  EXPECT_FALSE(node.files.Stat("folder.sqd", &stat));
  EXPECT_FALSE(node.files.Stat("missing.sqd", &stat));
  EXPECT_FALSE(node.files.Stat("", &stat));
}

TEST(Files, EraseResolvesCaseAndIgnoresFolders) {
  Node node;
  node.Put("foo.sqd", "x");
  MakeDir(node.dir / "dir.sqi");
  EXPECT_TRUE(node.files.Erase("FOO.SQD"));
  EXPECT_FALSE(node.Has("foo.sqd"));
  EXPECT_FALSE(node.files.Erase("FOO.SQD"));
  EXPECT_FALSE(node.files.Erase("dir.sqi"));
  EXPECT_TRUE(node.Has("dir.sqi"));
  // A file made after a failed lookup is found: the folder cache follows changes.
  node.Put("BAR.SQL", "x");
  EXPECT_TRUE(node.files.Erase("bar.sql"));
}

// A held folder is a shortcut, never another answer: each step gives what
// it gives through the folder's path, and the names met after a change of the
// folder (an erase, a file made by someone else) are those on disk.
TEST(Files, AHeldFolderAnswersAsItsPath) {
  auto steps = [](bool held) {
    Node node;
    node.Put("areas.cfg", "x");
    MakeDir(node.dir / "echo");
    node.Put("echo/foo.sqd", "x");
    node.Put("echo/Bar.SQI", "x");
    MakeDir(node.dir / "echo/dir.sql");
    EXPECT_EQ(::symlink("../areas.cfg", (node.dir / "echo/link.sqp").c_str()), 0);
    EXPECT_EQ(::link((node.dir / "areas.cfg").c_str(), (node.dir / "echo/hard.sqd").c_str()), 0);
    FileId areas;
    EXPECT_TRUE(node.files.Identify("areas.cfg", Links::kFollow, &areas));
    const std::vector<FileId> spared = {areas};
    if (held) {
      EXPECT_TRUE(node.files.HoldFolder("ECHO"));
    }
    std::vector<int> got;
    auto add = [&got](bool answer) { got.push_back(answer ? 1 : 0); };
    for (const char* name : {"ECHO\\foo.sqd", "ECHO/FOO.SQD", "ECHO\\bar.sqi", "ECHO\\dir.sql",
                             "ECHO\\link.sqp", "ECHO\\none.sqd", "ECHO\\."}) {
      FileId id;
      FileId followed;
      add(Exists(node.files, name));
      add(node.files.IsFile(name));
      add(node.files.Identify(name, Links::kKeep, &id));
      add(node.files.Identify(name, Links::kFollow, &followed) && followed == areas);
    }
    add(node.files.Erase("ECHO\\HARD.SQD", spared));
    add(node.files.Erase("ECHO\\LINK.SQP", spared));
    add(node.files.Erase("ECHO\\DIR.SQL", spared));
    add(node.files.Erase("ECHO\\BAR.SQI", spared));
    add(node.files.Erase("ECHO\\BAR.SQI", spared));
    node.Put("echo/BAR.sqi", "x");
    add(Exists(node.files, "ECHO\\bar.SQI"));
    add(node.files.Erase("ECHO\\bar.sqi"));
    add(node.files.Erase("ECHO\\foo.sqd"));
    add(node.Has("echo/hard.sqd") && node.Has("echo/link.sqp") && node.Has("echo/dir.sql") &&
        !node.Has("echo/foo.sqd"));
    node.files.ReleaseFolder();
    return got;
  };
  const std::vector<int> path = steps(false);
  EXPECT_EQ(steps(true), path);
  // Per name: there, a file, identified, a link to the areas file; then the
  // erases (the areas file under a second name is spared, and so is a link
  // to it, a folder is no file) and the steps after.
  const std::vector<int> expected = {1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1, 0, 1, 0, 1, 0, 1, 1, 1,
                                     1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 1, 1, 1, 1};
  EXPECT_EQ(path, expected);
}

TEST(Files, ReplaceKeepsModeAndFollowsALink) {
  Node node;
  MakeDir(node.dir / "real");
  node.Put("real/areas.cfg", "old");
  ASSERT_EQ(::chmod((node.dir / "real/areas.cfg").c_str(), 0640), 0);
  ASSERT_EQ(::symlink("real/areas.cfg", (node.dir / "areas.cfg").c_str()), 0);
  node.Put("areas.tmp", "new");
  ASSERT_TRUE(node.files.Replace("areas.tmp", "areas.cfg"));
  struct stat st;
  ASSERT_EQ(::lstat((node.dir / "areas.cfg").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(node.Get("real/areas.cfg"), "new");
  ASSERT_EQ(::stat((node.dir / "real/areas.cfg").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_FALSE(node.Has("areas.tmp"));
}

TEST(Files, SameFile) {
  Node node;
  node.Put("AREAS.BAK", "x");
  node.Put("other", "y");
  ASSERT_EQ(::link((node.dir / "other").c_str(), (node.dir / "hard").c_str()), 0);
  EXPECT_TRUE(node.files.SameFile("AREAS.BAK", "areas.bak"));
  EXPECT_TRUE(node.files.SameFile("other", "hard"));
  EXPECT_FALSE(node.files.SameFile("new.txt", "NEW.TXT"));
  EXPECT_TRUE(node.files.SameFile("new.txt", "new.txt"));
  EXPECT_FALSE(node.files.SameFile("other", "AREAS.BAK"));
}

TEST(TextReader, NextStopsAtTheEndOrAtAFailureAndSaysWhich) {
  struct Case {
    const char* name;
    bool fault;
    FileOp op;
    std::vector<std::string> lines;
    ReadStop stop;
  };
  const Case cases[] = {
      {"no fault", false, FileOp::kRead, {"1", "2"}, ReadStop::kEnd},
      {"second end test fails", true, FileOp::kEof, {"1"}, ReadStop::kEndTestFailed},
      {"second read fails", true, FileOp::kRead, {"1"}, ReadStop::kReadFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Node node;
    node.Put("a.txt", "1\r\n2\r\n");
    if (c.fault) node.faults.FailOn(c.op, 2);
    TextReader reader;
    ASSERT_TRUE(reader.Open(node.files, "a.txt"));
    std::vector<std::string> lines;
    std::string line;
    while (reader.Next(&line)) lines.push_back(line);
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(reader.stop(), c.stop);
    EXPECT_EQ(reader.failed(), c.stop != ReadStop::kEnd);
    reader.Close();
  }
}

TEST(Files, FaultHookFailsTheChosenOperationOnce) {
  Node node;
  node.Put("a.txt", "1\r\n2\r\n");
  node.faults.FailOn(FileOp::kRead, 2, "a.txt");
  TextReader reader;
  ASSERT_TRUE(reader.Open(node.files, "a.txt"));
  std::string line;
  EXPECT_TRUE(reader.Next(&line));
  EXPECT_FALSE(reader.Next(&line));
  EXPECT_EQ(reader.stop(), ReadStop::kReadFailed);
  EXPECT_TRUE(reader.Next(&line));
  EXPECT_EQ(line, "2");
  reader.Close();

  // The open, then the close of the descriptor read whole; each line then
  // asks the end test, and the read where the text goes on.
  long before = node.faults.operations();
  node.faults.FailNthOperation(3);
  EXPECT_TRUE(Exists(node.files, "a.txt"));  // not counted: no hookable operation
  ASSERT_TRUE(reader.Open(node.files, "a.txt"));
  EXPECT_EQ(node.faults.operations(), before + 2);
  EXPECT_FALSE(reader.Next(&line));
  EXPECT_EQ(reader.stop(), ReadStop::kEndTestFailed);
  EXPECT_TRUE(reader.Next(&line));
  EXPECT_EQ(node.faults.operations(), before + 5);
}

// The reason of the last failure stays until the next failure; a fault of the
// plan has none of the system's.
TEST(Files, KeepTheSystemsReasonForTheLastFailure) {
  Node node;
  MakeDir(node.dir / "folder");
  node.Put("a.txt", "");
  // The reason, and the failure that names the file as it was asked for.
  auto expect = [&node](int error, const std::string& file) {
    EXPECT_EQ(node.files.error(), error);
    EXPECT_EQ(node.files.failure().error, error);
    EXPECT_EQ(node.files.failure().file, file);
    EXPECT_EQ(node.files.failure().code, 0);
  };
  EXPECT_FALSE(node.files.Erase("missing.txt"));
  expect(ENOENT, "missing.txt");
  EXPECT_TRUE(node.files.Erase("a.txt"));
  expect(ENOENT, "missing.txt");
  EXPECT_FALSE(node.files.Erase("folder"));
  expect(EISDIR, "folder");
  TextReader reader;
  EXPECT_FALSE(reader.Open(node.files, "folder"));
  expect(EISDIR, "folder");
  TextWriter writer;
  EXPECT_FALSE(writer.Create(node.files, "no\\such\\x.txt"));
  expect(ENOENT, "no\\such\\x.txt");
  EXPECT_FALSE(node.files.Replace("missing.tmp", "b.txt"));
  expect(ENOENT, "b.txt");
  node.faults.FailOn(FileOp::kCreate);
  EXPECT_FALSE(writer.Create(node.files, "c.txt"));
  expect(0, "c.txt");
  node.faults.FailOn(FileOp::kRead, 1, "", EIO);
  node.Put("d.txt", "1\r\n");
  ASSERT_TRUE(reader.Open(node.files, "d.txt"));
  std::string line;
  EXPECT_FALSE(reader.Next(&line));
  expect(EIO, "d.txt");
}

// A listing that breaks off (EIO after two entries) leaves no answer, held
// folder or not: no name in another case is "not there", no short listing
// is kept; no folder at all is only "not there". The next listing is whole.
TEST(Files, AFolderThatCannotBeReadIsNoAnswer) {
  for (bool held : {false, true}) {
    SCOPED_TRACE(held ? "held" : "by its path");
    Node node;
    MakeDir(node.dir / "echo");
    for (const char* name : {"a.sqd", "b.sqd", "c.sqd", "foo.sqd"}) node.Put(std::string("echo/") + name, "");
    if (held) {
      ASSERT_TRUE(node.files.HoldFolder("echo"));
    }
    std::vector<std::function<bool()>> asks = {
        [&] { return node.files.IsFile("echo\\FOO.SQD"); },
        [&] { return Exists(node.files, "echo\\FOO.SQD"); },
        [&] { return node.files.Erase("echo\\FOO.SQD"); },
        [&] {
          std::vector<std::string> names;
          bool listed = node.files.ListDirectory("echo\\", &names);
          EXPECT_TRUE(names.empty());
          return listed;
        },
    };
    for (const auto& ask : asks) {
      node.faults.FailOn(FileOp::kListEntry, 3, "echo", EIO);
      EXPECT_FALSE(ask());
      EXPECT_TRUE(node.files.unreadable());
      EXPECT_EQ(node.files.error(), EIO);
      EXPECT_EQ(node.files.failure().file.rfind("echo\\", 0), 0u) << node.files.failure().file;
    }
    EXPECT_TRUE(node.Has("echo/foo.sqd"));
    EXPECT_FALSE(node.files.IsFile("echo\\none.sqd"));
    EXPECT_FALSE(node.files.unreadable());
    std::vector<std::string> names;
    EXPECT_FALSE(node.files.ListDirectory("echo\\none\\", &names));
    EXPECT_FALSE(node.files.unreadable());
    EXPECT_TRUE(node.files.Erase("echo\\FOO.SQD"));
    EXPECT_FALSE(node.Has("echo/foo.sqd"));
  }
}

}  // namespace
}  // namespace zelvane
