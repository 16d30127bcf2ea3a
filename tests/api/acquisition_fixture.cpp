#include "api/acquisition_fixture.h"

namespace tarvo::test {

void AcquiringCamera::SetUp() {
  SimulatedCamera::SetUp();
  Attach("pci-classic");
  ASSERT_EQ(tarvo_sim_set_scene(0, TARVO_SIM_SCENE_RAMP), 1);
  ASSERT_EQ(tarvo_sim_set_time_scale(kDefaultTimeScale), 1);
  SelectCameraZero();
  ASSERT_EQ(Initialize(ConfigDir().c_str()), ST_SUCCESS);
}

void AcquiringCamera::TearDown() {
  SimulatedCamera::TearDown();
  tarvo_sim_set_time_scale(kDefaultTimeScale);
}

std::int32_t AcquiringCamera::AcquireAndWait(std::chrono::seconds limit) {
  EXPECT_EQ(StartAcquisition(), ST_SUCCESS);
  const std::int32_t status = WaitWhileAcquiring(limit);
  if (status == static_cast<std::int32_t>(ST_ACQUIRING))
    ADD_FAILURE() << "the acquisition did not end";
  return status;
}

void UseImage(const RampArea& area) {
  ASSERT_EQ(SetReadMode(4), ST_SUCCESS);
  ASSERT_EQ(SetImage(area.hbin, area.vbin, area.left, area.right, area.bottom, area.top),
            ST_SUCCESS);
}

WaitWatchdog::WaitWatchdog(std::chrono::seconds limit)
    : thread_([this, limit] {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!stop_.load()) {
          std::this_thread::sleep_for(std::chrono::milliseconds(100));
          if (std::chrono::steady_clock::now() > deadline) {
            fired_.store(true);
            CancelWait();
          }
        }
      }) {}

WaitWatchdog::~WaitWatchdog() {
  stop_.store(true);
  thread_.join();
}

}  // namespace tarvo::test
