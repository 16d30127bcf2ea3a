// The head records of the simulated profiles with a sequencer head. Each names
// the pattern files that the profile's configuration directory holds (prefix,
// model number and A/D type) and the master file for its sensor.
#pragma once

#include <optional>
#include <string_view>

#include "head_record_image.h"

namespace tarvo::sim {

struct ProfileHead {
  SimHeadRecord record;
  bool usb = false;
  // Of the USB image: the head family keeps its speed records in it, and on
  // camera type 10 its intensifier page.
  bool usb_speed_pages = false;
  bool usb_intensifier_page = false;
  // The head carries an image intensifier with its gate and delay generator.
  bool intensified = false;
};

// "pci-em", "usb-spectro", "usb-em" or "usb-gated", its record in layout
// `version`; nothing for another profile.
std::optional<ProfileHead> FindProfileHead(std::string_view profile, int version = 12);

}  // namespace tarvo::sim
