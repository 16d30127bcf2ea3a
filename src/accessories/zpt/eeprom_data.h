// The camera-bus spectrograph's record: grating constants, the
// wavelength-to-steps polynomial with its worm-gear correction, aperture
// positions and labels, speed parameters and both drives' homing parameters.
//
// The spectrograph keeps it in its own EEPROM: four banks of 256 one-byte
// registers at the device addresses b, b+1, b+3 and b+4 (b = EEPROMBase),
// selected by writes to b+7. The file spectrograph.ini can stand in for it.
// The last successful read decides where the spectrograph keeps its state
// (positions, park mark): FromEEPROM or FromFile, never both.
//
// Every transfer goes through the controller's accessory I2C path, each
// single-register transfer after a 10 ms pause. The record has no lock; its
// owner (ZPTControl) is used from one thread at a time.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "accessories/homing_parameters.h"
#include "accessories/zpt/zpt_controller.h"
#include "tarvo.h"

namespace tarvo::accessories {

inline constexpr int kMaxGratings = 4;
inline constexpr int kMaxApertures = 16;
inline constexpr int kPolynomialTerms = 5;  // per grating, the x^4 coefficient first

// Where the record and the spectrograph's state live in the EEPROM.
namespace zpt_eeprom {
inline constexpr std::uint8_t kDefaultBase = 0x68;
// Bank offsets from EEPROMBase.
inline constexpr std::uint8_t kBankMain = 0;
inline constexpr std::uint8_t kBankAperture = 1;
inline constexpr std::uint8_t kBankSpeeds = 3;
inline constexpr std::uint8_t kBankHoming = 4;
inline constexpr std::uint8_t kBankSelect = 7;
// State kept by the spectrograph's operations.
inline constexpr std::uint8_t kVersionText = 0x32;  // bank main, 10 characters
inline constexpr std::size_t kVersionTextWidth = 10;
inline constexpr std::uint8_t kCurrentPosition = 0xEA;    // bank main, i32
inline constexpr std::uint8_t kCurrentWavelength = 0xEE;  // bank main, f32
inline constexpr std::uint8_t kCurrentAperture = 0x00;    // bank aperture, u8
inline constexpr std::uint8_t kParkMark = 0x10;           // bank speeds, u8
inline constexpr std::uint8_t kParked = 'c';
inline constexpr std::uint8_t kUnknownByte = 255;  // an unknown position or aperture
}  // namespace zpt_eeprom

// The decimal value of a structure version text ("4.50" -> 4.5); 0 when none.
double StructureVersion(const std::string& text);

class EEPROMData {
 public:
  explicit EEPROMData(ZptController& controller) : controller_(controller) {}

  // Reads the whole record from the EEPROM. 0 done; 1 when any transfer
  // failed: the flags are then unchanged (fields read before keep their values).
  std::int32_t ReadEEPROM();
  // Reads the record from spectrograph.ini; `path` is completed in place (an
  // empty directory is the current one, an empty name "spectrograph", an empty
  // extension ".ini"). Missing keys take their defaults. Answers 0.
  std::int32_t LoadFromFile(std::string& path);

  // The wavelength-drive step position of `wavelength` (nm) on grating 1..4:
  // 1 when the polynomial's value lies outside -1..1, the grating outside 1..4
  // or the position is not a finite 32-bit step count.
  std::int32_t WavelengthToSteps(float wavelength, std::int32_t grating) const;
  // Whether the polynomial gives a position for `wavelength` on `grating`.
  bool Reaches(float wavelength, std::int32_t grating) const;

  // One register: the I2C status.
  TarvoStatus ReadByte(std::int32_t device, std::int32_t reg, std::uint8_t& value);
  TarvoStatus WriteByte(std::int32_t device, std::int32_t reg, std::uint8_t value);
  // Four registers, low byte first, and texts of up to `width` registers (a
  // read stops at a zero byte; a write pads with zeros). 0 done, 1 when a
  // transfer failed.
  std::int32_t ReadInt(std::int32_t& value, std::int32_t device, std::int32_t reg);
  std::int32_t ReadFloat(float& value, std::int32_t device, std::int32_t reg);
  std::int32_t WriteInt(std::int32_t value, std::int32_t device, std::int32_t reg);
  std::int32_t WriteFloat(float value, std::int32_t device, std::int32_t reg);
  std::int32_t ReadString(std::string& text, std::size_t width, std::int32_t device,
                          std::int32_t reg);
  std::int32_t WriteString(const std::string& text, std::size_t width, std::int32_t device,
                           std::int32_t reg);

  // The device address of bank `offset` (zpt_eeprom::kBank...).
  std::int32_t Bank(std::uint8_t offset) const { return EEPROMBase + offset; }
  bool HasData() const { return FromEEPROM != 0 || FromFile != 0; }
  ZptController& Controller() { return controller_; }

  std::uint8_t FromEEPROM = 0;
  std::uint8_t FromFile = 0;
  std::string IdString;
  std::string IniPath;  // empty unless the record came from the file
  std::uint8_t EEPROMBase = zpt_eeprom::kDefaultBase;
  std::uint8_t I2CAddress = 16;
  HomingParameters WaveHoming{};
  SpeedSet WaveSet;
  HomingParameters ApertureHoming{};
  SpeedSet ApertureSet;
  std::array<float, kMaxGratings> Lines{};
  std::array<float, kMaxGratings> Blaze{};
  std::array<std::int32_t, kMaxGratings> GratingOffset{};
  std::int32_t DetectorOffset = 0;
  std::int32_t NumberGratings = 0;
  std::int32_t NumberApertures = 0;
  std::int32_t MaxPos = 0;
  std::int32_t MinPos = 0;
  float FocalLength = 0.0f;
  float AngularDeviation = 0.0f;
  float FocalPlaneTilt = 0.0f;
  std::int32_t MinDummies = 0;
  std::int32_t MinApertureDummies = 0;
  std::int32_t PulseDelay = 0;
  std::uint8_t SensorFix = 0;
  std::array<float, std::size_t{kMaxGratings} * kPolynomialTerms> Polynomial{};
  std::array<float, 3> Worm{};  // amplitude, period, phase
  std::array<std::int32_t, kMaxApertures> AperturePosition{};
  std::array<std::string, kMaxApertures> ApertureLabel;

 private:
  ZptController& controller_;
};

}  // namespace tarvo::accessories
