// What only the Win32 side can show: the real registry and the system's
// run-time libraries.
#include <gtest/gtest.h>

#include "platform/dynamic_library.h"
#include "platform/system.h"

namespace tarvo::platform {
namespace {

TEST(Win32System, ReadsAMachineRegistryValue) {
  std::optional<std::vector<std::uint8_t>> value =
      ReadMachineRegistryValue("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", "CurrentVersion");
  ASSERT_TRUE(value.has_value());
  EXPECT_GE(value->size(), 4u);  // "6.1" or the like, with its terminator
  EXPECT_FALSE(ReadMachineRegistryValue("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion",
                                        "TarvoAbsentValue"));
}

TEST(Win32System, LoadsASystemLibraryThroughTheSearchPath) {
  std::unique_ptr<DynamicLibrary> kernel = DynamicLibrary::Load("kernel32.dll");
  ASSERT_NE(kernel, nullptr);
  EXPECT_NE(kernel->Symbol("GetTickCount"), nullptr);
  EXPECT_EQ(kernel->Symbol("TarvoNoSuchEntry"), nullptr);
}

}  // namespace
}  // namespace tarvo::platform
