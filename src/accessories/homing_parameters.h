// The homing parameters of a spectrograph drive, as both kinds of spectrograph
// keep them: two index holes, each found at one speed set and its edge at
// another, eighteen numbers in all.
//
// A speed set is three stepper delays: the start delay (MAXDUM), the shortest
// delay reached at full speed (MINDUM) and the change of delay per step of the
// ramp (DELTA). The record and the INI file list each set as MAXDUM, MINDUM,
// DELTA; the EEPROMs store MINDUM before MAXDUM.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tarvo::accessories {

// Positions in a HomingParameters array, in record order.
enum HomingParameter : int {
  kHole1FindDist,
  kHole1FindMaxDum,
  kHole1FindMinDum,
  kHole1FindDelta,
  kHole1IntoDist,
  kHole1EdgeDist,
  kHole1EdgeMaxDum,
  kHole1EdgeMinDum,
  kHole1EdgeDelta,
  kHole2FindDist,
  kHole2FindMaxDum,
  kHole2FindMinDum,
  kHole2FindDelta,
  kHole2IntoDist,
  kHole2EdgeDist,
  kHole2EdgeMaxDum,
  kHole2EdgeMinDum,
  kHole2EdgeDelta,
  kHomingParameterCount
};

using HomingParameters = std::array<std::int32_t, kHomingParameterCount>;

// The INI keys, in record order ("HOLE1FINDDIST" ...).
extern const std::array<std::string_view, kHomingParameterCount> kHomingKeys;
// The values a drive homes with when nothing else is known; also the INI
// readers' defaults.
extern const HomingParameters kDefaultHoming;

// The slot (0..17, four registers each) that record position `parameter` takes
// in an EEPROM homing block, where each MINDUM precedes its MAXDUM.
int HomingEepromSlot(int parameter);

// The eighteen keys of [section] in the INI file at `path`, each with its
// default from kDefaultHoming.
HomingParameters ReadHomingFromIni(std::string_view section, const std::string& path);
// Writes the eighteen keys as decimal text; false when a write failed.
bool WriteHomingToIni(std::string_view section, const HomingParameters& homing,
                      const std::string& path);

struct SpeedSet {
  std::int32_t min = 0;    // shortest delay (MINDUM)
  std::int32_t max = 0;    // start delay (MAXDUM)
  std::int32_t delta = 0;  // change of delay per ramp step (DELTA)
};

// The set a hole search runs at: HOLE1FIND's (the drive's everyday set).
inline SpeedSet Hole1FindSpeeds(const HomingParameters& homing) {
  return {homing[kHole1FindMinDum], homing[kHole1FindMaxDum], homing[kHole1FindDelta]};
}

}  // namespace tarvo::accessories
