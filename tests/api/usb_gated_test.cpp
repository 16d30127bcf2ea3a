// The intensified USB camera (usb-gated) from the client's side: its head's own
// delay generator is given each image's gate delay in a kinetic series, as the
// simulated head's registers received it, and GetDDGPulse finds the light pulse
// that the simulated head sees only through its gate. The pulse lies at
// pulse_start_ps after each trigger, as the simulator reports it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "api/usb_simulated_camera.h"
#include "tarvo.h"
#include "usb_sim_control.h"

namespace tarvo::test {
namespace {

constexpr std::uint32_t kDelayCode = 0x10, kEndCode = 0x11, kStartCode = 0x04;
constexpr std::int32_t kHeadGenerator = 3;

class UsbGated : public UsbSimulatedCameras {
 protected:
  void SetUp() override {
    Attach({"usb-gated"});
    Select(0);
    ASSERT_EQ(Initialize(ConfigDir(0).c_str()), ST_SUCCESS);
    // The head's own generator.
    ASSERT_EQ(SetDelayGenerator(0, 1, kHeadGenerator), ST_SUCCESS);
  }

  TarvoSimUsbGateState Gate() {
    TarvoSimUsbGateState state{};
    EXPECT_EQ(tarvo_sim_usb_gate_state(0, &state), 1);
    return state;
  }

  // The latches from `first` on, as (code, value).
  std::vector<TarvoSimUsbDdgLatch> LatchesFrom(std::uint64_t first) {
    std::vector<TarvoSimUsbDdgLatch> latches;
    TarvoSimUsbDdgLatch latch{};
    for (auto i = static_cast<std::uint32_t>(first); tarvo_sim_usb_ddg_latch(0, i, &latch) == 1;
         ++i) {
      latches.push_back(latch);
    }
    return latches;
  }
};

// t0 10 ns, delay 1 us, width 20 ns, a constant step of 12345 ps: the head's
// generator counts 25 ps steps, so t0 = 400, and image n (from 0) has
// D = trunc(0.04 x (1000000 + 12345 n)) and E = trunc(0.04 x (1020000 + 12345 n)).
TEST_F(UsbGated, AKineticSeriesGivesTheHeadsGeneratorEachImagesDelay) {
  ASSERT_EQ(SetAcquisitionMode(3), ST_SUCCESS);
  ASSERT_EQ(SetReadMode(0), ST_SUCCESS);
  ASSERT_EQ(SetNumberKinetics(4), ST_SUCCESS);
  ASSERT_EQ(SetDDGTimes(10.0, 1'000'000.0, 20'000.0), ST_SUCCESS);
  ASSERT_EQ(SetDDGGateStep(12'345.0), ST_SUCCESS);
  const std::uint64_t before = Gate().latches;
  ASSERT_EQ(StartAcquisition(), ST_SUCCESS);
  ASSERT_EQ(WaitUntilIdle(0), static_cast<std::int32_t>(ST_IDLE));

  // The set-up: the internal trigger (trigger mode 0), the three times, the
  // start; then after each image but the last the next image's gate.
  const std::vector<std::pair<std::uint32_t, std::uint64_t>> expected = {{3, 0},
                                                                         {0x12, 400},
                                                                         {kDelayCode, 40000},
                                                                         {kEndCode, 40800},
                                                                         {kStartCode, 0},
                                                                         {kDelayCode, 40493},
                                                                         {kEndCode, 41293},
                                                                         {kStartCode, 0},
                                                                         {kDelayCode, 40987},
                                                                         {kEndCode, 41787},
                                                                         {kStartCode, 0},
                                                                         {kDelayCode, 41481},
                                                                         {kEndCode, 42281},
                                                                         {kStartCode, 0}};
  const std::vector<TarvoSimUsbDdgLatch> latches = LatchesFrom(before);
  ASSERT_EQ(latches.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(latches[i].code, expected[i].first) << i;
    EXPECT_EQ(latches[i].value, expected[i].second) << i;
  }
  const TarvoSimUsbGateState gate = Gate();
  EXPECT_EQ(gate.delay, 41481u);
  EXPECT_EQ(gate.end, 42281u);
}

TEST_F(UsbGated, GetDDGPulseFindsThePulseThatOnlyTheGateLetsThrough) {
  const TarvoSimUsbGateState gate = Gate();
  const double pulse = static_cast<double>(gate.pulse_start_ps);
  const double pulseEnd = pulse + static_cast<double>(gate.pulse_length_ps);
  constexpr double kT0Ps = 64000.0;
  ASSERT_EQ(SetAcquisitionMode(3), ST_SUCCESS);
  ASSERT_EQ(SetReadMode(4), ST_SUCCESS);

  double delay = -1.0, width = -1.0;
  ASSERT_EQ(GetDDGPulse(4e6, 1e4, &delay, &width), ST_SUCCESS);
  EXPECT_EQ(width, 1e4);
  // The gate it reports, counted from the trigger, holds the whole pulse.
  EXPECT_LE(delay + kT0Ps, pulse);
  EXPECT_GE(delay + kT0Ps + width, pulseEnd);
  EXPECT_EQ(Gate().gate_registers[0], 0);  // the gain, sent back

  // A window that ends before the pulse shows nothing, even at gain 225.
  const std::uint32_t seen = Gate().exposures;
  EXPECT_EQ(GetDDGPulse(1e6, 1e3, &delay, &width), ST_ARG2_INVALID);
  EXPECT_EQ(width, 1e6);
  EXPECT_EQ(delay, 1e3);
  std::uint32_t highest = 0;
  TarvoSimUsbExposureGate exposure{};
  for (std::uint32_t i = seen; tarvo_sim_usb_exposure_gate(0, i, &exposure) == 1; ++i) {
    highest = std::max(highest, exposure.gain);
    EXPECT_LE(exposure.end * 25, 1'000'000u);
  }
  EXPECT_EQ(highest, 225u);
  EXPECT_EQ(Gate().gate_registers[0], 0);
}

}  // namespace
}  // namespace tarvo::test
