/*
 * Checks the answers that the platform layer gives about its surroundings: message numbers, the
 * program's own path, the system version, the current directory and the computer name. The last
 * test asks for things that do not exist and expects an empty answer or a null pointer.
 */
#include "platform/system.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/driver_channel.h"
#include "platform/dynamic_library.h"
#include "platform/path.h"

namespace tarvo::platform {
namespace {

TEST(System, RegisteredWindowMessageIsOnePerNameWithoutRegardToCase) {
  std::uint32_t message = RegisterWindowMessage("TARVO_PLATFORM_TEST_MESSAGE");
  // Windows gives registered messages numbers from 0xC000 up, clear of the fixed and private ones.
  EXPECT_GE(message, 0xC000u);
  EXPECT_EQ(RegisterWindowMessage("tarvo_platform_test_message"), message);
  std::uint32_t other = RegisterWindowMessage("TARVO_PLATFORM_TEST_OTHER");
  EXPECT_GE(other, 0xC000u);
  EXPECT_NE(other, message);
}

TEST(System, OwnModulePathNamesTheTestProgram) {
  std::string path = OwnModulePath();
  // A find that may start only at position 0 is a prefix test, so an ending such as ".exe" is
  // allowed.
  EXPECT_EQ(FileNameOf(path).rfind("platform_tests", 0), 0u) << path;
  EXPECT_TRUE(std::filesystem::is_regular_file(NativePath(path))) << path;
}

TEST(System, ReportsWindowsNtAndTheProcessSurroundings) {
  SystemVersion version = GetSystemVersion();
  EXPECT_EQ(version.platform, SystemVersion::Platform::kWindowsNT);
  EXPECT_GE(version.major, 5u);
  // Compares the directories themselves, as the two spellings of the path may differ.
  EXPECT_TRUE(std::filesystem::equivalent(CurrentDirectory(), std::filesystem::current_path()));
  std::optional<std::string> computer = ComputerName();
  ASSERT_TRUE(computer.has_value());
  EXPECT_FALSE(computer->empty());
}

TEST(System, AbsentRegistryValueDeviceAndLibraryAreNothing) {
  EXPECT_FALSE(ReadMachineRegistryValue("SYSTEM\\TarvoPlatformTest\\Absent", "DMASizeBYTES"));
  EXPECT_FALSE(HasPresentDeviceWithDescription("Tarvo Platform Test Device"));
  EXPECT_EQ(DriverChannel::Open("\\\\.\\QELTR9", DriverOpen::kOverlapped), nullptr);
  EXPECT_EQ(DynamicLibrary::Load("tarvo_absent_library.dll"), nullptr);
}

}  // namespace
}  // namespace tarvo::platform
