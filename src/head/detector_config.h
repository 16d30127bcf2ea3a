// The reader of detector.ini, the detector configuration file.
//
// It fills a camera's settings record (sensor geometry, shift speeds, dark and
// over-scan areas, head family flags, temperature limits) and the camera's
// configuration tables. It never stops early: a missing mandatory value marks
// the file incomplete and leaves the default written before it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace tarvo {

struct AcqData;

// The camera's cooler record: the configuration's cooling entry and the set point.
struct CoolerRecord {
  std::int32_t On = 0;
  std::int32_t Highest = 0;            // highest settable temperature, degrees Celsius
  std::int32_t Lowest = 0;             // lowest settable temperature
  std::int32_t SetPoint = 0;           // current set point
  std::int32_t ControllerHighest = 0;  // range handed to the controller at start-up
  std::int32_t ControllerLowest = 0;
};

// The per-camera tables that the reader fills besides the settings record.
struct CameraConfigTables {
  std::string ControllerProgramPath;           // directory of detector.ini + CodeFile
  std::array<float, 16> VerticalSpeedTable{};  // entry 0 from DataVShiftSpeed
  CoolerRecord Cooler;
};

struct DetectorConfigResult {
  // 0 when the file is complete; 1 when a mandatory key is missing or Operation is 1.
  std::int32_t Incomplete = 0;
  // IOCResetCompensationTimeMS of the head section, milliseconds.
  double IocResetCompensationMs = 5.0;
};

// Reads `configPath` into `acq` and `tables`. `isUsb` tells whether the camera is a
// USB one (its CodeFile is then mandatory).
DetectorConfigResult ReadDetectorConfig(const std::string& configPath, bool isUsb, AcqData& acq,
                                        CameraConfigTables& tables);

}  // namespace tarvo
