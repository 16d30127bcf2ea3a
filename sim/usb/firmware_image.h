// The stand-in firmware of a simulated USB camera: what its profile ships as an
// Intel HEX file, and what the camera compares its RAM with when its CPU is
// released. It opens with a text that says what it is; the rest is filler that
// no real FX2 could run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "usb_profiles.h"

namespace tarvo::sim::usb {

// The FX2's code and data space: internal RAM below kExternalRamStart, which the
// boot loader writes; external RAM from there on, which only code running on
// the CPU can write.
constexpr std::uint32_t kRamBytes = 0x10000;
constexpr std::uint32_t kExternalRamStart = 0x2000;

struct FirmwareSegment {
  std::uint32_t address = 0;
  std::vector<std::uint8_t> bytes;
};

// The firmware of the profile: internal RAM from address 0, and for a profile
// with external firmware one more segment in external RAM.
std::vector<FirmwareSegment> FirmwareSegments(const UsbProfile& profile);

// Intel HEX text of the segments: data records of 16 bytes and the end record,
// each line ended by "\r\n".
std::string IntelHexText(const std::vector<FirmwareSegment>& segments);

}  // namespace tarvo::sim::usb
