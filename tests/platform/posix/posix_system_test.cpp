// What only the POSIX stand-in does: its message box, its names for run-time
// libraries, its paths, and INI writes that keep the bytes of every other line.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/dynamic_library.h"
#include "platform/ini_file.h"
#include "platform/path.h"
#include "platform/system.h"

namespace tarvo::platform {
namespace {

TEST(PosixStandIn, MessageBoxIsALineOnStderrAnsweredNo) {
  ::testing::internal::CaptureStderr();
  MessageBoxAnswer yesNo =
      ShowMessageBox("Set the address to 16?", "Quillbay", MessageBoxButtons::kYesNo);
  MessageBoxAnswer ok = ShowMessageBox("Please install new USB driver for this software",
                                       "USB Status", MessageBoxButtons::kOk);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Quillbay: Set the address to 16?\n"
            "USB Status: Please install new USB driver for this software\n");
  EXPECT_EQ(yesNo, MessageBoxAnswer::kNo);
  EXPECT_EQ(ok, MessageBoxAnswer::kOk);
}

TEST(PosixStandIn, WindowsLibraryNameIsLookedForAsASharedObject) {
  // zlib's development link "libz.so" is on every machine that builds us.
  std::unique_ptr<DynamicLibrary> zlib = DynamicLibrary::Load("z.DLL");
  ASSERT_NE(zlib, nullptr);
  EXPECT_NE(zlib->Symbol("inflate"), nullptr);
  EXPECT_EQ(zlib->Symbol("tarvo_no_such_symbol"), nullptr);
}

TEST(PosixStandIn, BackslashesBecomeSlashes) {
  EXPECT_EQ(NativePath("C:\\cfg\\head/detector.ini"), "C:/cfg/head/detector.ini");
}

TEST(PosixStandIn, IniWriteKeepsBlankLinesSpacingAndLineBreaks) {
  // Test programs of several builds may run at once: each takes a file of its own.
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("tarvo_platform_write_" + std::to_string(stamp) + ".ini");
  {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << "; c\n\n[A]\nx = 1\n\n[B]\n  y = 2  ";
  }
  ASSERT_TRUE(WriteIniString("A", "z", "3", path.string()));
  ASSERT_TRUE(WriteIniString("b", "Y", "5", path.string()));
  std::ifstream file(path, std::ios::binary);
  std::string written((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_EQ(written, "; c\n\n[A]\nx = 1\nz=3\n\n[B]\ny=5");
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace tarvo::platform
