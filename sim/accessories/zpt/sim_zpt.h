// The simulated camera-bus spectrograph: an EEPROM of four banks, expander
// ports (first generation) or a stepper controller (second generation), two
// drives with their index holes and a grating turret.
//
// It learns everything from the bytes it is sent. First generation: a byte at
// the expander's address sets one port's six output lines (the port in the top
// two bits); a rising step line moves the port's drive one position, or two
// with the half-step line set; a one-byte read answers the inputs of the port
// last written. Second generation: the motor registers take a move's profile
// and start it; the move ends at its steps, at the sensor edge that its limit
// selector names, or at a limit switch.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <span>

#include "accessories/accessory_bus.h"

namespace tarvo::sim {

class SimZpt final : public BusDevice {
 public:
  static constexpr std::size_t kEepromBytes = 1024;
  static constexpr std::uint8_t kEepromBase = 0x68;

  SimZpt(bool stepper, std::span<const std::uint8_t, kEepromBytes> eeprom);

  bool Answers(std::uint8_t address) const override;
  bool Write(std::uint8_t address, std::uint8_t reg, std::uint8_t value) override;
  std::optional<std::uint8_t> Read(std::uint8_t address, std::uint8_t reg) override;
  bool BurstWrite(std::uint8_t address, std::span<const std::uint8_t> bytes) override;
  bool BurstRead(std::uint8_t address, std::span<std::uint8_t> bytes) override;

  // Drive 1 aperture, 2 wavelength.
  struct Drive {
    std::int32_t position = 50000;
    bool up = false;        // stepper direction register
    bool halfStep = false;  // stepper half-step register
    int selector = 0;       // 1..4: the sensor edge that ends the next move
    std::array<int, 2> stuck{-1, -1};
  };
  Drive& DriveOf(int drive) { return drive == 1 ? aperture_ : wave_; }
  std::int32_t grating = 1;
  int heldLimit = 0;  // 1 upper, 2 lower
  bool busy = false;
  bool jammed = false;  // the motors refuse to start
  std::set<std::uint8_t> ignored;
  std::int32_t bankSelections = 0;
  std::array<std::uint8_t, kEepromBytes> eeprom{};

 private:
  std::optional<std::size_t> BankOffset(std::uint8_t address) const;
  // The sensor as read: 0 or 1.
  int Sensor(const Drive& drive, int sensor) const;
  bool AtUpperLimit() const;
  bool AtLowerLimit() const;
  // One position step; false when a limit switch stops it.
  bool Step(Drive& drive, bool up, int size);
  std::uint8_t PortInputs(int port) const;
  void SetPort(int port, std::uint8_t bits);
  void AdvanceTurret();
  std::uint8_t WaveStatus() const;
  std::uint8_t ApertureStatus() const;
  void StepperRegister(std::uint8_t reg, std::uint8_t value);
  void RunStepperMove(Drive& drive, std::uint8_t firstParameter);
  bool SelectorReached(const Drive& drive) const;

  bool stepper_;
  std::uint8_t expander_;
  Drive aperture_;
  Drive wave_;
  std::array<std::uint8_t, 4> portOutputs_{};  // ports 1, 2, 4, 8
  int selectedPort_ = 4;
  std::array<std::uint8_t, 0x50> stepperRegisters_{};
};

// The first generation's timed commands, as the controller program runs them:
// host command 34 (a move of `steps` pulses written as its two port bytes) and
// 32 (`repetitions` writes of its bytes in turn). False when the command is
// malformed or a write was not acknowledged.
bool RunTimedMove(AccessoryBus& bus, std::uint8_t device, std::span<const std::uint32_t> words);
bool RunTimedTransfer(AccessoryBus& bus, std::uint8_t device, std::span<const std::uint32_t> words);

}  // namespace tarvo::sim
