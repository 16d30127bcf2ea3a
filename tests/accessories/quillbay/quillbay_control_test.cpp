// The Quillbay control's own logic against a recording bus: how moves are
// programmed, the conversions, the status registers and the bounds of its
// waits. The drives against a simulated spectrograph are in
// quillbay_control_sim_test.cpp.
#include <gtest/gtest.h>

#include <filesystem>

#include "accessories/quillbay/quillbay.h"
#include "accessories/quillbay/quillbay_control_fake_bus.h"
#include "accessories/quillbay/quillbay_ramp.h"
#include "support/fake_clock.h"

namespace tarvo::accessories {
namespace {

using quillbay::PlanRamp;
using quillbay::RampPlan;
using test::RecordingBus;
using Writes = std::vector<std::pair<std::uint8_t, std::uint8_t>>;

constexpr std::uint8_t kController = 0x10;
constexpr std::uint8_t kStatus = 0x11;

// The parameter writes of one move: four three-byte values from `base`.
Writes Parameters(std::uint8_t base, std::uint32_t start, std::uint32_t change,
                  std::uint32_t rampMinusOne, std::uint32_t constant) {
  Writes writes;
  const std::uint32_t values[] = {start, change, rampMinusOne, constant};
  for (int v = 0; v < 4; ++v) {
    for (int i = 0; i < 3; ++i) {
      writes.emplace_back(static_cast<std::uint8_t>(base + 3 * v + i),
                          static_cast<std::uint8_t>(values[v] >> (8 * i)));
    }
  }
  return writes;
}

Writes Commands(std::initializer_list<std::uint8_t> codes) {
  Writes writes;
  for (const std::uint8_t code : codes) writes.emplace_back(code, 0);
  return writes;
}

Writes Joined(std::initializer_list<Writes> parts) {
  Writes all;
  for (const Writes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST(QuillbayRamp, PlansTheMovesOfTheWorkedExamples) {
  struct Case {
    std::int32_t units, shortest, start, change;
    RampPlan expected;
  };
  const Case cases[] = {
      // A full turn: the delay falls from 80000 to 6000 in 74 steps.
      {480000, 5000, 80000, 1000, {0, 80000, 1000, 75, 480000 - 151}},
      // 80500 - 5000 is no whole number of changes: the start is raised to
      // 81000, the ramp still counted from 80500.
      {480000, 5000, 80500, 1000, {0, 81000, 1000, 76, 480000 - 153}},
      // Ten steps: each ramp at most (10 - 1) / 2.
      {10, 5000, 80000, 1000, {0, 80000, 1000, 4, 1}},
      // No room between the delays: constant speed at shortest + 3.
      {100, 100000, 100000, 1000, {0, 100003, 3, 1, 97}},
      {100, 400000, 30000, 1000, {0, 400003, 3, 1, 97}},
      // A change below 3 counts as 3: 1012, 1009, 1006, 1003.
      {50, 1000, 1012, 1, {0, 1012, 3, 4, 41}},
      // One and two units have move types of their own and no ramp.
      {1, 5000, 80000, 1000, {1, 80000, 1000, 1, 1}},
      {2, 5000, 80000, 1000, {2, 80000, 1000, 1, 1}},
  };
  for (const Case& c : cases) {
    const RampPlan plan = PlanRamp(c.units, c.shortest, c.start, c.change);
    SCOPED_TRACE(testing::Message() << c.units << " units " << c.shortest << "/" << c.start);
    EXPECT_EQ(plan.MoveTypeOffset, c.expected.MoveTypeOffset);
    EXPECT_EQ(plan.StartDelay, c.expected.StartDelay);
    EXPECT_EQ(plan.DelayChange, c.expected.DelayChange);
    EXPECT_EQ(plan.Ramp, c.expected.Ramp);
    EXPECT_EQ(plan.ConstantSteps, c.expected.ConstantSteps);
  }
}

class QuillbayMotion : public ::testing::Test {
 protected:
  test::ScopedFakeClock clock;
  RecordingBus bus;
  EEQuilData record{&bus, 0};
  std::int32_t ramp = 0;
  std::int32_t constant = 0;
};

TEST_F(QuillbayMotion, ProgramsARampedMoveOfTheSecondGroup) {
  EXPECT_EQ(record.MoveMotor(16, 480000, 5000, 80000, 1000, false, false, 1, ramp, constant, 0),
            static_cast<std::int32_t>(ST_SUCCESS));
  EXPECT_EQ(ramp, 75);
  EXPECT_EQ(constant, 479849);
  // First command, step mode (a slit in single steps), ramped move type, the
  // parameters from 0x15, start; no direction command when moving backwards.
  EXPECT_EQ(bus.WritesTo(16), Joined({Commands({0x25, 0x21, 0x3B}),
                                      Parameters(0x15, 80000, 997, 74, 479849), Commands({0x23})}));
  // Before it, the second group's busy bits were polled until idle.
  const std::vector<std::uint8_t> busySelect = {0xC3};
  EXPECT_EQ(bus.BurstsTo(kStatus).front(), busySelect);
}

TEST_F(QuillbayMotion, SplitsAnOddDoubleStepMoveIntoASingleUnitAndDoubleUnits) {
  const Writes unit =
      Joined({Commands({0x11, 0x0E, 0x39}), Parameters(0x01, 80000, 997, 0, 1), Commands({0x0F})});
  // One step: a single unit without the double-step mode.
  record.MoveMotor(16, 1, 5000, 80000, 1000, true, true, 0, ramp, constant, 0);
  EXPECT_EQ(bus.WritesTo(16), unit);
  // Three: the unit, then two steps as one double unit (step mode for the drive).
  bus.log.clear();
  record.MoveMotor(16, 3, 5000, 80000, 1000, true, true, 0, ramp, constant, 0);
  EXPECT_EQ(bus.WritesTo(16), Joined({unit, Commands({0x11, 0x0E, 0x0D, 0x39}),
                                      Parameters(0x01, 80000, 997, 0, 1), Commands({0x0F})}));
  // Four: two double units, the two-unit move type.
  bus.log.clear();
  record.MoveMotor(16, 4, 5000, 80000, 1000, true, false, 0, ramp, constant, 0);
  EXPECT_EQ(bus.WritesTo(16), Joined({Commands({0x11, 0x0D, 0x3A}),
                                      Parameters(0x01, 80000, 997, 0, 1), Commands({0x0F})}));
}

TEST_F(QuillbayMotion, SelectsTheDrivesHomingModeDuringItsMove) {
  record.MoveMotor(16, 10, 5000, 80000, 1000, false, false, 0, ramp, constant, 2);
  EXPECT_EQ(
      bus.WritesTo(kController),
      Joined({Commands({0x11, 0x44, 0x38}), Parameters(0x01, 80000, 997, 3, 1), Commands({0x0F})}));
}

TEST_F(QuillbayMotion, AMoveThatCannotStartAnswersAFailure) {
  EXPECT_EQ(record.MoveMotor(16, 0, 5000, 80000, 1000, false, false, 0, ramp, constant, 0), 0);
  EXPECT_EQ(record.MoveMotor(16, 5, 5000, 80000, 1000, false, false, 5, ramp, constant, 0), 0);
  EXPECT_TRUE(bus.log.empty());
  // A first unit that is not taken ends the move there.
  bus.silent = {16};
  EXPECT_EQ(record.MoveMotor(16, 3, 5000, 80000, 1000, true, true, 0, ramp, constant, 0),
            static_cast<std::int32_t>(ST_I2C_NO_ACK));
  // First command, direction, one-unit type, twelve parameter bytes, start.
  EXPECT_EQ(bus.WritesTo(16).size(), 16u);
  EXPECT_EQ(bus.WritesTo(16).back().first, 0x0F);
}

TEST_F(QuillbayMotion, BusyBitsFollowTheBusInUse) {
  std::uint8_t busy = 0x1C;
  bus.read = [&](std::uint8_t address, std::uint8_t reg) -> std::optional<std::uint8_t> {
    if (address == kStatus && (reg == 0xC3 || reg == 0xC4)) return busy;
    return 0;
  };
  EXPECT_EQ(record.IsBusy(1), 1);  // second group
  EXPECT_EQ(record.IsBusy(0), 0);  // first group
  busy = 0x02;
  EXPECT_EQ(record.IsBusy(2), 1);
  // Handing the record the adapter tells the status device through the bus in
  // use; the busy bits are then read from 0xC4, and the way back is told too.
  RecordingBus adapter;
  record.SetI2CInterface(&adapter, 1);
  EXPECT_EQ(bus.BurstsTo(kStatus).back(), (std::vector<std::uint8_t>{0x00, 0xC4}));
  adapter.read = bus.read;
  EXPECT_EQ(record.IsBusy(0), 1);
  EXPECT_EQ(adapter.BurstsTo(kStatus).back(), std::vector<std::uint8_t>{0xC4});
  record.SetI2CInterface(&bus, 0);
  EXPECT_EQ(adapter.BurstsTo(kStatus).back(), (std::vector<std::uint8_t>{0x00, 0xC7}));
  // A status read that fails is -1, which every wait takes as busy.
  bus.silent = {kStatus};
  EXPECT_EQ(record.IsBusy(0), -1);
}

// The record of a spectrograph with a 1200 lines/mm grating whose sine is
// wavelength / 2000, as the factory calibrates it.
void Calibrate(EEQuilData& record) {
  record.Poly = {0.0f, 0.0f, 0.0f, 1.0f / 2000.0f, 0.0f};
  record.GratLines[0] = {1200.0f, 600.0f, 0.0f};
  record.GratStart[0] = {1, 160000, 320000};
  record.DetOffset = 192;
  record.PolySlit = {0, 10, 4000, 2010};
  record.PolyOutputSlit = {-80, 10, 800, 2200};
  record.DeriveSlitCoefficients();
}

TEST(QuillbayConversions, WavelengthToStepsByHand) {
  EEQuilData record(nullptr, 0);
  Calibrate(record);
  // 500 nm on 1200 lines/mm: sine 0.25, 14.4775 degrees, 19303.35 steps, plus
  // the start 1 and the detector offset 192.
  EXPECT_EQ(record.WavelengthToSteps(500.0f, 1), 19496);
  // On 600 lines/mm: sine 0.125, 7.1808 degrees, 9574.34 steps from 160000.
  EXPECT_EQ(record.WavelengthToSteps(500.0f, 2), 169766);
  // The worm's error at 19303.35 steps: 10 sin(2 pi 19303.35 / 2000 + 0.812).
  record.SinAmplitude = 10.0f;
  EXPECT_EQ(record.WavelengthToSteps(500.0f, 1), 19487);
  record.SinAmplitude = 0.0f;
  // The steps of 500 nm hold from 499.9785 to 500.0038 nm; searched 0.01 nm at a
  // time, the ends are 499.96 and 500.02.
  EXPECT_NEAR(record.CentreWavelength(500.0f, 1), 499.99f, 1e-3f);
  EXPECT_EQ(record.CentreWavelength(0.0f, 1), 0.0f);
  // Past a sine of 1 there is no angle, on either side.
  EXPECT_TRUE(record.HasGratingAngle(1999.0f, 1));
  EXPECT_FALSE(record.HasGratingAngle(2001.0f, 1));
  record.Poly[4] = -1.5f;
  EXPECT_FALSE(record.HasGratingAngle(500.0f, 1));
  EXPECT_FALSE(record.HasGratingAngle(500.0f, 4));
}

TEST(QuillbayConversions, CentringGivesUpOnAFlatCalibration) {
  EEQuilData record(nullptr, 0);  // the built-in polynomial is all zeros
  EXPECT_EQ(record.CentreWavelength(500.0f, 1), 500.0f);
}

TEST(QuillbayConversions, SlitWidthsAndStepsByHand) {
  EEQuilData record(nullptr, 0);
  Calibrate(record);
  // Input slit: steps = 2 w - 20. Output slit: through (-80, 10) and (800, 2200),
  // b = 880 / 2190, c = -184000 / 2190.
  EXPECT_EQ(record.SlitWidthToSteps(0, 500.0f), 980);
  EXPECT_NEAR(record.SlitStepsToWidth(0, 980), 500.0f, 1e-4f);
  EXPECT_EQ(record.SlitWidthToSteps(1, 500.0f), 117);
  EXPECT_NEAR(record.SlitStepsToWidth(1, 117), 500.26f, 1e-2f);
  EXPECT_EQ(record.SlitWidthToSteps(1, 10.0f), -80);
  // A quadratic calibration takes its positive root: 0.001 w^2 + 0.5 w - 80 = 100
  // at w = (-0.5 + sqrt(0.97)) / 0.002.
  record.SlitCoef = {0.001f, 0.5f, -80.0f};
  EXPECT_NEAR(record.SlitStepsToWidth(0, 100), 242.44f, 1e-2f);
  // Two points of equal width calibrate nothing.
  EXPECT_TRUE(record.SlitCalibrated(0));
  record.PolySlit = {0, 10, 4000, 10};
  EXPECT_FALSE(record.SlitCalibrated(0));
  EXPECT_FALSE(record.SlitCalibrated(2));
}

class QuillbayOnFakeBus : public ::testing::Test {
 protected:
  test::ScopedFakeClock clock;
  RecordingBus bus;
  Quillbay quillbay{&bus, 0};
};

TEST_F(QuillbayOnFakeBus, InitialiseWithAMissingFileStillSetsUpTheStatusRegisters) {
  const std::string missing =
      (std::filesystem::temp_directory_path() / "tarvo-no-such-spectrograph.ini").string();
  std::filesystem::remove(missing);
  EXPECT_EQ(quillbay.Initialise(missing), 1);
  EXPECT_EQ(quillbay.CommAddress, 16);
  // Axes 0, 1, 4, 2, 3, each in its plain form, at the status device.
  EXPECT_EQ(bus.BurstsTo(kStatus),
            (std::vector<std::vector<std::uint8_t>>{
                {0x00, 0x00}, {0x80, 0x80}, {0xA0, 0xA0}, {0x40, 0x40}, {0x60, 0x60}}));
  // Without a configuration the drives have nothing to go on.
  float wavelength = 0.0f;
  EXPECT_EQ(quillbay.SetWavelength(500.0f), 5);
  EXPECT_EQ(quillbay.GetWavelength(wavelength), 5);
  EXPECT_EQ(quillbay.SetSlitWidth(0, 100.0f), 5);
}

TEST_F(QuillbayOnFakeBus, AMoveOfNoStepsOrOfNoAxisIsRefusedWithoutATransfer) {
  quillbay.Initialise(std::string("/nonexistent/spectrograph.ini"));
  bus.log.clear();
  EXPECT_EQ(quillbay.Move(1, 0, 0), 1);
  EXPECT_EQ(quillbay.Move(1, -4, 0), 1);
  EXPECT_EQ(quillbay.Move(5, 10, 0), 1);
  EXPECT_TRUE(bus.log.empty());
  EXPECT_EQ(quillbay.Move(1, 10, 0), 0);
}

TEST_F(QuillbayOnFakeBus, WaitsGiveUpAfterTheLongestMove) {
  bus.recordReads = false;
  bus.read = [](std::uint8_t, std::uint8_t reg) -> std::optional<std::uint8_t> {
    return reg == 0xC3 ? 0x03 : 0;  // the first group never comes to rest
  };
  EXPECT_EQ(quillbay.WaitUntilIdle(0), 1);
  EXPECT_GE(clock->NowMs(), 10u * 60u * 1000u);
  EXPECT_LT(clock->NowMs(), 11u * 60u * 1000u);
  // A sensor search that never sees its sensor change stops the drive and fails.
  bus.read = [](std::uint8_t, std::uint8_t reg) -> std::optional<std::uint8_t> {
    return reg == 0x01 ? 0x01 : 0;  // index hole 1 never passes
  };
  EXPECT_EQ(quillbay.SeekWavelengthSensor(1, 480000, 4000, 80000, true, false, 0, 1, 1000), 1);
  // (Before Initialise the controller's address is 0; the homing mode and the
  // stop go to its fixed address.)
  EXPECT_EQ(bus.WritesTo(kController), Writes({{0x42, 0}, {0x10, 0}}));
  // A search by single steps stops at its limit: the fifth step without the
  // sensor answers 2.
  bus.read = nullptr;
  bus.log.clear();
  EXPECT_EQ(quillbay.MoveUntilSensor(1, 2, 5, 1), 2);
  int starts = 0;
  for (const auto& write : bus.WritesTo(0)) starts += write.first == 0x23 ? 1 : 0;
  EXPECT_EQ(starts, 5);
}

TEST_F(QuillbayOnFakeBus, StatusRegistersAndSensors) {
  bus.read = [](std::uint8_t address, std::uint8_t reg) -> std::optional<std::uint8_t> {
    if (address == 1 && reg == 0x81) return 0x01;  // the input slit's home sensor
    if (address == 1 && reg == 0x80) return 0x2A;
    return 0;
  };
  EXPECT_EQ(quillbay.ReadStatus(1), 0);
  EXPECT_EQ(quillbay.SlitStatus, (Quillbay::StatusFlags{false, true, false, true, false, true}));
  int onSensor = 0;
  EXPECT_EQ(quillbay.ReadSensor(1, onSensor, 1), 0);
  EXPECT_EQ(onSensor, 1);
  EXPECT_EQ(quillbay.SlitControl[quillbay::kSensorSelect], 1);
  EXPECT_EQ(bus.BurstsTo(1).back(), (std::vector<std::uint8_t>{0x81, 0x81}));
  EXPECT_EQ(quillbay.ReadSensor(3, onSensor, 1), 1);
  EXPECT_FALSE(quillbay.IsPresent(6));
}

}  // namespace
}  // namespace tarvo::accessories
