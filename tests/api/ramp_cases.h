// The rows of the tables that run a camera through its read modes and its
// acquisition modes against the ramp scene (api/acquisition_fixture.h's
// ExpectRampFrames checks the pixels).
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "api/ramp_scene.h"

namespace tarvo::test {

struct ReadModeCase {
  std::string name;
  std::function<void()> configure;  // after SetAcquisitionMode(1)
  std::vector<RampArea> areas;      // as a user works them out from the settings
};

struct AcquisitionModeCase {
  std::string name;
  std::function<void()> configure;
  std::vector<RampArea> areas;
  std::int32_t frames;
  std::function<std::pair<int, int>(std::int32_t)> exposures;  // of frame f (from 0)
};

inline void PrintTo(const ReadModeCase& c, std::ostream* os) { *os << c.name; }
inline void PrintTo(const AcquisitionModeCase& c, std::ostream* os) { *os << c.name; }

// Exposures of frame f: every frame is exposure 1 alone.
inline std::pair<int, int> SingleExposure(std::int32_t) { return {1, 1}; }

}  // namespace tarvo::test
