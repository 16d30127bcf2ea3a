#include "usb_profiles.h"

#include <array>

namespace tarvo::sim::usb {
namespace {

constexpr std::array kProfiles = {
    // A generic USB head: it arrives as type 1 and runs as type 4.
    UsbProfile{"usb-spectro", 1, 4, "usbcam.hex", false, "SIM1024", 1024, 256, 9},
    // The Galeth family: type 5, then 6.
    UsbProfile{"usb-em", 5, 6, "galeth.hex", true, "SIMGE512", 512, 512, 9},
    // The intensified head with its gate and internal delay generator: type 9,
    // then 10, whose head record image has 16 blocks.
    UsbProfile{"usb-gated", 9, 10, "pryzm.hex", false, "QT51024", 1024, 256, 16},
};

}  // namespace

const UsbProfile* FindUsbProfile(std::string_view name) {
  for (const UsbProfile& profile : kProfiles) {
    if (profile.name == name) return &profile;
  }
  return nullptr;
}

}  // namespace tarvo::sim::usb
