#include "fs/file_trust.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "fs/text_reader.h"
#include "testing/file_times.h"
#include "testing/fixture.h"

namespace zelvane {
namespace {

constexpr long long kSecond = 1000000000LL;

FileKey KeyOfTimes(long long mtime_ns, long long ctime_ns) {
  FileKey key;
  key.mtime_ns = mtime_ns;
  key.ctime_ns = ctime_ns;
  return key;
}

// A key stands for its content once the later of its two times lies more
// than the stamps' step before the read: the clock's tick, or 2 s where the
// times carry no nanoseconds (FAT keeps even seconds).
TEST(SettledBefore, TheLaterTimeMustLieMoreThanAStepBeforeTheRead) {
  const long long tick = TimestampTickNs();
  ASSERT_GT(tick, 0);
  struct Case {
    const char* what;
    FileKey key;
    long long read_ns;
    bool settled;
  };
  const Case cases[] = {
      {"whole seconds, more than 2 s before", KeyOfTimes(10 * kSecond, 10 * kSecond),
       12 * kSecond + 1, true},
      {"whole seconds, exactly 2 s before", KeyOfTimes(10 * kSecond, 10 * kSecond), 12 * kSecond,
       false},
      {"whole seconds, a tick before", KeyOfTimes(10 * kSecond, 10 * kSecond),
       10 * kSecond + tick + 1, false},
      {"fine times, more than a tick before", KeyOfTimes(10 * kSecond + 5, 10 * kSecond + 5),
       10 * kSecond + 5 + tick + 1, true},
      {"fine times, exactly a tick before", KeyOfTimes(10 * kSecond + 5, 10 * kSecond + 5),
       10 * kSecond + 5 + tick, false},
      {"the change time later than the write", KeyOfTimes(kSecond + 5, 10 * kSecond + 5),
       10 * kSecond + 5 + tick, false},
      {"the write time later than the change", KeyOfTimes(10 * kSecond + 5, kSecond + 5),
       10 * kSecond + 5 + tick, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SettledBefore(c.key, c.read_ns), c.settled) << c.what;
  }
}

// The granularity is never finer than the step the coarse clock, which
// stamps file times, is seen to take (the least of a few: a loaded machine
// may let a tick come late).
TEST(TimestampTickNs, IsNoFinerThanTheCoarseClocksStep) {
  long long least = -1;
  for (int step = 0; step < 3; ++step) {
    const long long start = CoarseNowNs();
    long long next = start;
    while (next == start) next = CoarseNowNs();
    const long long after = next;
    while (next == after) next = CoarseNowNs();
    if (least < 0 || next - after < least) least = next - after;
  }
  EXPECT_LE(least, TimestampTickNs());
}

// A reader that keeps its storage tells by the file's key alone whether the
// file by that name still holds what it read: every way another program
// changes it shows, though the size, the line count and even the times stay.
// A look forced to "unchanged" is followed.
TEST(TrustedKey, SeesEveryChangeByName) {
  // Same length, same line count: only the bytes tell that foo is named now.
  const std::string before = CrLf({"EchoArea A C:\\A", "EchoArea Z C:\\ECHO\\zzz"});
  const std::string after = CrLf({"EchoArea A C:\\A", "EchoArea Z C:\\ECHO\\foo"});
  using Step = std::function<void(const TempDir&)>;
  struct Case {
    const char* what;
    Step set_up;
    Step change;
  };
  const Step plain = [&](const TempDir& dir) { WriteFile(dir / "squish.cfg", before); };
  const Case cases[] = {
      {"written in place", plain,
       [&](const TempDir& dir) { WriteInPlace(dir / "squish.cfg", after); }},
      {"truncated and written again", plain,
       [&](const TempDir& dir) { WriteFile(dir / "squish.cfg", after); }},
      {"written through another hard link",
       [&](const TempDir& dir) {
         plain(dir);
         ASSERT_EQ(::link((dir / "squish.cfg").c_str(), (dir / "other.cfg").c_str()), 0);
       },
       [&](const TempDir& dir) { WriteInPlace(dir / "other.cfg", after); }},
      {"renamed over, the old times copied", plain,
       [&](const TempDir& dir) {
         WriteFile(dir / "new.cfg", after);
         CopyTimes(dir / "squish.cfg", dir / "new.cfg");
         ASSERT_EQ(::rename((dir / "new.cfg").c_str(), (dir / "squish.cfg").c_str()), 0);
       }},
      {"a symbolic link retargeted to a file of the same times",
       [&](const TempDir& dir) {
         WriteFile(dir / "a.cfg", before);
         ASSERT_EQ(::symlink("a.cfg", (dir / "squish.cfg").c_str()), 0);
       },
       [&](const TempDir& dir) {
         WriteFile(dir / "b.cfg", after);
         CopyTimes(dir / "a.cfg", dir / "b.cfg");
         ASSERT_EQ(::symlink("b.cfg", (dir / "new.lnk").c_str()), 0);
         ASSERT_EQ(::rename((dir / "new.lnk").c_str(), (dir / "squish.cfg").c_str()), 0);
       }},
  };
  for (StatAnswer answer : {StatAnswer::kAsIs, StatAnswer::kUnchanged}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (answer == StatAnswer::kAsIs ? "" : ", forced unchanged"));
      Node node;
      node.faults.AnswerStats(answer);
      c.set_up(node.dir);
      if (!SettledForTrust(node.dir / "squish.cfg")) {
        GTEST_SKIP() << "the test folder's file system keeps no times fine enough to trust";
      }
      TextReader reader(Character26::kOrdinary);
      reader.KeepStorage();
      ASSERT_TRUE(reader.Open(node.files, "squish.cfg"));
      EXPECT_EQ(reader.bytes(), before);
      reader.Close();
      EXPECT_TRUE(reader.Unchanged());
      c.change(node.dir);
      EXPECT_EQ(reader.Unchanged(), answer == StatAnswer::kUnchanged);
    }
  }
}

// No look is trusted for a reader that keeps no storage, nor when the look
// itself fails.
TEST(TrustedKey, NoneWithoutKeptStorageOrWhenTheLookFails) {
  for (bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "the look fails" : "no storage kept");
    Node node;
    node.faults.AnswerStats(keep ? StatAnswer::kFails : StatAnswer::kUnchanged);
    node.Put("squish.cfg", "EchoArea A C:\\A\r\n");
    if (!SettledForTrust(node.dir / "squish.cfg")) GTEST_SKIP() << "no times fine enough to trust";
    TextReader reader(Character26::kOrdinary);
    if (keep) reader.KeepStorage();
    ASSERT_TRUE(reader.Open(node.files, "squish.cfg"));
    reader.Close();
    EXPECT_FALSE(reader.Unchanged());
  }
}

}  // namespace
}  // namespace zelvane
