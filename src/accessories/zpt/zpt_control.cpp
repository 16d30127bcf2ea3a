// The spectrograph's life, its initialisation and its simple queries.
#include "accessories/zpt/zpt_control.h"

#include <algorithm>
#include <fstream>

#include "accessories/spectrograph_path.h"
#include "platform/path.h"

namespace tarvo::accessories {

namespace {

using namespace zpt_status;
using namespace zpt_line;
constexpr float kFirstVersionWithSpeedSets = 4.0f;
// Controller programs from this version on time the first generation's moves
// with speed values of at least 2.
constexpr std::int32_t kFirstFastProgram = 10;
constexpr std::size_t kShortestLabelBuffer = 5;

bool FileExists(const std::string& path) {
  return std::ifstream(platform::NativePath(path)).good();
}

}  // namespace

ZPTControl::ZPTControl(ZptController& controller) : controller_(controller), record_(controller) {}

// controller_ is a reference this class does not own, and destruction still writes to the ports,
// so the controller must outlive the object.
ZPTControl::~ZPTControl() {
  // Stops at the first failed write.
  if (SwitchSensors(PortId::k4, 0) != kDone) return;
  if (SwitchSensors(PortId::k2, 0) != kDone) return;
  SwitchSensors(PortId::k1, 0);
}

ZPTControl::Port& ZPTControl::PortOf(PortId id) {
  switch (id) {
    case PortId::k1:
      return port1_;
    case PortId::k2:
      return port2_;
    case PortId::k4:
      return port4_;
    default:
      return port8_;
  }
}

SpeedSet ZPTControl::RecordSpeeds(Motor motor) const {
  const bool aperture = motor == Motor::kAperture;
  // The test is strict: a stepper record of version 3.5, or of exactly 4.0, still takes its speeds
  // from the wide-hole search entries of its homing parameters.
  if (version_ > kFirstVersionWithSpeedSets) {
    return aperture ? record_.ApertureSet : record_.WaveSet;
  }
  return Hole1FindSpeeds(aperture ? record_.ApertureHoming : record_.WaveHoming);
}

// The record is loaded first because the address and the speeds below come from it. A failed load
// is kept in status while the sensors are still switched off.
std::int32_t ZPTControl::Initialise(std::string* path) {
  std::int32_t status = kDone;
  if (path != nullptr) {
    std::string completed = CompleteSpectrographPath(*path);
    status = FileExists(completed) ? record_.LoadFromFile(*path) : kFailed;
  } else {
    status = record_.ReadEEPROM();
  }
  expanderAddress_ = record_.I2CAddress;
  // The generation is the EEPROM's, also when the record came from the file;
  // without an answer the version stays 0, the first generation.
  std::string versionText;
  record_.ReadString(versionText, zpt_eeprom::kVersionTextWidth,
                     record_.Bank(zpt_eeprom::kBankMain), zpt_eeprom::kVersionText);
  version_ = static_cast<float>(StructureVersion(versionText));
  port4_.Out[kSensorEnable] = 0;
  WritePort(PortId::k4);
  port2_.Out[kSensorEnable] = 0;
  WritePort(PortId::k2);
  port1_.Out[kSensorEnable] = 0;
  WritePort(PortId::k1);
  // The check further down concerns pulses timed by the controller program, so the stepper
  // generation leaves here, with the status of a failed load if there was one.
  if (Stepper()) {
    waveSpeeds_ = RecordSpeeds(Motor::kWavelength);
    apertureSpeeds_ = RecordSpeeds(Motor::kAperture);
    return status;
  }
  if (status != kDone) return status;
  // The first generation's legacy check of the speed values against the
  // controller program that times its moves.
  const std::int32_t program = controller_.ControllerProgramVersion();
  // Both values must reach 2, and one slow value replaces the pair: with program 12, values 1 and
  // 14 become 2 and 14 in the record object, and the error code tells the caller.
  const bool fastValues = record_.MinDummies >= 2 && record_.MinApertureDummies >= 2;
  if (program >= kFirstFastProgram && !fastValues) {
    record_.MinDummies = 2;
    record_.MinApertureDummies = 14;
    return ST_SPECTROGRAPH_ERROR;
  }
  if (record_.MinDummies == 1 && record_.MinApertureDummies == 1) return kDone;
  // Reached with an older program and a pair other than 1 and 1: program 9 with 2 and 14 falls
  // back to 1 and 1.
  if (program < kFirstFastProgram) {
    record_.MinDummies = 1;
    record_.MinApertureDummies = 1;
    return ST_SPECTROGRAPH_ERROR;
  }
  return kDone;
}

std::int32_t ZPTControl::GratingCount() const {
  // The clamp bounds the numbers that index the record's arrays: a stored -1 gives 0, and then no
  // grating passes the range check.
  return std::clamp(record_.NumberGratings, 0, kMaxGratings);
}

std::int32_t ZPTControl::ApertureCount() const {
  return std::clamp(record_.NumberApertures, 0, kMaxApertures);
}

bool ZPTControl::ValidAperture(std::int32_t aperture) const {
  return aperture >= 1 && aperture <= ApertureCount();
}

std::int32_t ZPTControl::GetNumberGratings(std::int32_t* count) {
  if (count == nullptr) return kFailed;
  if (!HasData()) return kNoData;
  *count = record_.NumberGratings;
  return kDone;
}

std::int32_t ZPTControl::GetGratingInfo(std::int32_t grating, float* lines, float* blaze) {
  // Null is refused before anything is written; after that a failure leaves both outputs at 0.
  // Gratings count from 1, so grating 1 is element 0.
  if (lines == nullptr || blaze == nullptr) return kFailed;
  *lines = 0.0f;
  *blaze = 0.0f;
  if (!HasData()) return kNoData;
  if (grating < 1 || grating > GratingCount()) return kOutOfRange;
  *lines = record_.Lines[static_cast<std::size_t>(grating - 1)];
  *blaze = record_.Blaze[static_cast<std::size_t>(grating - 1)];
  return kDone;
}

std::int32_t ZPTControl::GetOpticalData(float* focalLength, float* angularDeviation,
                                        float* focalPlaneTilt) {
  if (focalLength == nullptr || angularDeviation == nullptr || focalPlaneTilt == nullptr) {
    return kFailed;
  }
  *focalLength = *angularDeviation = *focalPlaneTilt = 0.0f;
  if (!HasData()) return kNoOpticalData;
  *focalLength = record_.FocalLength;
  *angularDeviation = record_.AngularDeviation;
  *focalPlaneTilt = record_.FocalPlaneTilt;
  return kDone;
}

std::int32_t ZPTControl::GetApertureLabel(std::int32_t aperture, std::span<char> buffer) {
  if (buffer.data() == nullptr || buffer.empty()) return kFailed;
  // Emptied first, so the caller holds an empty string when the record is missing or an argument
  // is refused.
  buffer[0] = '\0';
  if (!HasData()) return kNoData;
  if (buffer.size() < kShortestLabelBuffer || !ValidAperture(aperture)) return kOutOfRange;
  const std::string& label = record_.ApertureLabel[static_cast<std::size_t>(aperture - 1)];
  // One place is kept for the terminator: a label of 10 characters in a buffer of 5 gives 4
  // characters and the zero at index 4.
  const std::size_t length = std::min(label.size(), buffer.size() - 1);
  std::copy_n(label.begin(), length, buffer.begin());
  buffer[length] = '\0';
  return kDone;
}

std::int32_t ZPTControl::GetTurretInput(std::int32_t* bit) {
  if (bit == nullptr) return kFailed;
  *bit = 0;
  if (!HasData()) return kNoData;
  if (ReadPort(PortId::k4) != kDone) return kFailed;
  *bit = port4_.In[0];
  return kDone;
}

}  // namespace tarvo::accessories
