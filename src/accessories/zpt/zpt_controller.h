// What the camera-bus spectrograph needs from the camera's controller: the
// accessory I2C path, the stepper and timed-move operations, a pause, the
// accessory marker and the controller program's version. The camera's Micro
// implements it; tests may put anything behind it.
//
// Statuses are the library's (ST_SUCCESS when done).
#pragma once

#include <cstdint>
#include <span>

#include "tarvo.h"

namespace tarvo::accessories {

// The accessory marker of a controller that has no spectrograph marked.
inline constexpr std::int32_t kNoAccessoryMarker = -999;

// The limits of a stepper move, as the controller reports them back.
struct StepperMoveResult {
  std::int32_t rampSteps = 0;
  std::int32_t flatSteps = 0;
};

// The arguments of one stepper move (see ZptController::ZPTMove).
struct StepperMove {
  std::int32_t device = 0;
  std::int32_t steps = 0;
  std::int32_t min = 0;    // shortest delay (full speed)
  std::int32_t max = 0;    // start delay
  std::int32_t delta = 0;  // change of delay per ramp step
  bool halfStep = false;
  bool up = false;  // direction: towards higher positions
  std::int32_t motor = 0;
  std::int32_t limitSelector = 0;  // 0: none; 1..4 the sensor edge that ends the move
};

class ZptController {
 public:
  virtual ~ZptController() = default;

  // One register, each after a 10 ms pause; the burst transfers without one.
  virtual TarvoStatus AccessoryI2CWrite(std::int32_t device, std::int32_t reg,
                                        std::uint8_t value) = 0;
  virtual TarvoStatus AccessoryI2CRead(std::int32_t device, std::int32_t reg,
                                       std::uint8_t& value) = 0;
  virtual TarvoStatus AccessoryI2CBurstWrite(std::int32_t device,
                                             std::span<const std::uint8_t> data) = 0;
  virtual TarvoStatus AccessoryI2CBurstRead(std::int32_t device, std::span<std::uint8_t> data) = 0;

  // A 24-bit value, low byte first, to `firstReg` and the two registers after it.
  virtual void ZPTWriteRegisters(std::int32_t device, std::int32_t value,
                                 std::int32_t firstReg) = 0;
  // 1 busy, 0 idle, -1 the status could not be read.
  virtual std::int32_t ZPTMotorBusy(std::int32_t motor) = 0;
  // A move of the stepper controller; `result` gets its ramp and flat steps.
  virtual TarvoStatus ZPTMove(const StepperMove& move, StepperMoveResult& result) = 0;
  // A move that the controller program times itself: `steps` pulses written as
  // the two port bytes, ramped from `start` to `top`.
  virtual TarvoStatus ZPTTimedMove(std::int32_t device, std::int32_t steps, std::int32_t start,
                                   std::int32_t top, std::int32_t ramp, std::uint8_t byte0,
                                   std::uint8_t byte1) = 0;
  // `repetitions` writes of `bytes` in turn, `delay` apart.
  virtual TarvoStatus ZPTTimedTransfer(std::int32_t device, std::int32_t delay,
                                       std::span<const std::uint8_t> bytes,
                                       std::int32_t repetitions) = 0;

  // Waits at least `ms` milliseconds.
  virtual void DelayMs(float ms) = 0;
  // -999 when the controller has no spectrograph marked.
  virtual std::int32_t GetAccessoryMarker() const = 0;
  // The controller program's version (read from the controller).
  virtual std::int32_t ControllerProgramVersion() = 0;
};

}  // namespace tarvo::accessories
