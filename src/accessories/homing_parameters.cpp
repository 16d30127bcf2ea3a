#include "accessories/homing_parameters.h"

#include <fmt/format.h>

#include "accessories/spectrograph_ini.h"

namespace tarvo::accessories {

const std::array<std::string_view, kHomingParameterCount> kHomingKeys = {
    "HOLE1FINDDIST",   "HOLE1FINDMAXDUM", "HOLE1FINDMINDUM", "HOLE1FINDDELTA", "HOLE1INTODIST",
    "HOLE1EDGEDIST",   "HOLE1EDGEMAXDUM", "HOLE1EDGEMINDUM", "HOLE1EDGEDELTA", "HOLE2FINDDIST",
    "HOLE2FINDMAXDUM", "HOLE2FINDMINDUM", "HOLE2FINDDELTA",  "HOLE2INTODIST",  "HOLE2EDGEDIST",
    "HOLE2EDGEMAXDUM", "HOLE2EDGEMINDUM", "HOLE2EDGEDELTA"};

const HomingParameters kDefaultHoming = {480000, 80000, 4000, 1000,   1000,   5000,
                                         80000,  5000,  1000, 3000,   80000,  10000,
                                         1000,   10,    2000, 400000, 400000, 1000};

int HomingEepromSlot(int parameter) {
  switch (parameter) {
    case kHole1FindMaxDum:
    case kHole1EdgeMaxDum:
    case kHole2FindMaxDum:
    case kHole2EdgeMaxDum:
      return parameter + 1;
    case kHole1FindMinDum:
    case kHole1EdgeMinDum:
    case kHole2FindMinDum:
    case kHole2EdgeMinDum:
      return parameter - 1;
    default:
      return parameter;
  }
}

HomingParameters ReadHomingFromIni(std::string_view section, const std::string& path) {
  HomingParameters homing{};
  for (int i = 0; i < kHomingParameterCount; ++i) {
    const auto slot = static_cast<std::size_t>(i);
    homing[slot] =
        ReadIniInteger(section, kHomingKeys[slot], fmt::format("{}", kDefaultHoming[slot]), path);
  }
  return homing;
}

bool WriteHomingToIni(std::string_view section, const HomingParameters& homing,
                      const std::string& path) {
  bool written = true;
  for (int i = 0; i < kHomingParameterCount; ++i) {
    const auto slot = static_cast<std::size_t>(i);
    written = WriteIniInteger(section, kHomingKeys[slot], homing[slot], path) && written;
  }
  return written;
}

}  // namespace tarvo::accessories
