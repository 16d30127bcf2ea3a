// The spectrograph's motor transfers: the stepper move's profile and the
// register writes that carry it, and the timed moves' records and waits.
#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <tuple>
#include <vector>

#include "controller/micro.h"
#include "controller/micro_fixture.h"
#include "controller/zpt_motion.h"

namespace tarvo::test {
namespace {

using accessories::StepperMove;
using accessories::StepperMoveResult;

// Inputs in the order MakeStepperProfile takes them. The expected profile lists top delay, delta,
// ramp steps and flat steps; from two steps up, twice the ramp plus the flat part gives the steps
// back, as in 2 x 49 + 2 = 100.
struct ProfileCase {
  std::int32_t steps, min, max, delta;
  StepperProfile expected;
};

TEST(StepperProfile, RampsFromTheTopDelayForAtMostHalfTheMove) {
  // The two-step and the equal-delay cases ask for a delta of 1000 but get 3, with a ramp of one
  // step. With min and max both 5000 the top is therefore 5000 + 3, and 10 - 2 x 1 = 8 steps stay
  // flat.
  const ProfileCase cases[] = {
      {1, 4000, 80000, 1000, {0, 3, kSingleStepRamp, 0}},
      {2, 4000, 80000, 1000, {80000, 3, 1, 0}},
      // (100 - 1) / 2 = 49 limits the ramp.
      {100, 4000, 80000, 1000, {80000, 1000, 49, 2}},
      // 76500 is no multiple of 1000: the top rises to 4000 + 77 x 1000.
      {100, 4000, 80500, 1000, {81000, 1000, 49, 2}},
      // The ramp stops where the delay would reach min: 4000 + 1000 < 8000 - k x 1000.
      {100, 4000, 8000, 1000, {8000, 1000, 4, 92}},
      {10, 5000, 5000, 1000, {5003, 3, 1, 8}},
  };
  for (const ProfileCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.steps << " steps, max " << c.max);
    const StepperProfile p = MakeStepperProfile(c.steps, c.min, c.max, c.delta);
    // Tied tuples compare the four fields at once, and the trace above names the case that
    // differs.
    EXPECT_EQ(std::tie(p.top, p.delta, p.ramp, p.flat),
              std::tie(c.expected.top, c.expected.delta, c.expected.ramp, c.expected.flat));
  }
}

TEST(TimedMoveSpeeds, TopNeverBelowStartNorAboveWhatTheStepsAllow) {
  // A top of 5 below the start of 10 is raised to the start.
  EXPECT_EQ(MakeTimedMoveSpeeds(1000, 10, 5, 1).top, 10);
  EXPECT_EQ(MakeTimedMoveSpeeds(10, 2, 50, 1).top, 5);  // 2 x 50 > 10 steps: 10 / 2
  // A start of 0 is lifted to 1, the smallest start the move works with.
  EXPECT_EQ(MakeTimedMoveSpeeds(10, 0, 0, 1).start, 1);
}

TEST(TimedMoveTimeout, CoversTheRampsAndTheFlatPart) {
  // R = sum of (51 - i) for i = 0..39 = 1260; F = (100 - 80) x 11 = 220;
  // (2 x 1260 + 220) / 4 + 500.
  EXPECT_EQ(TimedMoveTimeoutMs(100, {10, 50}, 1), 1185u);
  // (450 x 1.1 + 100) x 10 x 1.1 x 0.001 + 500 = 506.545.
  EXPECT_EQ(TimedTransferTimeoutMs(450, 10), 506u);
  // A caller's longest move, a ramp of some 10^9 steps: the wait saturates at
  // the longest the word holds.
  const std::int32_t most = std::numeric_limits<std::int32_t>::max();
  // The ramp sum is near n x n / 2 with n about 2^30, some 5.8 x 10^17. It fits in 64 bits but not
  // in 32, so the clamp has to come before the value is narrowed, or a huge move would get a short
  // wait.
  EXPECT_EQ(TimedMoveTimeoutMs(most, {1, most / 2}, 1), std::numeric_limits<std::uint32_t>::max());
}

class ZptMicro : public MicroFixture {
 protected:
  // The tests need an open camera, since the motor commands travel through its card and are read
  // back from the card's log.
  void SetUp() override { OpenPciCamera(); }

  // (device, register, value) of every single-register write since `from`.
  std::vector<std::array<std::uint32_t, 3>> Writes() const {
    std::vector<std::array<std::uint32_t, 3>> writes;
    // Word 0 of a logged command is its code; the device, register and value follow in words 1 to
    // 3.
    for (const CardLog::Received& r : CommandsWithCode(host_command::kI2CWrite)) {
      writes.push_back({r.command[1], r.command[2], r.command[3]});
    }
    return writes;
  }
  // The parameter registers' writes of one move: top, delta code, ramp code, flat.
  static std::vector<std::array<std::uint32_t, 3>> Parameters(std::uint32_t device,
                                                              std::uint32_t first,
                                                              std::array<std::uint32_t, 4> v) {
    // Four values of 24 bits go out low byte first into twelve consecutive registers. From 0x15
    // the top fills 0x15 to 0x17, the delta code 0x18 to 0x1A, the ramp code 0x1B to 0x1D and the
    // flat part 0x1E to 0x20. A top of 80000 is 0x013880, sent as 0x80, 0x38, 0x01.
    std::vector<std::array<std::uint32_t, 3>> writes;
    for (std::uint32_t k = 0; k < 4; ++k) {
      for (std::uint32_t b = 0; b < 3; ++b) {
        writes.push_back({device, first + 3 * k + b, (v[k] >> (8 * b)) & 0xFF});
      }
    }
    return writes;
  }

  StepperMove Move(std::int32_t steps, bool half) const {
    StepperMove move;
    move.device = 0x10;
    move.steps = steps;
    move.min = 4000;
    move.max = 80000;
    move.delta = 1000;
    move.halfStep = half;
    move.up = false;
    // Motor 1 has no limit check in these tests; the limit test switches to motor 0.
    move.motor = 1;
    return move;
  }
};

TEST_F(ZptMicro, SingleStepMoveWritesItsProfileThenStarts) {
  StepperMoveResult result;
  ASSERT_EQ(micro_->ZPTMove(Move(1, false), result), ST_SUCCESS);
  std::vector<std::array<std::uint32_t, 3>> expected{{0x10, 0x25, 0}};  // reset
  // The codes are not the profile's own numbers: a delta of 3 is sent as 0, and the single-step
  // ramp as 0xFFFFF0.
  for (const auto& w : Parameters(0x10, 0x15, {0, 0, 0xFFFFF0, 0})) expected.push_back(w);
  expected.push_back({0x10, 0x23, 0});  // start
  EXPECT_EQ(Writes(), expected);
  EXPECT_EQ(result.flatSteps, 0);
}

TEST_F(ZptMicro, OddHalfStepMoveFirstTakesOneFullStepThenHalvesTheRest) {
  StepperMoveResult result;
  // 5 = 1 + 2 x 2, so two complete sequences go out, each with its own reset, parameters and
  // start. The half-step command comes after the second reset and before its parameters.
  ASSERT_EQ(micro_->ZPTMove(Move(5, true), result), ST_SUCCESS);
  std::vector<std::array<std::uint32_t, 3>> expected{{0x10, 0x25, 0}};
  for (const auto& w : Parameters(0x10, 0x15, {0, 0, 0xFFFFF0, 0})) expected.push_back(w);
  expected.push_back({0x10, 0x23, 0});
  // 4 / 2 = 2 steps at half step: the two-step profile.
  expected.push_back({0x10, 0x25, 0});
  expected.push_back({0x10, 0x21, 0});  // half step
  for (const auto& w : Parameters(0x10, 0x15, {80000, 0, 0, 0})) expected.push_back(w);
  expected.push_back({0x10, 0x23, 0});
  EXPECT_EQ(Writes(), expected);
  // The result describes the second sequence, whose two-step profile ramps for one step.
  EXPECT_EQ(result.rampSteps, 1);
}

TEST_F(ZptMicro, WavelengthMotorMoveIntoItsActiveLimitIsRefused) {
  // Accepts every command and answers register reads with 0x08, which the move takes as the lower
  // limit being active. The answer stays the same for the three moves below, so only direction and
  // step count decide.
  card_->answer = [](const CardLog::Received& r) {
    return CardReply{r.command[0] | kReplyAcceptedBit,
                     r.command[0] == host_command::kI2CRead ? 0x08u : 0u, 0};
  };
  StepperMove move = Move(100, false);
  move.motor = 0;
  StepperMoveResult result;
  EXPECT_EQ(micro_->ZPTMove(move, result), ST_SPECTROGRAPH_LIMIT);  // lower limit, moving down
  move.up = true;
  EXPECT_EQ(micro_->ZPTMove(move, result), ST_SUCCESS);
  // No steps is an argument error, even in the direction that is free.
  move.steps = 0;
  EXPECT_EQ(micro_->ZPTMove(move, result), ST_ARG2_INVALID);
}

TEST_F(ZptMicro, TimedTransferSendsItsRecordWithTheWaitStretched) {
  const std::array<std::uint8_t, 2> bytes{0x80, 0x81};
  std::uint32_t timeoutDuringExchange = 0;
  // The longer wait holds only while the command is under way, so it has to be sampled from inside
  // the card's answer; after the call it is back at 500.
  card_->answer = [&](const CardLog::Received& r) {
    timeoutDuringExchange = micro_->HostCommandTimeoutMs.load();
    return CardReply{r.command[0] | kReplyAcceptedBit, 0, 0};
  };
  ASSERT_EQ(micro_->ZPTTimedTransfer(16, 100, bytes, 10), ST_SUCCESS);
  const std::vector<CardLog::Received> sent = CommandsWithCode(host_command::kTimedTransfer);
  ASSERT_EQ(sent.size(), 1u);
  // The third word is the record's length in bytes: five data words x 4 = 20.
  EXPECT_EQ(sent[0].command, (HostWords{32, 16, 20, 0}));
  // A delay below 205 counts as 205: first word 0.
  EXPECT_EQ(sent[0].data, (std::vector<std::uint32_t>{0, 10, 2, 0x80, 0x81}));
  // (205 x 1.1 + 100) x 10 x 1.1 x 0.001 + 500 = 503.58.
  EXPECT_EQ(timeoutDuringExchange, 503u);
  EXPECT_EQ(micro_->HostCommandTimeoutMs.load(), 500u);
}

TEST_F(ZptMicro, TimedTransferRefusesADelayItsWordCannotHold) {
  const std::array<std::uint8_t, 1> bytes{0x80};
  // (214748569 - 205) x 20 = 4294967280, the last multiple of 20 in 32 bits.
  ASSERT_EQ(micro_->ZPTTimedTransfer(16, 214748569, bytes, 1), ST_SUCCESS);
  // One more would need (214748570 - 205) x 20 = 4294967300, which wraps to 4 in 32 bits and would
  // turn the longest delay into almost none. It is refused before anything is sent, hence the
  // single logged command.
  EXPECT_EQ(micro_->ZPTTimedTransfer(16, 214748570, bytes, 1), ST_ARG2_INVALID);
  const std::vector<CardLog::Received> sent = CommandsWithCode(host_command::kTimedTransfer);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].data[0], 4294967280u);
}

TEST_F(ZptMicro, TimedMoveSendsTopAtLeastStart) {
  ASSERT_EQ(micro_->ZPTTimedMove(16, 1000, 14, 5, 1, 0x80, 0x81), ST_SUCCESS);
  const std::vector<CardLog::Received> sent = CommandsWithCode(host_command::kTimedMove);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].command, (HostWords{34, 16, 24, 0}));
  // The requested top of 5 goes out as 14, the start value. Six data words make the 24 bytes
  // announced in the command.
  EXPECT_EQ(sent[0].data, (std::vector<std::uint32_t>{1000, 14, 14, 1, 0x80, 0x81}));
}

TEST_F(ZptMicro, TimedCommandsRefuseDevicesOutsideSevenBits) {
  const std::array<std::uint8_t, 1> bytes{0x80};
  // 0 and 128 lie just outside 1 to 127. The refusal comes before the wait is changed or a command
  // is sent, which the checks after the loop confirm.
  for (std::int32_t device : {0, 128}) {
    EXPECT_EQ(micro_->ZPTTimedTransfer(device, 450, bytes, 2), ST_ARG1_INVALID);
    EXPECT_EQ(micro_->ZPTTimedMove(device, 10, 2, 50, 1, 0x80, 0x81), ST_ARG1_INVALID);
  }
  EXPECT_TRUE(CommandsWithCode(host_command::kTimedTransfer).empty());
  EXPECT_TRUE(CommandsWithCode(host_command::kTimedMove).empty());
  EXPECT_EQ(micro_->HostCommandTimeoutMs.load(), 500u);
}

}  // namespace
}  // namespace tarvo::test
