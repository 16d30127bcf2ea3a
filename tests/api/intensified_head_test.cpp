// The set-up of an intensified head on a PCI camera's recorded I2C bus: the
// gate block of each gate mode, the delay generator's trigger selection and
// times, and the integrate-on-chip pulse train, with values worked out by
// hand.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "api/intensified_head_program.h"
#include "controller/head_fixture.h"
#include "settings/acq_data.h"

namespace tarvo::test {
namespace {

constexpr std::int32_t kGate = 0x2B;

BusWrite At(std::int32_t device, std::int32_t reg, std::uint8_t value) {
  return {device, {static_cast<std::uint8_t>(reg), value}, false};
}

// The gate block as a PCI head is given it: registers 3, 2, 5, 4, 7, 6.
std::vector<BusWrite> GateBlock(std::uint8_t r3, std::uint8_t r5, std::uint8_t r4, std::uint8_t r7,
                                std::uint8_t r6) {
  return {At(kGate, 3, r3), At(kGate, 2, 0),  At(kGate, 5, r5),
          At(kGate, 4, r4), At(kGate, 7, r7), At(kGate, 6, r6)};
}

// Register 1 := code, registers 2..6 := `low` and four zeros, register 7 := 0.
void AddTime(std::vector<BusWrite>& w, std::int32_t device, std::uint8_t code, std::uint8_t low) {
  w.push_back(At(device, 1, code));
  w.push_back(At(device, 2, low));
  for (std::int32_t reg = 3; reg <= 7; ++reg) w.push_back(At(device, reg, 0));
}

class IntensifiedHead : public HeadFixture {
 protected:
  void SetUp() override {
    OpenPciCamera();
    acq_.Pryzm = 1;
    acq_.Gain = 0x80;
    acq_.ReadMode = 4;
    acq_.DDGTimes = {1.0, 1000.0, 2000.0};  // t0 40, delay 40, end 120 steps
  }

  void Program() {
    ProgramIntensifiedHead(*micro_, acq_, [this] {
      ++exposureAsked_;
      return exposure_;
    });
  }

  // What every set-up starts with: the gain, the gate block and the trigger.
  std::vector<BusWrite> Start(std::vector<BusWrite> block, std::uint8_t trigger,
                              std::int32_t device = 0x70) {
    std::vector<BusWrite> w{At(kGate, 0, 0x80)};
    w.insert(w.end(), block.begin(), block.end());
    w.push_back(At(device, 1, trigger));
    w.push_back(At(device, 7, 0));
    return w;
  }

  AcqData acq_;
  double exposure_ = 0.0;
  int exposureAsked_ = 0;
};

TEST_F(IntensifiedHead, GateModesWithoutTheGeneratorSendGainBlockAndTriggerOnly) {
  struct Case {
    std::int32_t mode;
    std::uint8_t colvane, trigger;
    std::vector<BusWrite> block;
    std::uint8_t triggerCode;
  };
  const Case cases[] = {
      {0, 0, 0, GateBlock(0, 0, 0, 0, 0), 3},    {1, 0, 1, GateBlock(0, 0, 0, 0, 0xFF), 2},
      {2, 0, 0, GateBlock(0, 0, 0, 0xFF, 0), 3}, {3, 1, 0, GateBlock(0, 0xFF, 0, 0xFF, 0xFF), 3},
      {4, 0, 6, GateBlock(0, 0, 0xFF, 0, 0), 2}, {9, 1, 0, GateBlock(0, 0xFF, 0, 0, 0), 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    log_.commands.clear();
    acq_.GateMode = c.mode;
    acq_.DDGColvane = c.colvane;
    acq_.TriggerMode = c.trigger;
    acq_.DDGIOC = 1;  // no pulse train outside gate mode 5
    Program();
    EXPECT_EQ(Writes(), Start(c.block, c.triggerCode));
  }
  EXPECT_EQ(exposureAsked_, 0);
}

TEST_F(IntensifiedHead, GateModeFiveSendsTheThreeTimesAndClearsOneGateRegister) {
  acq_.GateMode = 5;
  struct Case {
    std::uint8_t trigger;
    std::uint8_t triggerCode;
    std::int32_t lastRegister;
  };
  for (const Case& c : {Case{0, 3, 13}, Case{1, 2, 12}}) {
    SCOPED_TRACE(int{c.trigger});
    log_.commands.clear();
    acq_.TriggerMode = c.trigger;
    Program();
    std::vector<BusWrite> expected = Start(GateBlock(0xFF, 0, 0, 0, 0), c.triggerCode);
    AddTime(expected, 0x70, 0x12, 40);
    AddTime(expected, 0x70, 0x10, 40);
    AddTime(expected, 0x70, 0x11, 120);
    expected.push_back(At(0x70, 1, 4));
    expected.push_back(At(0x70, 7, 0));
    expected.push_back(At(0x70, c.lastRegister, 0));
    EXPECT_EQ(Writes(), expected);
  }
}

TEST_F(IntensifiedHead, TheGeneratorsAddressAndCodesAreTheSettings) {
  acq_.GateMode = 5;
  acq_.DDGI2CAddress = 0x71;
  acq_.DDGChannelCodes = {0x22, 0x20, 0x21, 0x14};
  Program();
  std::vector<BusWrite> expected = Start(GateBlock(0xFF, 0, 0, 0, 0), 3, 0x71);
  AddTime(expected, 0x71, 0x22, 40);
  AddTime(expected, 0x71, 0x20, 40);
  AddTime(expected, 0x71, 0x21, 120);
  expected.push_back(At(0x71, 1, 0x14));
  expected.push_back(At(0x71, 7, 0));
  expected.push_back(At(0x71, 13, 0));
  EXPECT_EQ(Writes(), expected);
  EXPECT_TRUE(WritesTo(0x70).empty());
}

TEST_F(IntensifiedHead, ThePulseTrainKeepsItsFrequencyInsideItsLimits) {
  struct Case {
    double requested;
    std::uint8_t colvane;
    double width;  // ps, with t0 0 and delay 0
    double exposure;
    std::int32_t period;
    std::int64_t pulses;
    float frequency;
  };
  const Case cases[] = {
      // Above the highest frequency: 50000 Hz is 5 steps of 4 us.
      {200000.0, 0, 1000.0, 0.01, 5, 500, 50000.0f},
      {200000.0, 1, 1000.0, 0.01, 50, 50, 5000.0f},
      // 1 Hz is below 1 / 0.5 s; 2 Hz would take 125000 steps, so 65535 steps
      // at 250000 / 65535 = 3.815 Hz give 2 pulses.
      {1.0, 0, 1000.0, 0.5, 65535, 2, static_cast<float>(250000.0 / 65535.0)},
      // A 20 us gate: 0.909 / (20 us + 100 ns) = 45223.9 Hz, 5.53 -> 6 steps,
      // 452.2 pulses in 10 ms.
      {50000.0, 0, 2e7, 0.01, 6, 452, static_cast<float>(0.909 / 2.01e-5)},
      // The pulse limit wins over the lowest frequency (1 / 10 us).
      {1.0, 0, 2e7, 1e-5, 6, 0, static_cast<float>(0.909 / 2.01e-5)},
      // A frequency that is no number ends at the shortest period.
      {NAN, 0, 1000.0, 0.01, 2, 1250, 125000.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.requested);
    acq_.DDGIOCFrequency = c.requested;
    acq_.DDGColvane = c.colvane;
    acq_.DDGTimes = {0.0, 0.0, c.width};
    const IocPulseTrain train = PlanIocPulseTrain(acq_, c.exposure);
    EXPECT_EQ(train.period, c.period);
    EXPECT_EQ(train.pulses, c.pulses);
    EXPECT_FLOAT_EQ(train.frequency, c.frequency);
  }
}

TEST_F(IntensifiedHead, ThePulseTrainIsSentAfterTheTimesAndItsFrequencyKept) {
  acq_.GateMode = 5;
  acq_.DDGIOC = 1;
  acq_.TriggerMode = 1;
  acq_.DDGIOCFrequency = 1.0;
  // Full vertical binning of 256 rows shifts for 256 x 16 us = 4.096 ms of
  // the model's exposure: 0.5 s remain, so the train is 2 pulses of 65535 steps.
  acq_.ReadMode = 0;
  acq_.DetectorHeight = 256;
  exposure_ = 0.504096;
  Program();
  const std::vector<BusWrite> all = Writes();
  const std::vector<BusWrite> tail(all.end() - 7, all.end());
  EXPECT_EQ(tail,
            (std::vector<BusWrite>{At(0x70, 1, 4), At(0x70, 7, 0), At(0x70, 8, 1), At(0x70, 11, 0),
                                   At(0x70, 10, 0xFF), At(0x70, 9, 0xFF), At(0x70, 13, 0)}));
  EXPECT_EQ(exposureAsked_, 1);
  EXPECT_FLOAT_EQ(static_cast<float>(acq_.DDGIOCFrequency), static_cast<float>(250000.0 / 65535.0));
  // Read modes other than full vertical binning lose the shutter's closing time.
  log_.commands.clear();
  acq_.ReadMode = 4;
  acq_.Shutter.SetClosingTime(0.25f);
  acq_.DDGIOCFrequency = 200000.0;
  exposure_ = 0.26;  // 10 ms at 50000 Hz: 500 pulses, 5 steps
  Program();
  const std::vector<BusWrite> after = Writes();
  const std::vector<BusWrite> train(after.end() - 5, after.end() - 1);
  EXPECT_EQ(train, (std::vector<BusWrite>{At(0x70, 8, 0xF3), At(0x70, 11, 0x01), At(0x70, 10, 5),
                                          At(0x70, 9, 0)}));
}

TEST_F(IntensifiedHead, FailedWritesDoNotStopTheSetUp) {
  acq_.GateMode = 5;
  Program();
  const std::size_t all = Writes().size();
  log_.commands.clear();
  FailWhen([](const BusWrite&) { return true; });
  Program();
  EXPECT_EQ(Writes().size(), all);
}

}  // namespace
}  // namespace tarvo::test
