/*
 * Pins the wording of failures as whole strings: the commands' text through a table of Failure
 * values given to FailureText, the screen's text through single calls of FatalMessage. Both fill
 * templates from the same row per code, so changing a template or how its placeholders are filled
 * has to be matched here.
 */
#include "run/fatal.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "testing/fixture.h"

namespace zelvane {
namespace {

// One row per code: the commands' text names the file the failure concerns
// (the output beside the areas file for the backup and the rewrite) and the
// system's reason where the code has one.
TEST(FailureText, EachCodeHasTheCommandsText) {
  struct Case {
    // The rows set code, file and error but no output, so a backup or rewrite failure derives its
    // name from the file: AREAS.CFG loses its last three characters and gains bak, giving
    // AREAS.bak.
    Failure failure;
    const char* text;
  };
  // An error shows only where the template has {reason}: the Drives entry Q carries EIO and its
  // text stays without it. Error 0 fills {reason} with nothing, hence the bare "cannot write
  // AREAS.tmp". An empty file selects the row's unnamed text before any filling, so ENOENT is
  // dropped there.
  const Case cases[] = {
      {{0, "", 0}, "stopped early"},
      {{kFatalNoAreasFile, "AREAS.CFG", ENOENT},
       "cannot open AREAS.CFG: No such file or directory"},
      {{kFatalNoAreasFile, "", 0}, "no areas file named (Squish or AreaFile in zelvane.ctl)"},
      {{kFatalBackupCreate, "AREAS.CFG", EACCES}, "cannot create AREAS.bak: Permission denied"},
      {{kFatalBackupWrite, "AREAS.CFG", ENOSPC}, "cannot write AREAS.bak: No space left on device"},
      {{kFatalReadAreas, "AREAS.CFG", EIO}, "cannot read AREAS.CFG: Input/output error"},
      {{kFatalTempWrite, "AREAS.CFG", 0}, "cannot write AREAS.tmp"},
      {{kFatalRename, "AREAS.CFG", EACCES},
       "cannot replace AREAS.CFG with AREAS.tmp: Permission denied"},
      {{kFatalPurgeOpen, "P.CFG", ENOENT}, "cannot open P.CFG: No such file or directory"},
      {{kFatalPurgeRead, "P.CFG", EIO}, "cannot read P.CFG: Input/output error"},
      {{kFatalBadDrive, "Q", EIO},
       "bad Drives entry Q in zelvane.ctl: a letter, = and a folder expected"},
      {{kFatalBadCharset, "KOI8", 0},
       "unknown Charset KOI8 in zelvane.ctl: CP866, KOI8-R, CP1251 or UTF-8 expected"},
      {{kFatalBusy, "AREAS.CFG", EAGAIN}, "AREAS.CFG is in use by another run"},
      {{kFatalLock, "AREAS.CFG", EIO}, "cannot lock AREAS.CFG: Input/output error"},
      {{kFatalControlNoTable, "zelvane.ctl", ENOMEM}, "cannot read zelvane.ctl: out of memory"},
      {{kFatalControlOpen, "P.CFG", ENOENT}, "cannot open P.CFG: No such file or directory"},
      {{kFatalControlOpen, "", ENOENT},
       "no ParToss configuration named (ParTossCFG in zelvane.ctl)"},
      {{kFatalControlRead, "zelvane.ctl", EIO}, "cannot read zelvane.ctl: Input/output error"},
  };
  Node node;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FailureText(node.files, c.failure), c.text);
  }
}

TEST(FailureText, TheScreenKeepsItsOwnTexts) {
  EXPECT_EQ(FatalMessage(kFatalBackupCreate, "C:\\A.CFG"),
            "Cannot backup file C:\\A.CFG! Forsing Secure mode... ");
  EXPECT_EQ(FatalMessage(kFatalTempWrite, "C:\\A.CFG"),
            "Error writing temporary file! Press any key to abort program.");
  EXPECT_EQ(FatalMessage(kFatalControlNoTable, "zelvane.ctl"), "Trying write to NIL pointer");
  EXPECT_EQ(FatalMessage(kFatalControlOpen, "zelvane.ctl"),
            "Cannot open CTL - disk error or not found");
  EXPECT_EQ(FatalMessage(kFatalControlRead, "zelvane.ctl"), "Error reading CTL");
  // The lock message has {reason} in its screen text, so the error passed as third argument shows;
  // the calls above leave it at 0.
  EXPECT_EQ(FatalMessage(kFatalLock, "C:\\A.CFG", EACCES),
            "Cannot lock C:\\A.CFG: Permission denied");
}

}  // namespace
}  // namespace zelvane
