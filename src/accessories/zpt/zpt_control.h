// The camera-bus spectrograph: a grating turret of up to four gratings, a
// wavelength drive (motor 2) and an aperture drive (motor 1, up to sixteen
// positions), each drive with two position sensors, reached through expander
// ports on the camera's I2C bus.
//
// Two generations exist, told apart by the structure version v of the record:
// up to 3.0 the ports take one byte each and the controller program times the
// motor pulses itself; above 3.0 a stepper controller runs the moves from
// register sets and the ports take one command character.
//
// Each drive's sensors are two holes: a wide one passed once over the drive's
// travel and a narrow one that repeats. Homing finds the wide hole, then the
// upper edge of the next narrow one, and calls that position 0.
//
// Positions persist outside the object, in the EEPROM or in spectrograph.ini
// (where the record came from): the wavelength-drive position, the wavelength
// normalised to 1200 lines/mm, the aperture and the park mark. While a drive
// moves its position is unknown (-1, stored as 255 in the EEPROM); a drive
// whose position is unknown, or was marked parked, is homed before its next
// move.
//
// Results are the spectrograph's own small codes (zpt_status). Until
// Initialise has read a record every operation that needs it answers kNoData.
// There is no lock: the caller serialises the operations.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "accessories/zpt/eeprom_data.h"
#include "accessories/zpt/zpt_controller.h"

namespace tarvo::accessories {

namespace zpt_status {
inline constexpr std::int32_t kDone = 0;
inline constexpr std::int32_t kFailed = 1;      // a transfer, search, wait or verification failed
inline constexpr std::int32_t kOutOfRange = 2;  // an argument, or a search ran its full distance
inline constexpr std::int32_t kSecondSensorMissing = 3;
inline constexpr std::int32_t kAtLimit = 4;  // the wavelength drive was at a limit
inline constexpr std::int32_t kNoData = 5;   // no record read
inline constexpr std::int32_t kNoOpticalData = 99;
}  // namespace zpt_status

// The lines of the ports' bit images (ZPTControl::Port).
namespace zpt_line {
inline constexpr int kStepLine = 0;      // ports 1 and 2: the drive's step pulses
inline constexpr int kSensorEnable = 1;  // ports 1 and 2: set while the sensors are read
inline constexpr int kDirection = 4;     // ports 1 and 2: 1 = towards higher positions
inline constexpr int kHalfStep = 5;      // ports 1 and 2: the half-step line
inline constexpr int kAdvanceLine = 0;   // port 4: turns the turret one grating on
inline constexpr int kIndexEnable = 1;   // port 4: the index sensor
inline constexpr int kTurretBusy = 1;    // port 4 input: the turret refuses to move
inline constexpr int kLimitInput = 2;    // port 2 input: the wavelength drive's limit
}  // namespace zpt_line

// The first generation's sensor searches (ZPTControl::SearchSensor). A search's
// phase names the sensor and the level it waits for: 1 and 2 the wide hole's
// sensor in the hole (0) and out of it (1), 3 and 4 the narrow hole's.
namespace zpt_search {
struct Search {
  int phase;
  std::int32_t distance;
};
inline constexpr int kIntoWideHole = 1;  // its distance is the part of the travel searched
inline constexpr Search kOutOfWideHole{2, 4800};
inline constexpr Search kIntoNarrowHole{3, 2600};
inline constexpr Search kOutOfNarrowHole{4, 60};
}  // namespace zpt_search

// The position of a drive that has not been homed since it last moved.
inline constexpr std::int32_t kUnknownPosition = -1;
// The position that a move away from a limit switch leaves.
inline constexpr std::int32_t kPositionAfterLimit = -999999;

// Whether a move over `distance` positions, either way, has a step count.
inline bool FitsInSteps(std::int64_t distance) {
  return distance >= -std::int64_t{INT32_MAX} && distance <= INT32_MAX;
}

class ZPTControl {
 public:
  // The bit images of one expander port.
  struct Port {
    std::array<std::uint8_t, 6> In{};
    std::array<std::uint8_t, 6> Out{};
    // The output lines as one byte, line i in bit i.
    std::uint8_t Bits() const {
      std::uint8_t bits = 0;
      for (std::size_t i = 0; i < Out.size(); ++i) {
        if (Out[i] != 0) bits = static_cast<std::uint8_t>(bits | 1u << i);
      }
      return bits;
    }
  };
  enum class PortId { k1 = 1, k2 = 2, k4 = 4, k8 = 8 };
  enum class Motor { kAperture = 1, kWavelength = 2 };

  explicit ZPTControl(ZptController& controller);
  // Switches the sensors and the turret's index off.
  ~ZPTControl();
  ZPTControl(const ZPTControl&) = delete;
  ZPTControl& operator=(const ZPTControl&) = delete;

  // Reads the record from the file at `path` (completed in place) or, with no
  // path, from the EEPROM, and sets the generation and speed sets. 0, 1 (no
  // file, or a failed read; the rest still runs) or ST_SPECTROGRAPH_ERROR when
  // the first generation's speed values had to be changed for this controller.
  std::int32_t Initialise(std::string* path);

  std::int32_t GetGrating(std::int32_t* grating);
  std::int32_t SetGrating(std::int32_t grating);
  std::int32_t HomeGrating();
  std::int32_t GetNumberGratings(std::int32_t* count);
  std::int32_t GetGratingInfo(std::int32_t grating, float* lines, float* blaze);
  std::int32_t GetWavelengthLimits(std::int32_t grating, float* lowest, float* highest);
  std::int32_t GetWavelength(float* wavelength);
  std::int32_t SetWavelength(float wavelength);
  // Homes the wavelength drive; `flag` 1 runs the searches at half step.
  std::int32_t Park(std::int32_t flag);
  std::int32_t GetAperture(std::int32_t* aperture);
  std::int32_t SetAperture(std::int32_t aperture);
  std::int32_t HomeAperture();
  // Copies the label into `buffer`, cut to fit with its terminator.
  std::int32_t GetApertureLabel(std::int32_t aperture, std::span<char> buffer);
  std::int32_t GetOpticalData(float* focalLength, float* angularDeviation, float* focalPlaneTilt);
  std::int32_t GetTurretInput(std::int32_t* bit);
  // Drives both axes to a rest position and marks the spectrograph parked.
  std::int32_t ParkForShutdown();

  EEPROMData& Record() { return record_; }
  float Version() const { return version_; }
  std::uint8_t ExpanderAddress() const { return expanderAddress_; }

 private:
  enum class LimitState { kClear, kReported, kHomedAfterLimit };

  bool Stepper() const { return version_ > 3.0f; }
  bool HasData() const { return record_.HasData(); }
  Port& PortOf(Motor motor) { return motor == Motor::kAperture ? port1_ : port2_; }
  Port& PortOf(PortId id);
  SpeedSet& SpeedsOf(Motor motor) {
    return motor == Motor::kAperture ? apertureSpeeds_ : waveSpeeds_;
  }
  SpeedSet RecordSpeeds(Motor motor) const;

  // Ports (zpt_ports.cpp).
  std::int32_t WritePort(PortId id);
  std::int32_t ReadPort(PortId id);
  std::int32_t ReadSensor(int sensor, std::uint8_t& level, Motor motor);
  std::int32_t SwitchSensors(PortId id, std::uint8_t on);

  // Moves and searches (zpt_moves.cpp).
  std::int32_t MoveMotor(Motor motor, std::int32_t steps, std::int32_t mode);
  std::int32_t MoveTimed(Motor motor, std::int32_t steps, std::int32_t mode);
  std::int32_t MoveStepper(Motor motor, std::int32_t steps, std::int32_t mode);
  std::int32_t SearchSensor(std::int32_t step, int phase, std::int32_t distance, Motor motor);
  std::int32_t SearchSensor(std::int32_t step, zpt_search::Search search, Motor motor) {
    return SearchSensor(step, search.phase, search.distance, motor);
  }
  // The first homing's settling search: into the narrow hole in steps of
  // `step`, then single steps to its edge. 0 or 1.
  std::int32_t FirstMoveSearch(Motor motor, std::int32_t step);
  struct StepperSearchArgs {
    std::int32_t mode = 0;  // the move's limit selector
    std::int32_t steps = 0;
    std::int32_t min = 0;
    std::int32_t max = 0;
    bool halfStep = false;
    bool up = false;
    int bit = 0;
    int level = 0;
    std::int32_t delta = 0;
  };
  std::int32_t StepperSearch(Motor motor, const StepperSearchArgs& args);
  std::int32_t StepperSearch(Motor motor, int mode, const HomingParameters& h, int first,
                             bool halfStep, bool up, int bit, int level);
  bool WaitUntilIdle(std::int32_t stepperMotor);
  bool WaitUntilBothIdle();
  std::int32_t CheckLimits();
  LimitState CheckLimitState();
  LimitState LeaveLimit(std::uint8_t status);

  // Turret (zpt_turret.cpp).
  std::int32_t AdvanceTurret();

  // Wavelength-drive homing (zpt_wavelength_homing.cpp).
  std::int32_t ParkTimed(std::int32_t flag);
  std::int32_t ParkStepper(std::int32_t flag);
  std::int32_t MoveOffRest(bool halfStep);
  std::int32_t FindWaveHomeStepper(bool halfStep, bool parked);
  std::int32_t SettleWaveStepper();
  // From where the search found the wide hole, with the drive's homing
  // parameters: out of it upwards, into the next narrow hole and to that
  // hole's upper edge. 0 or 1.
  std::int32_t FindNarrowHoleEdgeStepper(Motor motor, const HomingParameters& h, bool halfStep);
  std::int32_t ReadParked(bool& parked);
  std::int32_t ClearParkMarks();
  std::int32_t FinishHoming();

  // Aperture (zpt_aperture.cpp).
  std::int32_t MoveAperture(std::int32_t target, std::int32_t current);
  std::int32_t TakeUpApertureBacklash(std::int32_t steps);
  std::int32_t HomeApertureTimed();
  std::int32_t FindApertureWideHoleTimed(std::int32_t current);
  std::int32_t FindApertureNarrowEdgeTimed();
  std::int32_t HomeApertureStepper();
  std::int32_t EndApertureOperation(std::int32_t result);
  bool ValidAperture(std::int32_t aperture) const;
  std::int32_t ApertureCount() const;
  std::int32_t GratingCount() const;

  // Position book-keeping (zpt_position_store.cpp).
  std::int32_t StoreAperture(std::int32_t aperture);
  std::int32_t ReadStoredAperture(std::int32_t& aperture);
  std::int32_t StorePosition(std::int32_t position);
  std::int32_t ReadStoredPosition(std::int32_t& position);
  std::int32_t StoreWavelength(float normalised);
  std::int32_t ReadStoredWavelength(float& normalised);
  std::int32_t ReadParkMark(std::uint8_t& mark);
  std::int32_t WriteParkMark(std::uint8_t mark, int tries);

  ZptController& controller_;
  EEPROMData record_;
  float version_ = 0.0f;
  Port port1_;  // aperture drive
  Port port2_;  // wavelength drive
  Port port4_;  // grating turret
  Port port8_;  // grating index lines
  std::uint8_t expanderAddress_ = 16;
  std::uint8_t apertureFirstMove_ = 1;
  std::uint8_t waveFirstMove_ = 1;
  SpeedSet waveSpeeds_;
  SpeedSet apertureSpeeds_;
  // Set while the homing that a limit switch started runs, so that the limit
  // seen again during it starts no second one.
  bool limitHomingRunning_ = false;
};

}  // namespace tarvo::accessories
