// The camera-bus spectrograph's motor transfers: the stepper controller's
// registers on the camera's I2C bus, and the timed moves and transfers that
// the controller program runs (host commands 34 and 32).
#include <algorithm>
#include <limits>
#include <vector>

#include "accessories/zpt/zpt_stepper.h"
#include "controller/micro.h"
#include "controller/zpt_motion.h"
#include "platform/byte_order.h"

namespace tarvo {
namespace {

using namespace host_command;

using namespace accessories::zpt_stepper;

constexpr std::uint8_t kBusyCommand = 0xC3;
constexpr std::uint8_t kBusyCommandSecondPath = 0xC4;
constexpr std::int32_t kLimitResetRegister = 0x10;
constexpr std::int32_t kFirstWaveSelector = 0x42;
constexpr std::int32_t kFirstApertureSelector = 0x43;
constexpr float kBusyPollPauseMs = 10.0f;

constexpr std::int32_t kFirstTransferDelay = 205;
constexpr std::uint32_t kDelayUnitsPerStep = 20;
constexpr std::int32_t kLongestTransferDelay =
    kFirstTransferDelay +
    static_cast<std::int32_t>(std::numeric_limits<std::uint32_t>::max() / kDelayUnitsPerStep);

// The registers of one stepper motor: reset, half step, direction, the first
// parameter register and start.
struct StepperRegisters {
  std::int32_t reset, halfStep, direction, parameters, start;
};
constexpr std::array<StepperRegisters, 5> kStepperRegisters{{
    {0x11, 0x0D, 0x0E, 0x01, 0x0F},
    {0x25, 0x21, 0x22, 0x15, 0x23},
    {0x11, 0x12, 0x13, 0x01, 0x14},
    {0x25, 0x26, 0x2F, 0x15, 0x30},
    {0x25, 0x3E, 0x3F, 0x15, 0x31},
}};

bool ValidTimedDevice(std::int32_t device) { return device >= 1 && device <= 127; }

}  // namespace

// The long exchange of a timed move gets its own wait; the usual one is put
// back afterwards.
class Micro::ScopedHostCommandTimeout {
 public:
  ScopedHostCommandTimeout(Micro& micro, std::uint32_t ms)
      : micro_(micro), previous_(micro.HostCommandTimeoutMs.exchange(ms)) {}
  ~ScopedHostCommandTimeout() { micro_.HostCommandTimeoutMs.store(previous_); }
  ScopedHostCommandTimeout(const ScopedHostCommandTimeout&) = delete;
  ScopedHostCommandTimeout& operator=(const ScopedHostCommandTimeout&) = delete;

 private:
  Micro& micro_;
  std::uint32_t previous_;
};

void Micro::ZPTWriteRegisters(std::int32_t device, std::int32_t value, std::int32_t firstReg) {
  for (std::int32_t i = 0; i < 3; ++i) {
    const auto byte = static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i));
    if (GetAccessoryMarker() == kNoAccessory) {
      I2CWrite(device, firstReg + i, byte);
    } else {
      AccessoryI2CWrite(device, firstReg + i, byte);
    }
  }
}

std::int32_t Micro::ZPTMotorBusy(std::int32_t motor) {
  const std::uint8_t command = DevaSysDeviceIndex() >= 0 ? kBusyCommandSecondPath : kBusyCommand;
  const std::array<std::uint8_t, 1> data{command};
  I2CBurstWrite(kStatusDevice, data);
  std::uint8_t status = 0;
  const TarvoStatus read = I2CRead(kStatusDevice, command, status);
  DelayMs(kBusyPollPauseMs);
  if (read != ST_SUCCESS) return -1;
  const bool apertureGroup = motor == 1 || motor == 3 || motor == 4;
  const std::uint8_t mask = apertureGroup ? 0x1C : 0x03;
  return (status & mask) != 0 ? 1 : 0;
}

bool Micro::WaitForStepperIdle(std::int32_t motor) {
  for (int poll = 0; poll < kIdlePolls; ++poll) {
    if (ZPTMotorBusy(motor) == 0) return true;
  }
  return false;
}

TarvoStatus Micro::ZPTMove(const accessories::StepperMove& request,
                           accessories::StepperMoveResult& result) {
  if (request.steps < 1) return ST_ARG2_INVALID;
  if (request.motor < 0 || request.motor >= static_cast<std::int32_t>(kStepperRegisters.size())) {
    return 0;
  }
  accessories::StepperMove move = request;
  move.delta = std::max(move.delta, 3);
  const StepperRegisters& regs = kStepperRegisters[static_cast<std::size_t>(move.motor)];
  const bool waveMotor = move.motor == kWaveMotor;
  if (!WaitForStepperIdle(move.motor)) return ST_HARDWARE_ERROR;
  if (waveMotor) {
    std::uint8_t status = 0;
    const TarvoStatus read = I2CRead(kStatusDevice, kWaveStatus, status);
    if (read != ST_SUCCESS) return read;
    I2CWrite(move.device, kLimitResetRegister, 0);
    const bool lower = (status & kLowerLimitBit) != 0;
    const bool upper = (status & kUpperLimitBit) != 0;
    if ((lower && !move.up) || (upper && !lower && move.up)) return ST_SPECTROGRAPH_LIMIT;
  }
  // A half-step move takes its steps in pairs; an odd one first goes alone.
  if (move.halfStep && move.steps % 2 != 0) {
    accessories::StepperMove single = move;
    single.steps = 1;
    single.halfStep = false;
    const TarvoStatus first = ZPTMove(single, result);
    if (!WaitForStepperIdle(move.motor)) return ST_HARDWARE_ERROR;
    if (move.steps == 1) return first;
    move.steps -= 1;
  }
  const bool selector = move.limitSelector >= 1 && move.limitSelector <= 4;
  const std::int32_t selectorOffset = 2 * (move.limitSelector - 1);
  I2CWrite(move.device, regs.reset, 0);
  if (waveMotor && selector) I2CWrite(kSelectorDevice, kFirstWaveSelector + selectorOffset, 0);
  if (move.up) I2CWrite(move.device, regs.direction, 0);
  if (move.halfStep) move.steps /= 2;
  if (move.motor == kApertureMotor && selector) {
    I2CWrite(kSelectorDevice, kFirstApertureSelector + selectorOffset, 0);
  }
  if (move.halfStep) I2CWrite(move.device, regs.halfStep, 0);

  const StepperProfile profile = MakeStepperProfile(move.steps, move.min, move.max, move.delta);
  ZPTWriteRegisters(move.device, profile.top, regs.parameters);
  ZPTWriteRegisters(move.device, profile.delta - 3, regs.parameters + 3);
  ZPTWriteRegisters(move.device, profile.ramp - 1, regs.parameters + 6);
  ZPTWriteRegisters(move.device, profile.flat, regs.parameters + 9);
  result = {profile.ramp, profile.flat};
  return I2CWrite(move.device, regs.start, 0);
}

TarvoStatus Micro::ZPTTimedMove(std::int32_t device, std::int32_t steps, std::int32_t start,
                                std::int32_t top, std::int32_t ramp, std::uint8_t byte0,
                                std::uint8_t byte1) {
  if (!ValidTimedDevice(device)) return ST_ARG1_INVALID;
  if (ramp < 1) return ST_ARG5_INVALID;
  const TimedMoveSpeeds speeds = MakeTimedMoveSpeeds(steps, start, top, ramp);
  std::vector<std::uint8_t> data;
  for (std::uint32_t word :
       {static_cast<std::uint32_t>(steps), static_cast<std::uint32_t>(speeds.start),
        static_cast<std::uint32_t>(speeds.top), static_cast<std::uint32_t>(ramp),
        std::uint32_t{byte0}, std::uint32_t{byte1}}) {
    AppendLittleEndian(data, word);
  }
  ScopedHostCommandTimeout timeout(*this, TimedMoveTimeoutMs(steps, speeds, ramp));
  HostWords reply{};
  return SendHostCommand(
      {kTimedMove, static_cast<std::uint32_t>(device), static_cast<std::uint32_t>(data.size()), 0},
      reply, data);
}

TarvoStatus Micro::ZPTTimedTransfer(std::int32_t device, std::int32_t delay,
                                    std::span<const std::uint8_t> bytes, std::int32_t repetitions) {
  if (!ValidTimedDevice(device)) return ST_ARG1_INVALID;
  const std::int32_t d = std::max(delay, kFirstTransferDelay);
  // The controller takes the delay in one 32-bit word.
  if (d > kLongestTransferDelay) return ST_ARG2_INVALID;
  std::vector<std::uint8_t> data;
  const std::uint32_t delayUnits =
      static_cast<std::uint32_t>(d - kFirstTransferDelay) * kDelayUnitsPerStep;
  AppendLittleEndian(data, delayUnits);
  AppendLittleEndian(data, static_cast<std::uint32_t>(repetitions));
  AppendLittleEndian(data, static_cast<std::uint32_t>(bytes.size()));
  for (std::uint8_t byte : bytes) AppendLittleEndian(data, byte);
  ScopedHostCommandTimeout timeout(*this, TimedTransferTimeoutMs(d, repetitions));
  HostWords reply{};
  return SendHostCommand({kTimedTransfer, static_cast<std::uint32_t>(device),
                          static_cast<std::uint32_t>(data.size()), 0},
                         reply, data);
}

std::int32_t Micro::ControllerProgramVersion() { return GetFirmwareVersion().ProgramVersion; }

}  // namespace tarvo
