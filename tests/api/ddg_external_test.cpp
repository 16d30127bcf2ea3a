// A gated PCI camera (pci-gated: Operation 5) with its gate from an external
// delay generator on the simulated GPIB bus, end to end: what the generator
// is sent and holds at the start and for each image of a kinetic series.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "api/acquisition_wait.h"
#include "api/library.h"
#include "api/simulated_camera.h"
#include "gpib_sim_control.h"
#include "settings/acq_data.h"
#include "tarvo.h"

namespace tarvo::test {
namespace {

constexpr int kAddress = 12;
constexpr std::int32_t kImages = 4;

std::vector<std::string> Texts() {
  std::vector<std::string> texts;
  for (int i = 0; i < tarvo_sim_gpib_text_count(); ++i) {
    char text[128] = {};
    int address = 0;
    tarvo_sim_gpib_text(i, &address, text, sizeof text);
    EXPECT_EQ(address, kAddress);
    texts.emplace_back(text);
  }
  return texts;
}

std::vector<std::int64_t> DelaysHeld() {
  std::vector<std::int64_t> delays;
  for (int i = 0; i < tarvo_sim_gpib_delay_count(kAddress); ++i) {
    std::int64_t delay = 0;
    tarvo_sim_gpib_delay(kAddress, i, &delay);
    delays.push_back(delay);
  }
  return delays;
}

std::int64_t WidthHeld() {
  std::int64_t delay = 0;
  std::int64_t width = 0;
  EXPECT_EQ(tarvo_sim_gpib_gate(kAddress, &delay, &width), 1);
  return width;
}

class ExternalDelayGenerator : public SimulatedCamera {
 protected:
  // Attaches pci-gated with a generator of `model` at address 12, the head
  // intensified (`pryzm`) or not, and initialises it.
  void Start(int model, bool pryzm) {
    Attach("pci-gated");
    ASSERT_EQ(tarvo_sim_write_config("pci-gated", ConfigDir().c_str(), nullptr), 1);
    if (pryzm) SetConfigKey("Gated1024", "Pryzm", "1");
    ASSERT_EQ(tarvo_sim_set_time_scale(0.001), 1);
    tarvo_sim_gpib_clear();
    ASSERT_EQ(tarvo_sim_gpib_attach(kAddress, model), 1);
    SelectCameraZero();
    ASSERT_EQ(Initialize(ConfigDir().c_str()), ST_SUCCESS);
    ASSERT_EQ(SetDelayGenerator(0, kAddress, model), ST_SUCCESS);
    ASSERT_EQ(SetReadMode(0), ST_SUCCESS);
    ASSERT_EQ(SetAcquisitionMode(3), ST_SUCCESS);
    ASSERT_EQ(SetNumberKinetics(kImages), ST_SUCCESS);
    ASSERT_EQ(SetExposureTime(0.001f), ST_SUCCESS);
  }

  void TearDown() override {
    SimulatedCamera::TearDown();
    tarvo_sim_gpib_clear();
  }

  // Runs the series to its end; every image must arrive.
  void Acquire() {
    ASSERT_EQ(StartAcquisition(), ST_SUCCESS);
    ASSERT_EQ(WaitWhileAcquiring(std::chrono::seconds(60)), static_cast<std::int32_t>(ST_IDLE));
    std::int32_t first = 0;
    std::int32_t last = 0;
    ASSERT_EQ(GetNumberNewImages(&first, &last), ST_SUCCESS);
    ASSERT_EQ(last, kImages);
  }
};

// SetGate sends the gate at once in whole ns; the start sends it in the
// generator's own texts, and each image but the last moves the delay on by
// the 5 ns step.
struct PlainCase {
  int model;
  std::vector<std::string> startAndSteps;  // after SetGate's two texts
};

class PlainGating : public ExternalDelayGenerator,
                    public ::testing::WithParamInterface<PlainCase> {};

TEST_P(PlainGating, TheGeneratorHoldsTheSteppedDelayOfEachImage) {
  const PlainCase& c = GetParam();
  Start(c.model, false);
  tarvo_sim_gpib_clear();  // texts of this test only
  ASSERT_EQ(tarvo_sim_gpib_attach(kAddress, c.model), 1);
  ASSERT_EQ(SetGate(1000.7f, 20.2f, 5.0f), ST_SUCCESS);
  Acquire();
  std::vector<std::string> expected{"dt 5,1,1000e-9", "dt 6,5,20e-9"};
  expected.insert(expected.end(), c.startAndSteps.begin(), c.startAndSteps.end());
  EXPECT_EQ(Texts(), expected);
  if (c.model != 0) {
    // The ns texts of SetGate mean nothing to these models; their own texts
    // set every delay they hold.
    EXPECT_EQ(DelaysHeld(), (std::vector<std::int64_t>{1001000, 1006000, 1011000, 1016000}));
  } else {
    EXPECT_EQ(DelaysHeld(),
              (std::vector<std::int64_t>{1000000, 1001000, 1006000, 1011000, 1016000}));
  }
  EXPECT_EQ(WidthHeld(), 21000);
}

// The gate kept in seconds comes back as 1001 ns (a delay a hair above 1000
// ns rounds up) and 21 ns; the step is 5 ns.
INSTANTIATE_TEST_SUITE_P(
    EachModel, PlainGating,
    ::testing::Values(
        PlainCase{0,
                  {"dt 5,1,1001000e-12", "dt 6,5,21000e-12", "ES", "dt 5,1,1006000e-12", "ES",
                   "dt 5,1,1011000e-12", "ES", "dt 5,1,1016000e-12", "ES"}},
        PlainCase{1,
                  {"C\nC0000001001\n", "D\nD0000001022\n", "ES", "C\nC0000001006\n",
                   "D\nD0000001027\n", "ES", "C\nC0000001011\n", "D\nD0000001032\n", "ES",
                   "C\nC0000001016\n", "D\nD0000001037\n", "ES"}},
        PlainCase{2,
                  {":pulse1:delay 1.001e-06", ":pulse1:width 2.1e-08", ":pulse1:delay 1.006e-06",
                   ":pulse1:delay 1.011e-06", ":pulse1:delay 1.016e-06"}}));

// A step that is not a finite number steps by 0: the delay of the start is
// held for every image.
TEST_F(ExternalDelayGenerator, AStepThatIsNotFiniteHoldsTheDelay) {
  Start(0, false);
  for (float step : {NAN, INFINITY}) {
    tarvo_sim_gpib_clear();
    ASSERT_EQ(tarvo_sim_gpib_attach(kAddress, 0), 1);
    ASSERT_EQ(SetGate(2000.0f, 20.0f, step), ST_SUCCESS);
    Acquire();
    EXPECT_EQ(DelaysHeld(), std::vector<std::int64_t>{2000000}) << step;
    EXPECT_EQ(Texts().size(), 5u) << "SetGate's two texts and the start's three";
  }
}

// Address 0 is no generator: the series starts and runs without a bus call.
TEST_F(ExternalDelayGenerator, AGeneratorAtAddressZeroIsNotUsed) {
  Start(0, false);
  ASSERT_EQ(SetDelayGenerator(0, 0, 0), ST_SUCCESS);
  ASSERT_EQ(SetGate(1000.0f, 20.0f, 5.0f), ST_SUCCESS);
  tarvo_sim_gpib_clear();
  Acquire();
  EXPECT_EQ(tarvo_sim_gpib_call_count(), 0);
}

// Stepped gating on an intensified head: the delay and width of the gate are
// kept in ps, and each step mode moves the delay by its own rule after image
// d (d = 1, 2, 3), truncated to whole ps.
struct StepCase {
  std::int32_t mode;
  double p1, p2;
  std::vector<std::int64_t> delays;
};

class SteppedGating : public ExternalDelayGenerator,
                      public ::testing::WithParamInterface<StepCase> {};

TEST_P(SteppedGating, TheGeneratorHoldsTheDelayOfEachStepRule) {
  const StepCase& c = GetParam();
  Start(0, true);
  ASSERT_EQ(SetDDGTimes(64.0, 10000.0, 5000.0), ST_SUCCESS);
  ASSERT_EQ(SetDDGGateStep(2000.0), ST_SUCCESS);
  ASSERT_EQ(SetDDGVariableGateStep(c.mode, c.p1, c.p2), ST_SUCCESS);
  Acquire();
  EXPECT_EQ(DelaysHeld(), c.delays);
  EXPECT_EQ(WidthHeld(), 5000);
}

INSTANTIATE_TEST_SUITE_P(EachStepMode, SteppedGating,
                         ::testing::Values(
                             // 2000 ps a step; the two values of mode 0 are not used.
                             StepCase{0, 7.0, 9.0, {10000, 12000, 14000, 16000}},
                             // 1000 exp(d / 2): 1648, 2718, 4481.
                             StepCase{1, 1000.0, 0.5, {10000, 11648, 14366, 18847}},
                             // 1000 ln(2d): 693, 1386, 1791.
                             StepCase{2, 1000.0, 2.0, {10000, 10693, 12079, 13870}},
                             // 500 d + 100: 600, 1100, 1600.
                             StepCase{3, 100.0, 500.0, {10000, 10600, 11700, 13300}}));

// The raw transfers: an answer longer than the buffer is cut so that the
// terminating zero stays inside it, and a generator that is not there answers
// the bus library's error number (2: no listener).
TEST_F(ExternalDelayGenerator, RawTransfersKeepTheTerminatorInsideTheBuffer) {
  Start(2, false);
  ASSERT_EQ(GPIBSend(0, kAddress, "*IDN?"), ST_SUCCESS);
  char buffer[10];
  std::memset(buffer, '#', sizeof buffer);
  ASSERT_EQ(GPIBReceive(0, kAddress, buffer, 8), ST_SUCCESS);
  EXPECT_STREQ(buffer, "Tarvo s");
  EXPECT_EQ(buffer[8], '#');
  EXPECT_EQ(GPIBReceive(0, kAddress, nullptr, 8), ST_ARG3_INVALID);
  EXPECT_EQ(GPIBReceive(0, kAddress, buffer, 0), ST_ARG4_INVALID);
  EXPECT_EQ(GPIBSend(0, kAddress + 1, "*IDN?"), 2u);
  EXPECT_EQ(GPIBReceive(0, kAddress + 1, buffer, 8), 2u);
}

// With the generator chosen but not listening, SetGate reports the bus error;
// on a head that is not gated it only stores the gate.
TEST_F(ExternalDelayGenerator, SetGateReportsABusErrorOnlyWhereItUsesTheBus) {
  Start(0, false);
  ASSERT_EQ(SetDelayGenerator(0, kAddress + 1, 0), ST_SUCCESS);
  EXPECT_EQ(SetGate(100.0f, 20.0f, 0.0f), ST_GPIB_ERROR);
  TheLibrary().CurrentSlot().settings->Operation = 4;
  const int calls = tarvo_sim_gpib_call_count();
  EXPECT_EQ(SetGate(100.0f, 20.0f, 0.0f), ST_SUCCESS);
  EXPECT_EQ(tarvo_sim_gpib_call_count(), calls);
  EXPECT_FLOAT_EQ(TheLibrary().CurrentSlot().settings->GateDelay, 100e-9f);
}

TEST_F(ExternalDelayGenerator, TheStepSettersRefuseWhatHasNoStepRule) {
  Start(0, true);
  const AcqData& s = *TheLibrary().CurrentSlot().settings;
  ASSERT_EQ(SetDDGVariableGateStep(2, 3.0, 4.0), ST_SUCCESS);
  EXPECT_EQ(SetDDGGateStep(-1.0), ST_ARG1_INVALID);
  EXPECT_EQ(s.DDGVariableGateStep, 2);
  EXPECT_EQ(SetDDGVariableGateStep(4, 1.0, 1.0), ST_ARG1_INVALID);
  EXPECT_EQ(SetDDGVariableGateStep(-1, 1.0, 1.0), ST_ARG1_INVALID);
  // Mode 0 has no coefficients: its two values change none of the six.
  ASSERT_EQ(SetDDGVariableGateStep(0, 7.0, 9.0), ST_SUCCESS);
  EXPECT_EQ(s.DDGVariableGateStep, 0);
  EXPECT_EQ(s.DDGVariableGateCoefficients,
            (std::array<float, 6>{1.0f, 1.0f, 3.0f, 4.0f, 1.0f, 1.0f}));
}

// The integrate-on-chip pulses of one exposure: the exposure less the time
// the read-out takes (256 rows at 16 us in full vertical binning, else the
// shutter's closing time), at 1000 Hz, rounded.
TEST_F(ExternalDelayGenerator, TheIntegrateOnChipPulsesFollowTheExposure) {
  Start(0, true);
  ASSERT_EQ(SetExposureTime(0.05f), ST_SUCCESS);
  ASSERT_EQ(SetDDGIOCFrequency(1000.0), ST_SUCCESS);
  float exposure = 0.0f;
  float accumulate = 0.0f;
  float kinetic = 0.0f;
  ASSERT_EQ(GetAcquisitionTimings(&exposure, &accumulate, &kinetic), ST_SUCCESS);
  ASSERT_NEAR(exposure, 0.05f, 0.001f);
  int32_t pulses = -1;
  ASSERT_EQ(GetDDGIOCPulses(&pulses), ST_SUCCESS);
  EXPECT_EQ(pulses, static_cast<int32_t>(std::trunc((exposure - 0.004096) * 1000.0 + 0.5)));
  ASSERT_EQ(SetReadMode(4), ST_SUCCESS);
  TheLibrary().CurrentSlot().settings->Shutter.SetClosingTime(0.02f);
  ASSERT_EQ(GetDDGIOCPulses(&pulses), ST_SUCCESS);
  EXPECT_EQ(pulses, static_cast<int32_t>(std::trunc((exposure - 0.02f) * 1000.0 + 0.5)));
  EXPECT_EQ(GetDDGIOCPulses(nullptr), ST_ARG1_INVALID);
}

// The head generator's addressing belongs to the process: a camera that is
// open takes it at once, and one initialised later starts with it.
TEST_F(ExternalDelayGenerator, TheHeadGeneratorAddressingHoldsForTheProcess) {
  Start(0, false);
  ASSERT_EQ(SetDDGAddress(0x22, 0x20, 0x21, 0x05, 0x71), ST_SUCCESS);
  const std::array<std::uint8_t, 4> codes{0x22, 0x20, 0x21, 0x05};
  EXPECT_EQ(TheLibrary().CurrentSlot().settings->DDGChannelCodes, codes);
  ASSERT_EQ(ShutDown(), ST_SUCCESS);
  ASSERT_EQ(Initialize(ConfigDir().c_str()), ST_SUCCESS);
  const AcqData& s = *TheLibrary().CurrentSlot().settings;
  EXPECT_EQ(s.DDGChannelCodes, codes);
  EXPECT_EQ(s.DDGI2CAddress, 0x71);
}

// The pulse search on a scene that every gate shows alike: each search ends,
// keeps the first brightest gate, and leaves the gain, read mode and
// acquisition mode as they were.
TEST_F(ExternalDelayGenerator, ThePulseSearchEndsAndRestoresTheSettings) {
  Start(0, true);
  ASSERT_EQ(tarvo_sim_set_scene(0, TARVO_SIM_SCENE_RAMP), 1);
  ASSERT_EQ(SetReadMode(4), ST_SUCCESS);
  AcqData& s = *TheLibrary().CurrentSlot().settings;
  s.Gain = 40;
  struct Case {
    double window, resolution;
    double width;                // the window left after halving
    std::array<double, 3> last;  // the gate of the last scan
  };
  const std::vector<Case> cases = {
      // No halving: straight to the fine scan, 1000 ps at a time.
      {4000.0, 4000.0, 4000.0, {64.0, 3000.0, 4000.0}},
      // Two halvings, each keeping the first half (the halves are alike).
      {8000.0, 2000.0, 2000.0, {64.0, 1000.0, 2000.0}},
      // A resolution of 0: the halving stops once the window is below 1 ps.
      {4000.0, 0.0, 0.0, {64.0, 0.0, 4000.0 / 4096}},
  };
  for (const Case& c : cases) {
    double delay = -1.0;
    double width = -1.0;
    ASSERT_EQ(GetDDGPulse(c.window, c.resolution, &delay, &width), ST_SUCCESS);
    EXPECT_EQ(delay, 0.0);  // the first gate, before the 64 ns t0 ends
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(s.DDGTimes, c.last);
    EXPECT_EQ(s.Gain, 40);
    EXPECT_EQ(s.ReadMode, 4);
    EXPECT_EQ(s.AcqMode, 3);
  }
  EXPECT_EQ(GetDDGPulse(NAN, 1.0, nullptr, nullptr), ST_ARG1_INVALID);
  // A scan that cannot start ends the search with its status, and the
  // settings still come back.
  constexpr std::uint32_t kStartControl = 0x22229C;
  ASSERT_EQ(tarvo_sim_fail_control(0, kStartControl, 1), 1);
  double delay = 0.0;
  double width = 0.0;
  EXPECT_EQ(GetDDGPulse(4000.0, 4000.0, &delay, &width), ST_DRIVER_IO_FAILED);
  ASSERT_EQ(tarvo_sim_fail_control(0, kStartControl, 0), 1);
  EXPECT_EQ(s.Gain, 40);
  EXPECT_EQ(s.ReadMode, 4);
  EXPECT_EQ(s.AcqMode, 3);
}

}  // namespace
}  // namespace tarvo::test
