// The per-image step of a gated series whose gate comes from the head's own
// delay generator: the controller is asked to set it, once per complete image
// but the last.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "device/camera_records.h"
#include "device/delay_generator_commands.h"
#include "device/device_owner.h"
#include "device/notify_new_image.h"

namespace tarvo {
namespace {

class RecordingOwner final : public DeviceOwner {
 public:
  std::vector<std::pair<double, double>> steps;

  void SetCardType1() override {}
  std::int32_t I2CSequencerFlag() const override { return 0; }
  std::int32_t MSTimings() const override { return 0; }
  std::uint32_t ImagesInDmaMemory() const override { return 1; }
  TarvoStatus I2CWrite(std::int32_t, std::int32_t, std::uint8_t) override { return ST_SUCCESS; }
  TarvoStatus RestartTransfer() override { return ST_SUCCESS; }
  TarvoStatus KeepAliveUsb() override { return ST_SUCCESS; }
  TarvoStatus StepInternalDelayGenerator(double delayPs, double widthPs) override {
    steps.emplace_back(delayPs, widthPs);
    return ST_SUCCESS;
  }
};

TEST(HeadGeneratorStep, EachCompleteImageButTheLastSetsTheHeadGenerator) {
  CameraRecords records;
  RecordingOwner owner;
  NotificationRecord& note = records.Notification;
  note.Owner = &owner;
  note.ControllerMode = 5;
  note.DelayGenType = kHeadGenerator;
  note.DelayGenBoard = 0;
  note.DelayGenAddress = 1;
  note.NumberImages = 3;
  note.GateStepping = 1;
  note.StepMode = 0;
  note.StepDelay = 1000.0;
  note.StepIncrement = 500.0;
  note.StepWidth = 2000.0;
  NotifyNewImage(records, 0, 1, 0);
  NotifyNewImage(records, 0, 1, 2);  // an accumulation of image 2: no step
  NotifyNewImage(records, 0, 2, 0);
  NotifyNewImage(records, 0, 3, 0);  // the last image
  EXPECT_EQ(owner.steps,
            (std::vector<std::pair<double, double>>{{1500.0, 2000.0}, {2000.0, 2000.0}}));
}

}  // namespace
}  // namespace tarvo
