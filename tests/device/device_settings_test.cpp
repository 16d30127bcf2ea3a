// What every device keeps for its threads: the spool format each spool method
// implies, and the gate and cooler settings.
#include <gtest/gtest.h>

#include <array>

#include "device/camera_records.h"
#include "device/device_owner.h"
#include "device/device_pci.h"

namespace tarvo::test {
namespace {

// Checks settings calls of DevicePCI by the values they leave in the shared CameraRecords, with no
// card opened. IdleOwner gives the device the owner its constructor asks for and answers with
// constants. Each test builds the records first, then the device that works on them, since
// constructing a device already resets part of the records.
class IdleOwner final : public DeviceOwner {
 public:
  void SetCardType1() override {}
  std::int32_t I2CSequencerFlag() const override { return 0; }
  std::int32_t MSTimings() const override { return 0; }
  std::uint32_t ImagesInDmaMemory() const override { return 1; }
  TarvoStatus I2CWrite(std::int32_t, std::int32_t, std::uint8_t) override { return ST_SUCCESS; }
  TarvoStatus RestartTransfer() override { return ST_SUCCESS; }
  TarvoStatus KeepAliveUsb() override { return ST_SUCCESS; }
};

struct SpoolCase {
  std::int32_t method;
  std::int32_t accumulations;
  std::int32_t formatBefore;
  std::int32_t expected;  // 0 16-bit words, 1 32-bit integers
};

class SpoolFormatTest : public ::testing::TestWithParam<SpoolCase> {};

TEST_P(SpoolFormatTest, TheSpoolMethodChoosesTheFileFormat) {
  CameraRecords records;
  IdleOwner owner;
  DevicePCI device(records, owner, 0, 0);  // never opened: spooling needs no card
  // Set after the device is built, because a new device resets settings in Notification.
  records.Notification.Accumulations = GetParam().accumulations;
  records.Spool.SpoolFormat = GetParam().formatBefore;
  // Leftovers of an earlier run; the zeros expected below show that SetSpool clears them.
  records.Spool.SpoolFailed = 1;
  records.Spool.ImagesSpooled = 5;

  EXPECT_EQ(device.SetSpool(1, GetParam().method, 100, {}, "C:\\run\\img", 10, 3), ST_SUCCESS);
  EXPECT_EQ(records.Spool.SpoolFormat, GetParam().expected);
  EXPECT_EQ(records.Spool.Stem, "C:\\run\\img");
  EXPECT_EQ(records.Spool.SpoolActive, 1);
  EXPECT_EQ(records.Spool.SpoolFailed, 0);
  EXPECT_EQ(records.Spool.ImagesSpooled, 0u);
}

// Method 0 gives 32-bit even for one accumulation, method 2 gives 16-bit even for five, and method
// 1 depends on the count: 1 gives 16-bit, 2 gives 32-bit. In these four rows the format before
// differs from the expected one, so a call that left it alone would fail.
INSTANTIATE_TEST_SUITE_P(Methods, SpoolFormatTest,
                         ::testing::Values(SpoolCase{0, 1, 0, 1}, SpoolCase{1, 1, 1, 0},
                                           SpoolCase{1, 2, 0, 1}, SpoolCase{2, 5, 1, 0},
                                           SpoolCase{3, 1, 2, 2}));  // unknown: unchanged

TEST(DeviceSettingsTest, ANewDeviceResetsTheGateSettingsAndGatingChoosesItsKind) {
  CameraRecords records;
  IdleOwner owner;
  records.Notification.DelayGenBoard = 3;  // left by an earlier device
  records.Notification.StepCoefficients[5] = 7.0f;
  DevicePCI device(records, owner, 0, 0);
  // A reference, not a copy, so the checks below see what each later call changes.
  const NotificationRecord& note = records.Notification;
  EXPECT_EQ(note.DelayGenBoard, -1);
  EXPECT_EQ(note.StepCoefficients[5], 1.0f);

  device.SetGateStepping(1500.0, 250.0, 800.0, 1, 0);
  EXPECT_EQ(note.GateStepping, 1);
  EXPECT_EQ(note.StepIncrement, 250.0);
  EXPECT_EQ(note.InternalGateFlag, 1);
  // Plain timing switches stepping off again: of the two calls, the later one decides the kind of
  // gating.
  device.SetGateTiming(100, 5, 20);
  EXPECT_EQ(note.GateStepping, 0);
  EXPECT_EQ(note.GateDelayStep, 5);

  // The first argument decides: -999 leaves the cooler set point off and -60 turns it on, with the
  // second argument the same in both calls.
  device.SetCoolerSetPoint(-999, -20);
  EXPECT_FALSE(records.CoolerSetPoint.On);
  device.SetCoolerSetPoint(-60, -20);
  EXPECT_TRUE(records.CoolerSetPoint.On);
}

}  // namespace
}  // namespace tarvo::test
