// Quillbay's life cycle, identity and configuration.
#include "accessories/quillbay/quillbay.h"

#include <algorithm>
#include <filesystem>

#include "accessories/quillbay/eequil_eeprom_map.h"
#include "accessories/quillbay/quillbay_registers.h"
#include "accessories/spectrograph_path.h"
#include "platform/path.h"
#include "platform/text.h"

namespace tarvo::accessories {

namespace {

using namespace quillbay;

constexpr std::string_view kMakerTag = "tarvo";
constexpr std::string_view kModelPrefix = "QJ";
constexpr int kLastTransferStep = 99;
// From this length on, GetSerialNumber hands the serial number over uncut.
constexpr int kWholeSerialLength = 20;

bool FileExists(const std::string& path) {
  std::error_code error;
  // The overload with an error code does not throw for a path that cannot be examined; it answers
  // false, as for a directory.
  return std::filesystem::is_regular_file(platform::NativePath(path), error);
}

}  // namespace

Quillbay::Quillbay(TI2CInterface* i2c, std::uint8_t adapterFlag)
    : Record(std::make_unique<EEQuilData>(i2c, adapterFlag)) {}

bool Quillbay::HasConfiguration() const { return Record->FromEEPROM != 0 || Record->FromFile != 0; }

// Returns a reference to the member itself, so what is written through it stays. Any axis without
// a case of its own gets the wavelength drive's flags.
Quillbay::StatusFlags& Quillbay::StatusOf(int axis) {
  switch (axis) {
    case kInputSlit:
      return SlitStatus;
    case kFilterWheel:
      return FilterStatus;
    case kFlipperMirror:
      return FlipperStatus;
    case kOutputSlit:
      return OutputSlitStatus;
    default:
      return WaveStatus;
  }
}

Quillbay::ControlBytes& Quillbay::ControlOf(int axis) {
  switch (axis) {
    case kInputSlit:
      return SlitControl;
    case kFilterWheel:
      return FilterControl;
    case kFlipperMirror:
      return FlipperControl;
    case kOutputSlit:
      return OutputSlitControl;
    default:
      return WaveControl;
  }
}

// Asks the EEPROM directly, so it works before any configuration is read. A failed transfer counts
// as no match. Only as many characters as each tag has are read, five and then two.
bool Quillbay::CheckID() {
  const std::uint8_t bank0 = Record->BankAddress(eequil::kIdentityBank);
  std::string maker;
  std::string serial;
  if (Record->ReadText(maker, kMakerTag.size(), bank0, eequil::kIdString) != kDone) return false;
  if (Record->ReadText(serial, kModelPrefix.size(), bank0, eequil::kSerialNo) != kDone) {
    return false;
  }
  return EqualsIgnoringCase(maker.substr(0, kMakerTag.size()), kMakerTag) &&
         EqualsIgnoringCase(serial.substr(0, kModelPrefix.size()), kModelPrefix);
}

// Whatever the configuration's source answered, the motor controller's
// address is taken and every axis is set to report its plain status.
void Quillbay::TakeConfiguration() {
  // Taken before the loop because StatusDevice() is derived from it, as this address plus one.
  CommAddress = Record->CommAddress;
  for (const int axis : {kWavelengthDrive, kInputSlit, kOutputSlit, kFilterWheel, kFlipperMirror}) {
    // Cleared before the selection, so that the axis asks for the plain form of its register and
    // not the sensor form. The first selection that fails ends the loop.
    ControlOf(axis)[kSensorSelect] = 0;
    if (SelectStatusRegister(axis) != kDone) break;
  }
}

int Quillbay::Initialise(const std::optional<std::string>& path) {
  int result = kFailed;
  // Only an absent path means the EEPROM; an empty string is still a path and goes through
  // completion.
  if (!path) {
    result = Record->ReadEEPROM();
  } else if (FileExists(CompleteSpectrographPath(*path))) {
    // LoadFromFile changes its argument and completes it itself, so it gets a copy of the path as
    // given. When the file does not exist the record is not touched and the answer stays kFailed.
    std::string completed = *path;
    result = Record->LoadFromFile(completed);
  }
  TakeConfiguration();
  return result;
}

void Quillbay::InitialiseStep(int step) {
  Record->TransferStep(step);
  // Steps before the last only transfer. After step 99 the configuration is taken even when a step
  // failed; StepError decides only whether the record is marked as read from the EEPROM.
  if (step != kLastTransferStep) return;
  if (Record->StepError == 0) Record->FromEEPROM = 1;
  TakeConfiguration();
}

int Quillbay::GetSerialNumber(std::string& text, int length) {
  std::string serial;
  if (Record->ReadText(serial, eequil::kSerialNoWidth, Record->BankAddress(eequil::kIdentityBank),
                       eequil::kSerialNo) != kDone) {
    return kFailed;
  }
  if (length < kWholeSerialLength) {
    // A length of 6 leaves five characters. A length of 0 or less leaves none: without the lower
    // bound, -1 would become a huge size. The minimum keeps resize from padding a short serial
    // number with zero bytes.
    serial.resize(std::min(serial.size(), static_cast<std::size_t>(std::max(length - 1, 0))));
  }
  text = serial;
  return kDone;
}

int Quillbay::GetOpticalParameters(float& focalLength, float& angularDeviation, float& focalTilt) {
  // Cleared first, so that the caller gets zeros, not old values, along with kNoConfiguration.
  focalLength = angularDeviation = focalTilt = 0.0f;
  if (!HasConfiguration()) return kNoConfiguration;
  focalLength = Record->FocalLength;
  angularDeviation = Record->AngularDeviation;
  focalTilt = Record->FocalTilt;
  return kDone;
}

// The answers are constants, so no configuration is needed: true gives 180 to 1000 with flag 1,
// false gives 0 to 2000 with flag 0.
int Quillbay::GetFixedLimits(bool choice, float& low, float& high, std::uint8_t& flag) {
  low = choice ? 180.0f : 0.0f;
  high = choice ? 1000.0f : 2000.0f;
  flag = choice ? 1 : 0;
  return kDone;
}

}  // namespace tarvo::accessories
