// What the device sends an external delay generator, checked against a bus
// that records the calls: the texts of each model, the error handling of the
// ns form, and the gate in 64-bit ps however long it is.
#include "device/external_delay_generator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "device/camera_records.h"
#include "device/gate_stepping.h"

namespace tarvo {
namespace {

// Records every call as a line; the call numbered `failAt` (from 1) answers
// with the error bit.
class RecordingBus final : public GpibBus {
 public:
  std::vector<std::string> calls;
  int failAt = 0;

  GpibResult SendIFC(std::int32_t board) override { return Record("IFC " + std::to_string(board)); }
  GpibResult EnableRemote(std::int32_t board, std::span<const std::uint16_t> list) override {
    std::string line = "REN " + std::to_string(board);
    for (std::uint16_t a : list) line += " " + std::to_string(a);
    return Record(line);
  }
  GpibResult Send(std::int32_t board, std::uint16_t address, std::string_view text,
                  std::int32_t endMode) override {
    return Record("SEND " + std::to_string(board) + " " + std::to_string(address) + " " +
                  std::to_string(endMode) + " " + std::string(text));
  }
  GpibResult Receive(std::int32_t board, std::uint16_t address, std::span<std::uint8_t> buffer,
                     std::int32_t termination) override {
    return Record("RECV " + std::to_string(board) + " " + std::to_string(address) + " " +
                  std::to_string(buffer.size()) + " " + std::to_string(termination));
  }

 private:
  GpibResult Record(std::string line) {
    calls.push_back(std::move(line));
    return {static_cast<int>(calls.size()) == failAt ? gpib::kErrorBit : 0, 2, 0};
  }
};

TEST(ExternalDelayGenerator, TheStartSendsTheGateInTheTextsOfEachModel) {
  struct Case {
    std::int32_t type;
    std::vector<std::string> texts;
  };
  // Delay 1500 ps, width 2500 ps: the start-and-end model is given whole ns,
  // the end as (delay + width) / 1000.
  const std::vector<Case> cases = {
      {0,
       {"SEND 1 7 1 dt 5,1,1500e-12", "SEND 1 7 1 dt 6,5,2500e-12", "SEND 1 7 1 ES",
        "RECV 1 7 10 256"}},
      {1,
       {"SEND 1 7 1 C\nC0000000001\n", "SEND 1 7 1 D\nD0000000004\n", "SEND 1 7 1 ES",
        "RECV 1 7 10 256"}},
      {2, {"SEND 1 7 1 :pulse1:delay 1.5e-09", "SEND 1 7 1 :pulse1:width 2.5e-09"}},
      {3, {}},
  };
  for (const Case& c : cases) {
    RecordingBus bus;
    ProgramGateAtStart(bus, {1, 7, c.type}, 1500, 2500);
    std::vector<std::string> expected{"IFC 0", "REN 1 7 65535"};
    expected.insert(expected.end(), c.texts.begin(), c.texts.end());
    EXPECT_EQ(bus.calls, expected) << "type " << c.type;
  }
}

TEST(ExternalDelayGenerator, EachImageSendsTheNewDelayOnly) {
  struct Case {
    std::int32_t type;
    std::vector<std::string> calls;
  };
  // The per-image end is delay / 1000 + width / 1000: 1 + 2 ns.
  const std::vector<Case> cases = {
      {0, {"SEND 0 3 1 dt 5,1,1500e-12", "SEND 0 3 1 ES", "RECV 0 3 10 256"}},
      {1,
       {"SEND 0 3 1 C\nC0000000001\n", "SEND 0 3 1 D\nD0000000003\n", "SEND 0 3 1 ES",
        "RECV 0 3 10 256"}},
      {2, {"SEND 0 3 1 :pulse1:delay 1.5e-09"}},
      {3, {}},
  };
  for (const Case& c : cases) {
    RecordingBus bus;
    StepGateOnBus(bus, {0, 3, c.type}, 1500, 2500);
    EXPECT_EQ(bus.calls, c.calls) << "type " << c.type;
  }
}

TEST(ExternalDelayGenerator, TheNsFormStopsAtTheFirstFailedCall) {
  RecordingBus whole;
  EXPECT_TRUE(SendGateNs(whole, 0, 12, 1500, 20));
  EXPECT_EQ(whole.calls,
            (std::vector<std::string>{"IFC 0", "REN 0 12 65535", "SEND 0 12 1 dt 5,1,1500e-9",
                                      "SEND 0 12 1 dt 6,5,20e-9"}));
  for (int failing = 1; failing <= 4; ++failing) {
    RecordingBus bus;
    bus.failAt = failing;
    EXPECT_FALSE(SendGateNs(bus, 0, 12, 1500, 20));
    EXPECT_EQ(bus.calls.size(), static_cast<std::size_t>(failing));
  }
}

// A plain gate of 5 ms (5,000,000 ns) is 5e9 ps, past what 32 bits hold.
TEST(ExternalDelayGenerator, APlainGateAboveFourMillisecondsKeepsItsPicoseconds) {
  NotificationRecord note;
  note.GateDelay = 5'000'000;
  note.GateWidth = 4'500'000;
  note.GateDelayStep = 1'000'000;
  const GateDelayUpdate start = CurrentGate(note);
  EXPECT_EQ(start.delayPs, 5'000'000'000);
  EXPECT_EQ(start.widthPs, 4'500'000'000);
  const GateDelayUpdate next = StepGateDelay(note, 1);
  EXPECT_EQ(next.delayPs, 6'000'000'000);
  RecordingBus bus;
  ProgramGateAtStart(bus, {0, 12, 0}, start.delayPs, start.widthPs);
  EXPECT_EQ(bus.calls[2], "SEND 0 12 1 dt 5,1,5000000000e-12");
}

// A step rule that gives no finite number steps by 0, so nothing is sent.
TEST(ExternalDelayGenerator, AStepThatIsNotFiniteCountsAsZero) {
  NotificationRecord note;
  note.GateStepping = 1;
  note.StepDelay = 10000.0;
  note.StepMode = 2;  // c2 ln(d c3): ln(0) is -infinity
  note.StepCoefficients[3] = 0.0f;
  GateDelayUpdate update = StepGateDelay(note, 1);
  EXPECT_EQ(update.stepPs, 0);
  EXPECT_EQ(update.delayPs, 10000);
  note.StepMode = 1;  // c0 exp(d c1), far beyond any 64-bit count
  note.StepCoefficients[1] = 1e6f;
  update = StepGateDelay(note, 1);
  EXPECT_EQ(update.stepPs, 0);
  EXPECT_EQ(update.delayPs, 10000);
}

}  // namespace
}  // namespace tarvo
