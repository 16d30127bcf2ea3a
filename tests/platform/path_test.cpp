/*
 * Checks how a path is cut into drive, directory, name and extension, and the two helpers that
 * give back its front or its end. Slash and backslash both count as separators, on every platform.
 */
#include "platform/path.h"

#include <gtest/gtest.h>

namespace tarvo::platform {
namespace {

struct SplitCase {
  const char* path;
  PathParts parts;
};

// The extension starts at the last dot after the last separator: "archive.tar.gz" splits before
// ".gz", the dot in "cfg.old" is ignored, and ".hidden" is all extension.
TEST(Path, SplitsLikeTheRunTimeSplitpath) {
  const SplitCase cases[] = {
      {"C:\\cfg", {"C:", "\\", "cfg", ""}},
      {"C:\\cfg\\", {"C:", "\\cfg\\", "", ""}},
      {"C:\\cfg\\my.ini", {"C:", "\\cfg\\", "my", ".ini"}},
      {"C:\\cfg.old\\head", {"C:", "\\cfg.old\\", "head", ""}},
      {"master.TXT", {"", "", "master", ".TXT"}},
      {"/tmp/x/detector.ini", {"", "/tmp/x/", "detector", ".ini"}},
      {"C:/mixed\\seps/file", {"C:", "/mixed\\seps/", "file", ""}},
      {"D:archive.tar.gz", {"D:", "", "archive.tar", ".gz"}},
      {".hidden", {"", "", "", ".hidden"}},
      {"", {"", "", "", ""}},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.path);
    PathParts parts = SplitPath(c.path);
    EXPECT_EQ(parts.drive, c.parts.drive);
    EXPECT_EQ(parts.directory, c.parts.directory);
    EXPECT_EQ(parts.name, c.parts.name);
    EXPECT_EQ(parts.extension, c.parts.extension);
  }
}

TEST(Path, JoinsTheSplitPartsBackForDirectoryAndFileName) {
  // The directory keeps its closing separator, so a file name can be appended directly.
  EXPECT_EQ(DriveAndDirectory("C:\\cfg.old\\head\\detector.ini"), "C:\\cfg.old\\head\\");
  EXPECT_EQ(DriveAndDirectory("detector.ini"), "");
  EXPECT_EQ(FileNameOf("/opt/cfg\\Master.TXT"), "Master.TXT");
  EXPECT_EQ(FileNameOf("C:\\cfg\\"), "");
}

}  // namespace
}  // namespace tarvo::platform
