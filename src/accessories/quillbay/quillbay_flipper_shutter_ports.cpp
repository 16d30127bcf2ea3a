// The flipper mirror, the shutter and the accessory ports.
#include <array>

#include "accessories/quillbay/eequil_eeprom_map.h"
#include "accessories/quillbay/quillbay.h"
#include "accessories/quillbay/quillbay_registers.h"
#include "accessories/spectrograph_ini.h"
#include "platform/clock.h"

namespace tarvo::accessories {

namespace {

using namespace quillbay;

// Added after the motor reads idle, to let the mirror come to rest. ResetFlipper waits it a second
// time after SetFlipperPort has already done so, 400 ms in all.
constexpr std::uint32_t kFlipperSettleMs = 200;
constexpr float kMsPerSecond = 1000.0f;
constexpr std::string_view kShutterSection = "shutter";

}  // namespace

// The register is selected by a burst write before it is read. The sense is inverted: a clear
// kFlipperAtPortBit gives true. On failure the caller's value is left untouched.
int Quillbay::GetFlipperPort(bool& port) {
  const std::array<std::uint8_t, 1> select = {status::kFlipper};
  if (Record->I2CBurstWrite(kStatusDevice, select) != ST_SUCCESS) return kFailed;
  std::uint8_t bits = 0;
  if (Record->I2CRead(kStatusDevice, status::kFlipper, bits) != ST_SUCCESS) return kFailed;
  port = (bits & status::kFlipperAtPortBit) == 0;
  return kDone;
}

// The mirror swings between its two positions in one move of its full travel.
int Quillbay::SetFlipperPort(bool port) {
  bool current = false;
  // The sensor is read first because the move below is relative and covers the whole travel:
  // starting it with the mirror already at the wanted end would drive it on from there.
  if (GetFlipperPort(current) != kDone) return kFailed;
  if (current == port) return kDone;
  // Move takes the step size and direction from these control bytes, so both must be set before it
  // is called.
  FlipperControl[kDoubleStep] = 0;
  FlipperControl[kDirection] = port ? 1 : 0;
  // Move refuses a count below 1, so a record without a travel for this axis ends here with
  // kFailed.
  if (Move(kFlipperMirror, Record->MaxSteps[kFlipperMirror], 0) != kDone) return kFailed;
  if (WaitUntilIdle(kFlipperMirror) != kDone) return kFailed;
  platform::SleepMs(kFlipperSettleMs);
  return kDone;
}

// Brings the mirror to the position GetFlipperPort reports as true. If it stands there already,
// nothing moves and no settling time is spent.
int Quillbay::ResetFlipper() {
  bool current = false;
  if (GetFlipperPort(current) != kDone) return kFailed;
  if (current) return kDone;
  const int result = SetFlipperPort(true);
  if (result != kDone) return result;
  if (WaitUntilIdle(kFlipperMirror) != kDone) return kFailed;
  platform::SleepMs(kFlipperSettleMs);
  return kDone;
}

// Only mode 1 opens; every other value, such as 0 or 2, closes. The command does not touch the
// ShutterMode kept in the record.
int Quillbay::SetShutter(int mode) {
  const std::uint8_t code = mode == 1 ? command::kOpenShutter : command::kCloseShutter;
  return Record->I2CWrite(CommAddress, code, 0) == ST_SUCCESS ? kDone : kFailed;
}

// Answers from the record alone, without asking the device, and so cannot fail. Times are turned
// from milliseconds into seconds: a stored 250 is given as 0.25.
int Quillbay::GetShutterSettings(int& type, int& mode, int& customBgMode, int& customAqMode,
                                 float& closingTime, float& openingTime, float& frequencyLimit) {
  const EEQuilData& record = *Record;
  type = record.ShutterType;
  mode = record.ShutterMode;
  customBgMode = record.ShutterCustomBgMode;
  customAqMode = record.ShutterCustomAqMode;
  closingTime = record.ShutterCloseTime / kMsPerSecond;
  openingTime = record.ShutterOpenTime / kMsPerSecond;
  frequencyLimit = record.ShutterFreqLimit;
  return kDone;
}

// The record keeps the times in milliseconds.
int Quillbay::SetShutterSettings(std::int8_t type, std::int8_t mode, std::int8_t customBgMode,
                                 std::int8_t customAqMode, float closingTime, float openingTime,
                                 float frequencyLimit) {
  // The record takes all the values before anything is stored, so they are what GetShutterSettings
  // returns from then on, even when storing fails and the answer is kFailed.
  EEQuilData& record = *Record;
  record.ShutterType = type;
  record.ShutterMode = mode;
  record.ShutterCustomBgMode = customBgMode;
  record.ShutterCustomAqMode = customAqMode;
  record.ShutterCloseTime = closingTime * kMsPerSecond;
  record.ShutterOpenTime = openingTime * kMsPerSecond;
  record.ShutterFreqLimit = frequencyLimit;
  // The EEPROM comes first: when both source flags are set, only it is written and the ini file is
  // left as it was. EnableWrite has to precede the first write.
  if (record.FromEEPROM != 0) {
    record.EnableWrite();
    const std::uint8_t bank = record.BankAddress(eequil::kShutterBank);
    const auto byte = [&](std::int8_t value, std::uint8_t reg) {
      return record.WriteByteVerified(static_cast<std::uint8_t>(value), bank, reg) == kDone;
    };
    const auto number = [&](float value, std::uint8_t reg) {
      return record.WriteFloatVerified(value, bank, reg) == kDone;
    };
    // The chain stops at the first write that fails; values before it are already stored and those
    // after it keep their old contents. The times are taken from the record, not from the
    // arguments, because the stored unit is milliseconds: an openingTime of 0.25 is written as
    // 250.
    return byte(mode, eequil::kShutterMode) && byte(type, eequil::kShutterType) &&
                   byte(customBgMode, eequil::kShutterCustomBgMode) &&
                   byte(customAqMode, eequil::kShutterCustomAqMode) &&
                   number(record.ShutterOpenTime, eequil::kShutterOpenTime) &&
                   number(record.ShutterCloseTime, eequil::kShutterCloseTime) &&
                   number(record.ShutterFreqLimit, eequil::kShutterFreqLimit)
               ? kDone
               : kFailed;
  }
  if (record.FromFile != 0) {
    const std::string& path = record.IniPath;
    const auto integer = [&](std::string_view key, std::int8_t value) {
      return WriteIniInteger(kShutterSection, key, value, path);
    };
    const auto number = [&](std::string_view key, float value) {
      // The %g format keeps six significant digits, so a time of 1234.567 ms is written as
      // 1234.57.
      return WriteIniNumber(kShutterSection, key, "%g", value, path);
    };
    return integer("SHUTTERMODE", mode) && integer("SHUTTERTYPE", type) &&
                   integer("SHUTTERCUSTOMBGMODE", customBgMode) &&
                   integer("SHUTTERCUSTOMAQMODE", customAqMode) &&
                   number("SHUTTEROPENTIME", record.ShutterOpenTime) &&
                   number("SHUTTERCLOSETIME", record.ShutterCloseTime) &&
                   number("SHUTTERFREQLIMIT", record.ShutterFreqLimit)
               ? kDone
               : kFailed;
  }
  // With neither source there is nowhere to store the settings. The record still holds them, but
  // the caller is told that they were not kept.
  return kFailed;
}

// The status device takes all outputs at once, as one byte made of kPorts plus the bits of the
// ports that are on. PortBits remembers that set, so that changing one port leaves the others as
// they are.
int Quillbay::SetPort(int port, bool on) {
  if (port < 0 || port >= static_cast<int>(kPortBits.size())) return kFailed;
  const std::uint32_t bit = kPortBits[static_cast<std::size_t>(port)];
  const std::uint32_t bits = on ? PortBits | bit : PortBits & ~bit;
  const std::array<std::uint8_t, 1> outputs = {static_cast<std::uint8_t>(status::kPorts + bits)};
  if (Record->I2CBurstWrite(kStatusDevice, outputs) != ST_SUCCESS) return kFailed;
  // Updated only after the write has succeeded, so that PortBits keeps describing the last outputs
  // the device accepted.
  PortBits = bits;
  return kDone;
}

int Quillbay::GetPort(int port, bool& on) {
  // Output ports are answered from PortBits, without bus traffic; only kInputPort is read from the
  // device.
  if (port >= 0 && port < static_cast<int>(kPortBits.size())) {
    on = (PortBits & kPortBits[static_cast<std::size_t>(port)]) != 0;
    return kDone;
  }
  if (port != kInputPort) return kFailed;
  std::uint8_t inputs = 0;
  // The register number is the same byte SetPort last sent. A bare kPorts would be the code for
  // all outputs off, so the current bits must go with it.
  if (Record->I2CRead(kStatusDevice, static_cast<std::uint8_t>(status::kPorts + PortBits),
                      inputs) != ST_SUCCESS) {
    return kFailed;
  }
  on = (inputs & status::kPort3Input) != 0;
  return kDone;
}

// A failed read counts as no accessory. The bit is inverted, set when nothing is attached, and it
// is tested only after the read has succeeded.
bool Quillbay::IsAccessoryPresent() {
  std::uint8_t inputs = 0;
  return Record->I2CRead(kStatusDevice, static_cast<std::uint8_t>(status::kPorts + PortBits),
                         inputs) == ST_SUCCESS &&
         (inputs & status::kNoAccessory) == 0;
}

}  // namespace tarvo::accessories
