// What the simulated sensor looks at: the charge that one exposure leaves in each
// pixel of the image area (column x from 1 at the left, row y from 1 at the
// bottom, exposure k from 1).
//
// The ramp collects (x + 3y + 7k) mod 251, so that tests can work out every pixel
// by hand. The lines scene is a spectrum: a flat background with a few emission
// lines, brightest in the middle rows, with a little noise.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "acquisition_plan.h"

namespace tarvo::sim {

class SceneCharge {
 public:
  SceneCharge(Scene scene, const FrameGeometry& geometry, std::uint32_t seed);

  std::uint32_t At(std::int32_t x, std::int32_t y, std::uint32_t k);

 private:
  std::uint32_t Lines(std::int32_t x, std::int32_t y);

  Scene scene_;
  // The lines scene: the spectrum along a row and the slit's brightness along a
  // column, from index 0 for x = 1 and y = 1.
  std::vector<double> spectrum_;
  std::vector<double> slit_;
  std::minstd_rand noise_;
};

// The scene that the environment variable TARVO_SIM_SCENE names ("ramp"); the
// lines scene otherwise.
Scene SceneFromEnvironment();

}  // namespace tarvo::sim
