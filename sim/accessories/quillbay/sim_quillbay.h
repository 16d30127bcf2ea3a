// A simulated Quillbay spectrograph: its EEPROM banks, its motor controller
// with five stepper axes, and its status device, as quillbay_sim_control.h
// describes them. Used under the simulator's lock (accessory_bus.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <utility>
#include <vector>

#include "accessories/accessory_bus.h"

namespace tarvo::sim {

class SimQuillbay final : public BusDevice {
 public:
  static constexpr std::uint8_t kController = 0x10;
  static constexpr std::uint8_t kStatusDevice = 0x11;
  static constexpr std::uint8_t kFirstBank = 0x68;
  static constexpr int kBanks = 8;
  static constexpr std::size_t kEepromSize = 256 * kBanks;
  static constexpr int kAxes = 5;
  static constexpr int kDevices = kAxes + 1;  // the axes and an accessory on the ports

  explicit SimQuillbay(std::span<const std::uint8_t> image);

  bool Answers(std::uint8_t address) const override;
  bool Write(std::uint8_t address, std::uint8_t reg, std::uint8_t value) override;
  std::optional<std::uint8_t> Read(std::uint8_t address, std::uint8_t reg) override;
  bool BurstWrite(std::uint8_t address, std::span<const std::uint8_t> bytes) override;
  bool BurstRead(std::uint8_t address, std::span<std::uint8_t> bytes) override;

  // For the control functions. A detached Quillbay answers no address.
  bool attached() const { return attached_; }
  void Detach() { attached_ = false; }
  const std::array<std::uint8_t, kEepromSize>& eeprom() const { return eeprom_; }
  std::int32_t Position(int axis) const { return axes_[Index(axis)].position; }
  bool Running(int axis) const;
  std::uint32_t MovesStarted(int axis) const { return axes_[Index(axis)].starts; }
  bool shutterOpen() const { return shutterOpen_; }
  std::uint8_t portOutputs() const { return portOutputs_; }
  std::uint8_t homingMode() const { return homingMode_; }
  std::uint32_t eepromWrites() const { return eepromWrites_; }
  bool writeEnabled() const { return protect_ == Protection::kEnabled; }
  const std::vector<std::pair<std::uint8_t, std::uint8_t>>& controllerLog() const {
    return controllerLog_;
  }
  void ClearLog() { controllerLog_.clear(); }

  void SetPosition(int axis, std::int32_t steps);
  void Settle();
  void StickSensor(int axis, bool on);
  void SpoilEepromByte(int bank, std::uint8_t reg, bool on);
  void Silence(std::uint8_t address, bool on);
  void SetPresent(int device, bool present) { present_[Index(device)] = present; }
  void SetPortInput(bool level) { portInput_ = level; }

 private:
  struct Axis {
    std::int32_t position = 0;
    std::int64_t remaining = 0;  // steps still to go, signed by direction
    int busyReads = 0;           // reads for which the busy bit stays set at least
    std::uint32_t starts = 0;
    std::optional<std::uint8_t> stuckSensor;
    bool forward = false;  // pending for the next start
    bool stepMode = false;
  };
  struct Group {
    bool armed = false;        // first command seen since the last start
    std::optional<int> units;  // move type: 0 ramped, 1 or 2 units
    std::array<std::uint8_t, 12> parameters{};
  };
  enum class Protection { kProtected, kFirstSeen, kEnabled };

  static std::size_t Index(int i) { return static_cast<std::size_t>(i); }

  // EEPROM (sim_quillbay.cpp).
  bool IsBank(std::uint8_t address) const;
  bool WriteEeprom(std::uint8_t address, std::uint8_t reg, std::uint8_t value);
  // Status device (sim_quillbay.cpp).
  std::uint8_t StatusRegister(std::uint8_t reg) const;
  bool WriteStatus(std::span<const std::uint8_t> bytes);
  // Motor controller, motion and sensors (sim_quillbay_motors.cpp).
  bool Command(std::uint8_t reg, std::uint8_t value);
  bool Start(int axis);
  void Advance();
  void CountRead();
  std::uint8_t BusyBits() const;
  std::uint8_t Sensor(int axis) const;
  std::uint8_t SensorAt(int axis, std::int32_t position) const;

  bool attached_ = true;
  std::array<std::uint8_t, kEepromSize> eeprom_{};
  std::array<std::uint8_t, kBanks> bankPointer_{};
  Protection protect_ = Protection::kProtected;
  std::set<std::size_t> spoiled_;
  std::set<std::uint8_t> silenced_;
  std::uint32_t eepromWrites_ = 0;

  std::array<Axis, kAxes> axes_{};
  std::array<Group, 2> groups_{};
  std::array<bool, kDevices> present_ = {true, true, true, true, true, true};
  bool shutterOpen_ = false;
  std::uint8_t homingMode_ = 0;
  std::uint8_t portOutputs_ = 0;
  bool portInput_ = false;
  std::uint8_t selected_ = 0;
  std::array<std::uint8_t, 256> control_{};  // values written by two-byte selects
  std::vector<std::pair<std::uint8_t, std::uint8_t>> controllerLog_;
};

// The factory image of format version "major.minor" (see quillbay_sim_control.h).
std::vector<std::uint8_t> QuillbayFactoryImage(int major, int minor);

}  // namespace tarvo::sim
