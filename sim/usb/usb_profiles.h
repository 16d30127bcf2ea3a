// The simulated USB cameras that can be attached, by profile name.
//
// Each is an FX2 camera: it arrives with its CPU held and no firmware, under
// the product ID of its type without firmware, and answers under the even ID
// of the same type once the firmware its profile ships runs. Its head is a
// sequencer head whose record lies in the USB image form of the head EEPROM.
#pragma once

#include <cstdint>
#include <string_view>

namespace tarvo::sim::usb {

struct UsbProfile {
  std::string_view name;
  std::int32_t product_id;           // as it arrives, without firmware
  std::int32_t firmware_product_id;  // once its firmware runs
  std::string_view firmware_file;    // the stand-in firmware's file name
  // Part of the firmware lies in external RAM, which only a RAM loader that
  // the host downloads first can write.
  bool external_firmware;
  std::string_view head;  // head model: [System] Head and its section of detector.ini
  std::int32_t width;     // sensor, as detector.ini describes it
  std::int32_t height;
  int eeprom_blocks;  // of the head record's USB image
};

// The USB profile of that name, or null.
const UsbProfile* FindUsbProfile(std::string_view name);

// Names that start with "usb-" belong to the USB library; the PCI module leaves
// them to it.
constexpr bool IsUsbProfileName(std::string_view name) { return name.starts_with("usb-"); }

}  // namespace tarvo::sim::usb
