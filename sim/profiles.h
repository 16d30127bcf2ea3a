// The simulated cameras that can be attached, by profile name.
#pragma once

#include <string_view>

#include "sim_control.h"

namespace tarvo::sim {

struct Profile {
  std::string_view name;
  TarvoSimCardOptions card;  // the card as it comes out of the box
  // What the profile's configuration directory describes.
  std::string_view head;        // head model, also its section of detector.ini
  std::string_view controller;  // controller model, also its section
  int width;
  int height;
  int operation = 4;  // the head's Operation in detector.ini (5: gated)
};

// The PCI profile of that name, or null.
const Profile* FindProfile(std::string_view name);

}  // namespace tarvo::sim
