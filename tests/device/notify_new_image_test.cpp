// The per-image dispatcher: progress counters, recorded codes and the gate
// delay of a gated acquisition.
#include <gtest/gtest.h>

#include "device/camera_records.h"
#include "device/gate_stepping.h"
#include "device/notify_new_image.h"
#include "tarvo.h"

namespace tarvo::test {
namespace {

// Calls NotifyNewImage and StepGateDelay directly on plain records, with no thread or device. A
// call with code 0 reports progress and moves the counters; an error or temperature code goes to
// its own field and leaves them alone. Calls within a test build on each other, so the later
// expectations depend on the order. The stepping tests then check the arithmetic on its own, first
// for plain gating, then for each step mode.
TEST(NotifyNewImageTest, ProgressMovesTheCountersAndCodesAreRecordedWithoutTouchingThem) {
  CameraRecords records;
  NotifyNewImage(records, 0, 4, 2);
  EXPECT_EQ(records.Notification.ImagesDone, 4u);
  EXPECT_EQ(records.Notification.AccumulationsDone, 2u);

  NotifyNewImage(records, ST_DRIVER_ERROR_22, 0, 0);
  EXPECT_EQ(records.RecordedAcquisitionError, ST_DRIVER_ERROR_22);
  EXPECT_EQ(records.Notification.LastCode, static_cast<std::int32_t>(ST_DRIVER_ERROR_22));
  NotifyNewImage(records, ST_TEMP_NOT_REACHED, 0, 0);
  EXPECT_EQ(records.RecordedTemperatureStatus, ST_TEMP_NOT_REACHED);
  NotifyNewImage(records, ST_SUCCESS, 0, 0);  // neither kind: recorded nowhere
  EXPECT_EQ(records.RecordedAcquisitionError, ST_DRIVER_ERROR_22);
  EXPECT_EQ(records.RecordedTemperatureStatus, ST_TEMP_NOT_REACHED);
  EXPECT_EQ(records.Notification.ImagesDone, 4u);
  EXPECT_EQ(records.Notification.AccumulationsDone, 2u);
}

// Plain gating: 100 ns, 5 ns a step, 20 ns wide.
TEST(NotifyNewImageTest, AGatedAcquisitionStepsTheGateAfterEachCompleteImageButTheLast) {
  CameraRecords records;
  NotificationRecord& note = records.Notification;
  // With three images the gate moves twice, 100 to 105 to 110; after the third no image is left to
  // use a new delay.
  note.NumberImages = 3;
  note.GateDelay = 100;
  note.GateDelayStep = 5;
  note.GateWidth = 20;
  NotifyNewImage(records, 0, 1, 0);
  EXPECT_EQ(note.GateDelay, 100) << "only controller mode 5 is gated";

  note.ControllerMode = 5;
  // The same call as before; only the controller mode has changed, and now the gate moves.
  NotifyNewImage(records, 0, 1, 0);
  EXPECT_EQ(note.GateDelay, 105);
  NotifyNewImage(records, 0, 1, 1);  // an accumulation of image 2
  // A status code with zero counts is no finished image and must not move the gate either.
  NotifyNewImage(records, ST_TEMP_OFF, 0, 0);
  EXPECT_EQ(note.GateDelay, 105);
  NotifyNewImage(records, 0, 2, 0);
  EXPECT_EQ(note.GateDelay, 110);
  NotifyNewImage(records, 0, 3, 0);
  EXPECT_EQ(note.GateDelay, 110);
}

TEST(GateSteppingTest, PlainGatingGivesTheDelayAndWidthInPicoseconds) {
  NotificationRecord note;
  note.GateDelay = 100;
  note.GateDelayStep = 5;
  note.GateWidth = 20;
  const GateDelayUpdate update = StepGateDelay(note, 1);
  // Delay and width are scaled from ns to ps: (100 + 5) x 1000 = 105000 and 20 x 1000 = 20000. The
  // step comes back unscaled, and 0 means there is nothing to send.
  EXPECT_EQ(update.stepPs, 5);
  EXPECT_EQ(update.delayPs, 105000);
  EXPECT_EQ(update.widthPs, 20000);

  note.GateDelayStep = 0;
  EXPECT_EQ(StepGateDelay(note, 2).stepPs, 0);  // nothing to send
}

struct SteppedCase {
  std::int32_t mode;
  std::uint32_t imagesDone;
  std::array<float, 6> c;
  std::int64_t step;
};

class SteppedGatingTest : public ::testing::TestWithParam<SteppedCase> {};

// Steps by hand: 2 e^(2 x 0.5) = 5.44; 10 ln(5 x 2) = 23.03; 4 x 3 + 1 = 13.
TEST_P(SteppedGatingTest, TheStepModeComputesATruncatedStep) {
  NotificationRecord note;
  note.GateStepping = 1;
  note.StepMode = GetParam().mode;
  // The fractions tell truncation from rounding: 250.7 must give 250 and 800.9 must give 800, not
  // 801.
  note.StepIncrement = 250.7;
  note.StepDelay = 1500.0;
  note.StepWidth = 800.9;
  for (int i = 0; i < 6; ++i) note.StepCoefficients[i] = GetParam().c[i];
  const GateDelayUpdate update = StepGateDelay(note, GetParam().imagesDone);
  EXPECT_EQ(update.stepPs, GetParam().step);
  // Stepped values are in ps already, so the step is added to 1500 without scaling.
  EXPECT_EQ(update.delayPs, 1500 + GetParam().step);
  EXPECT_EQ(update.widthPs, 800);
}

// Mode 0 takes the increment and ignores the coefficients. In the other rows, coefficients that
// play no part stay at 1. Logarithm of 0 and e^1000 are not finite and give a step of 0, as does
// the unknown mode 4; the delay then stays at 1500.
INSTANTIATE_TEST_SUITE_P(
    Modes, SteppedGatingTest,
    ::testing::Values(SteppedCase{0, 1, {1, 1, 1, 1, 1, 1}, 250},
                      SteppedCase{1, 2, {2, 0.5f, 1, 1, 1, 1}, 5},
                      SteppedCase{2, 5, {1, 1, 10, 2, 1, 1}, 23},
                      SteppedCase{3, 4, {1, 1, 1, 1, 1, 3}, 13},
                      SteppedCase{2, 5, {1, 1, 10, 0, 1, 1}, 0},    // ln 0: no step
                      SteppedCase{1, 1, {1, 1000, 1, 1, 1, 1}, 0},  // beyond any count
                      SteppedCase{4, 1, {1, 1, 1, 1, 1, 1}, 0}));

}  // namespace
}  // namespace tarvo::test
