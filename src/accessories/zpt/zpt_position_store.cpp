// Where the spectrograph's state lives: in the EEPROM or in spectrograph.ini,
// the same place the record came from. Positions are verified after each
// store, and reread until two readings agree.
#include "accessories/spectrograph_ini.h"
#include "accessories/zpt/zpt_control.h"

namespace tarvo::accessories {

namespace {

using namespace zpt_status;
using namespace zpt_eeprom;

constexpr int kStoreTries = 5;
constexpr int kApertureReadings = 5;
constexpr std::size_t kWavelengthCapacity = 16;  // 15 characters

std::int32_t FromStored(std::int32_t value) { return value == kUnknownByte ? -1 : value; }

}  // namespace

std::int32_t ZPTControl::StoreAperture(std::int32_t aperture) {
  for (int attempt = 0; attempt < kStoreTries; ++attempt) {
    if (record_.FromEEPROM != 0) {
      const auto byte = static_cast<std::uint8_t>(aperture == -1 ? kUnknownByte : aperture);
      if (record_.WriteByte(record_.Bank(kBankAperture), kCurrentAperture, byte) != ST_SUCCESS) {
        return kFailed;
      }
    } else if (record_.FromFile != 0) {
      if (!WriteIniInteger("Aperture", "Current Aperture", aperture, record_.IniPath)) {
        return kFailed;
      }
    } else {
      return kFailed;
    }
    std::int32_t stored = 0;
    if (ReadStoredAperture(stored) == kDone && stored == aperture) return kDone;
  }
  return kFailed;
}

std::int32_t ZPTControl::ReadStoredAperture(std::int32_t& aperture) {
  aperture = -1;
  if (record_.FromEEPROM == 0 && record_.FromFile == 0) return kFailed;
  const auto readOnce = [&](std::int32_t& value) {
    if (record_.FromFile != 0) {
      value = ReadIniInteger("Aperture", "Current Aperture", "-1", record_.IniPath);
      return true;
    }
    std::uint8_t byte = 0;
    if (record_.ReadByte(record_.Bank(kBankAperture), kCurrentAperture, byte) != ST_SUCCESS) {
      return false;
    }
    value = FromStored(byte);
    return true;
  };
  std::int32_t value = 0;
  // The EEPROM's first answer after other traffic is not trusted.
  if (record_.FromEEPROM != 0 && !readOnce(value)) return kFailed;
  std::int32_t previous = 0;
  for (int reading = 0; reading < kApertureReadings; ++reading) {
    if (!readOnce(value)) return kFailed;
    if (reading > 0 && value != previous) return kFailed;
    previous = value;
  }
  aperture = value;
  return kDone;
}

std::int32_t ZPTControl::StorePosition(std::int32_t position) {
  for (int attempt = 0; attempt < kStoreTries; ++attempt) {
    if (record_.FromEEPROM != 0) {
      const std::int32_t stored = position == -1 ? kUnknownByte : position;
      if (record_.WriteInt(stored, record_.Bank(kBankMain), kCurrentPosition) != kDone) {
        return kFailed;
      }
    } else if (record_.FromFile != 0) {
      if (!WriteIniInteger("Wavelength", "Current Position", position, record_.IniPath)) {
        return kFailed;
      }
    } else {
      return kFailed;
    }
    std::int32_t stored = 0;
    if (ReadStoredPosition(stored) == kDone && stored == position) return kDone;
  }
  return kFailed;
}

std::int32_t ZPTControl::ReadStoredPosition(std::int32_t& position) {
  position = -1;
  std::int32_t value = 0;
  if (record_.FromEEPROM != 0) {
    if (record_.ReadInt(value, record_.Bank(kBankMain), kCurrentPosition) != kDone) return kFailed;
  } else if (record_.FromFile != 0) {
    value = ReadIniInteger("Wavelength", "Current Position", "-1", record_.IniPath);
  } else {
    return kFailed;
  }
  position = FromStored(value);
  return kDone;
}

std::int32_t ZPTControl::StoreWavelength(float normalised) {
  if (record_.FromEEPROM != 0) {
    return record_.WriteFloat(normalised, record_.Bank(kBankMain), kCurrentWavelength);
  }
  if (record_.FromFile != 0) {
    return WriteIniNumber("Wavelength", "Current", "%8g", normalised, record_.IniPath) ? kDone
                                                                                       : kFailed;
  }
  return kFailed;
}

std::int32_t ZPTControl::ReadStoredWavelength(float& normalised) {
  if (record_.FromEEPROM != 0) {
    return record_.ReadFloat(normalised, record_.Bank(kBankMain), kCurrentWavelength);
  }
  if (record_.FromFile != 0) {
    normalised = static_cast<float>(
        ReadIniNumber("Wavelength", "Current", "0", record_.IniPath, kWavelengthCapacity));
    return kDone;
  }
  return kFailed;
}

std::int32_t ZPTControl::ReadParkMark(std::uint8_t& mark) {
  return record_.ReadByte(record_.Bank(kBankSpeeds), kParkMark, mark) == ST_SUCCESS ? kDone
                                                                                    : kFailed;
}

// Writes the EEPROM's park mark and reads it back, up to `tries` times.
std::int32_t ZPTControl::WriteParkMark(std::uint8_t mark, int tries) {
  for (int attempt = 0; attempt < tries; ++attempt) {
    std::uint8_t stored = 0;
    if (record_.WriteByte(record_.Bank(kBankSpeeds), kParkMark, mark) != ST_SUCCESS ||
        ReadParkMark(stored) != kDone) {
      return kFailed;
    }
    if (stored == mark) return kDone;
  }
  return kFailed;
}

}  // namespace tarvo::accessories
