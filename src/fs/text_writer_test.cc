/*
 * Checks the writer through files on disk: the exact bytes left after Close, the names Create must
 * refuse, and what becomes of a file with two names.
 */
#include "fs/text_writer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "testing/fixture.h"

namespace zelvane {
namespace {

TEST(TextWriter, WritesChosenLineEndsAndEmptiesOldContents) {
  Node node;
  node.Put("out.txt", "old old old old");
  // The second pass writes 3 bytes over the 5 of the first, so an old tail left in place would
  // show.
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
  // One writer serves all three attempts, as a refused Create leaves it without a descriptor.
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
  // Create removed only the name areas.bak and made a new file there, so the old contents live on
  // under other.cfg.
  EXPECT_EQ(node.Get("other.cfg"), "keep me");
  EXPECT_EQ(node.Get("areas.bak"), "new\r\n");
}

}  // namespace
}  // namespace zelvane
