// The USB library binding and the count of USB cameras.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <set>
#include <string>

#include "device/usb_camera_manager.h"
#include "device/usb_library.h"
#include "usb_fake_library.h"

namespace tarvo::test {
namespace {

class UsbLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override { FakeMobRig::Get().Reset(); }
  FakeMobRig& rig_ = FakeMobRig::Get();
};

TEST(UsbLibraryPath, PutsExactlyOneBackslashBeforeTheLibraryName) {
  const struct {
    const char* folder;
    const char* path;
  } cases[] = {
      {"C:\\Program Files\\Tarvo\\", "C:\\Program Files\\Tarvo\\mobrig.dll"},
      {"C:\\Program Files\\Tarvo", "C:\\Program Files\\Tarvo\\mobrig.dll"},
      {"/opt/tarvo/", "/opt/tarvo\\mobrig.dll"},
  };
  for (const auto& c : cases) EXPECT_EQ(UsbLibraryPath(c.folder), c.path) << c.folder;
}

// The names are the library's exports, one for each entry, in its order.
TEST(UsbLibraryBinding, LooksUpEveryEntryByItsExportedName) {
  std::vector<std::string> asked;
  MobRigEntries entries;
  const MobRigEntries fake = FakeMobRig::Get().Entries();
  ASSERT_TRUE(ResolveMobRigEntries(
      [&](const char* name) -> void* {
        asked.emplace_back(name);
        return reinterpret_cast<void*>(fake.Initialise);
      },
      entries));
  ASSERT_EQ(asked.size(), 22u);
  EXPECT_EQ(asked.front(), "_mobRigInitialise");
  EXPECT_EQ(asked[4], "_mobRigVendorRequest");
  EXPECT_EQ(asked[14], "_mobRigOpenUSBDevice");
  EXPECT_EQ(asked.back(), "_mobRigZPTVendorRequest");
  EXPECT_EQ(std::set<std::string>(asked.begin(), asked.end()).size(), 22u);
}

// A library lacking `missing` (none: a whole one), as its symbols would look.
std::function<void*(const char*)> LibraryWithout(const MobRigEntries& entries,
                                                 const std::string& missing) {
  std::array<void*, kMobRigEntryCount> words{};
  static_assert(sizeof(MobRigEntries) == sizeof(words));
  std::memcpy(words.data(), &entries, sizeof words);
  return [words, missing](const char* name) -> void* {
    if (name == missing) return nullptr;
    const auto at = std::find_if(kMobRigEntryNames.begin(), kMobRigEntryNames.end(),
                                 [&](const char* entry) { return std::string(entry) == name; });
    return at == kMobRigEntryNames.end() ? nullptr : words[at - kMobRigEntryNames.begin()];
  };
}

TEST_F(UsbLibraryTest, ALibraryLackingAnyOneEntryIsNotUsedAtAll) {
  rig_.devices = {FakeUsbDevice{4}};
  for (const char* missing : kMobRigEntryNames) {
    MobRigEntries entries;
    EXPECT_FALSE(ResolveMobRigEntries(LibraryWithout(rig_.Entries(), missing), entries)) << missing;
    {
      CypressWindows binding(entries);
      EXPECT_FALSE(binding.IsLoaded()) << missing;
      EXPECT_EQ(TUSBCameraManager().GetNumberUSBCameras(binding), 0) << missing;
    }
    EXPECT_EQ(rig_.Initialised(), 0) << missing;
    EXPECT_EQ(rig_.Finalised(), 0) << missing;
  }
  MobRigEntries entries;
  ASSERT_TRUE(ResolveMobRigEntries(LibraryWithout(rig_.Entries(), ""), entries));
  CypressWindows binding(entries);
  EXPECT_TRUE(binding.IsLoaded());
  EXPECT_EQ(TUSBCameraManager().GetNumberUSBCameras(binding), 1);
}

TEST_F(UsbLibraryTest, IsInitialisedOnceWhenBoundAndFinalisedWhenItGoes) {
  {
    CypressWindows binding(rig_.Entries());
    EXPECT_TRUE(binding.IsLoaded());
    EXPECT_EQ(rig_.Initialised(), 1);
    EXPECT_EQ(rig_.Finalised(), 0);
  }
  EXPECT_EQ(rig_.Finalised(), 1);
}

TEST_F(UsbLibraryTest, CountsTheDevicesWhoseProductIdIsACamerasAndClosesWhatItOpened) {
  for (std::int32_t id : {2, 3, 4, 0x8613, 11, 10, 1}) rig_.devices.push_back({id});
  CypressWindows binding(rig_.Entries());
  EXPECT_EQ(TUSBCameraManager().GetNumberUSBCameras(binding), 4);
  EXPECT_EQ(rig_.Opens(), 7);
  EXPECT_TRUE(rig_.OpenHandles().empty());
}

// A camera in use keeps its handle: it is asked through it, not opened again.
TEST_F(UsbLibraryTest, CountingLeavesACameraInUseAsItIs) {
  rig_.devices = {FakeUsbDevice{6}, FakeUsbDevice{4}};
  CypressWindows binding(rig_.Entries());
  std::int32_t inUse = -1;
  binding.Entries().OpenUSBDevice(0, &inUse);
  binding.MarkInUse(0, inUse);
  EXPECT_EQ(TUSBCameraManager().GetNumberUSBCameras(binding), 2);
  EXPECT_EQ(rig_.Opens(), 2);
  EXPECT_EQ(rig_.OpenHandles(), std::vector<std::int32_t>{inUse});
}

TEST(UsbCameraManager, CountsNoCameraWithoutTheLibrary) {
  CypressWindows missing{MobRigEntries{}};
  EXPECT_FALSE(missing.IsLoaded());
  EXPECT_EQ(TUSBCameraManager().GetNumberUSBCameras(missing), 0);
}

}  // namespace
}  // namespace tarvo::test
