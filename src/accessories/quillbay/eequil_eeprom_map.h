// Where the Quillbay spectrograph keeps each item in its own EEPROM.
//
// The EEPROM is eight banks of 256 one-byte registers; bank n is the I2C device
// at the record's EEPROMAddress + n (0x68 to 0x6F). Registers are read and
// written one at a time. A 32-bit integer or float takes four consecutive
// registers, low byte first; a text takes consecutive registers and ends with a
// zero byte or at its width.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tarvo::accessories::eequil {

inline constexpr std::uint8_t kDefaultEepromAddress = 0x68;
inline constexpr int kBankCount = 8;

// Banks.
inline constexpr int kIdentityBank = 0;    // identity texts, optics, current positions
inline constexpr int kFirstMotorBank = 1;  // bank 1 + axis: that motor's speeds and limits
inline constexpr int kWavelengthBank = 1;  // also turret 1, calibration, homing
inline constexpr int kSlitBank = 2;        // also turrets 2 and 3
inline constexpr int kFilterBank = 3;
inline constexpr int kShutterBank = 4;
inline constexpr int kWriteProtectBank = 7;

// Bank 0 registers, with the widths of the texts.
inline constexpr std::uint8_t kCommAddress = 0x00;  // one byte, must be 16
inline constexpr std::uint8_t kIdString = 0x01;
inline constexpr std::size_t kIdStringWidth = 20;
inline constexpr std::uint8_t kFormatVersion = 0x15;  // "major.minor"
inline constexpr std::size_t kFormatVersionWidth = 10;
inline constexpr std::uint8_t kSerialNo = 0x1F;  // first two characters: the model prefix
inline constexpr std::size_t kSerialNoWidth = 10;
inline constexpr std::uint8_t kDateOfManufacture = 0x29;
inline constexpr std::uint8_t kDate = 0x34;
inline constexpr std::size_t kDateWidth = 11;
inline constexpr std::size_t kDateReadWidth = 10;  // read back without the eleventh register
inline constexpr std::uint8_t kFocalLength = 0x3F;
inline constexpr std::uint8_t kAngularDeviation = 0x43;
inline constexpr std::uint8_t kFocalTilt = 0x47;
inline constexpr std::uint8_t kCurrentWavelength = 0x4B;  // normalised to 1200 lines/mm
inline constexpr std::uint8_t kCurrentSlit = 0x4F;
inline constexpr std::uint8_t kCurrentFilter = 0x53;
inline constexpr std::uint8_t kCurrentMirror = 0x57;
inline constexpr std::uint8_t kWavelengthSteps = 0x5B;  // not held in the record
inline constexpr std::uint8_t kInputSlitSteps = 0x5F;   // not held in the record
inline constexpr std::uint8_t kCurrentOutputSlit = 0x63;
inline constexpr std::uint8_t kOutputSlitSteps = 0x67;  // not held in the record

// Registers of each motor bank (bank 1 + axis).
inline constexpr std::uint8_t kMinDum = 0x00;
inline constexpr std::uint8_t kMaxDum = 0x04;
inline constexpr std::uint8_t kDelDum = 0x08;
inline constexpr std::uint8_t kMinSteps = 0x0C;
inline constexpr std::uint8_t kMaxSteps = 0x10;

// Bank 1, besides the wavelength drive's motor block.
inline constexpr std::uint8_t kTurret = 0x14;  // one byte
inline constexpr std::uint8_t kDetOffset = 0x46;
inline constexpr std::uint8_t kPoly = 0x4A;       // five floats
inline constexpr std::uint8_t kLinear = 0x5E;     // two floats
inline constexpr std::uint8_t kQuadratic = 0x66;  // nine floats, set by set
inline constexpr std::uint8_t kSinPhase = 0x8A;
inline constexpr std::uint8_t kSinFrequency = 0x8E;
inline constexpr std::uint8_t kSinAmplitude = 0x92;
inline constexpr std::uint8_t kHoming = 0x96;  // eighteen integers, each MINDUM before its MAXDUM
inline constexpr std::uint8_t kNoTurrets = 0xDE;  // one byte

// A turret block: the number of gratings (one byte), then per grating 1 to 3
// its lines per mm (float), blaze text (4 registers), offset and start (int).
struct TurretBlockPlace {
  int bank;
  std::uint8_t first;
};
inline constexpr std::array<TurretBlockPlace, 3> kTurretBlocks = {
    {{kWavelengthBank, 0x15}, {kSlitBank, 0x80}, {kSlitBank, 0xB1}}};
inline constexpr std::uint8_t kTurretNoGratings = 0;
inline constexpr std::uint8_t kTurretGratLines = 1;
inline constexpr std::uint8_t kTurretGratBlaze = 13;
inline constexpr std::size_t kGratBlazeWidth = 4;
inline constexpr std::uint8_t kTurretGratOffset = 25;
inline constexpr std::uint8_t kTurretGratStart = 37;

// Bank 2, besides the input slit's motor block.
inline constexpr std::uint8_t kPolySlit = 0x14;        // s1, w1, s2, w2
inline constexpr std::uint8_t kPolyOutputSlit = 0x54;  // s1, w1, s2, w2

// Bank 3, besides the filter wheel's motor block.
inline constexpr std::uint8_t kNoFilters = 0x14;  // one byte
inline constexpr std::uint8_t kFilterLabels = 0x15;
inline constexpr std::size_t kFilterLabelWidth = 10;     // no room for a terminator at full width
inline constexpr std::uint8_t kFilterSensorBits = 0x51;  // one byte per filter
inline constexpr std::uint8_t kFilterResetOffset = 0x5A;
inline constexpr std::uint8_t kFilterDelta = 0x5E;

// Bank 4, besides the flipper mirror's motor block.
inline constexpr std::uint8_t kShutterMode = 0x80;  // one byte
inline constexpr std::uint8_t kShutterType = 0x81;  // one byte
inline constexpr std::uint8_t kShutterOpenTime = 0x82;
inline constexpr std::uint8_t kShutterCloseTime = 0x86;
inline constexpr std::uint8_t kShutterFreqLimit = 0x8A;
inline constexpr std::uint8_t kShutterCustomBgMode = 0x8E;  // one byte
inline constexpr std::uint8_t kShutterCustomAqMode = 0x8F;  // one byte

// Bank 7: the write-protect register and the two values that lift it, in order.
inline constexpr std::uint8_t kWriteProtect = 0xFF;
inline constexpr std::uint8_t kWriteEnableFirst = 0x02;
inline constexpr std::uint8_t kWriteEnableSecond = 0x06;

inline constexpr std::uint8_t OffsetRegister(std::uint8_t first, int index) {
  return static_cast<std::uint8_t>(first + 4 * index);
}

}  // namespace tarvo::accessories::eequil
