// The FX2 microcontroller of a simulated USB camera: its RAM, its CPU's reset
// line and what runs once the CPU is released.
//
// The boot loader in the chip's ROM writes internal RAM whenever the host asks
// (the download), whether or not the CPU runs. When the CPU is released it runs
// what the RAM holds: when that is the firmware its profile ships, byte for byte
// at every address of the firmware, the firmware starts and the camera comes
// back under its even product ID. Any other code that was downloaded is taken
// for a RAM loader, which does one thing: it writes the RAM (external RAM
// included) for vendor request 0xA3. The simulator runs no 8051 code, so it can
// not tell a loader from other foreign code; neither of them starts the camera.
// A blank RAM runs nothing.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "firmware_image.h"

namespace tarvo::sim::usb {

enum class CpuProgram { kNone, kLoader, kFirmware };

class Fx2Chip {
 public:
  explicit Fx2Chip(std::vector<FirmwareSegment> firmware);

  // The boot loader's download into internal RAM; false when it reaches beyond it.
  bool Download(std::uint32_t address, std::span<const std::uint8_t> bytes);
  // Holding the CPU stops whatever ran; releasing a held CPU starts what the RAM holds.
  void SetReset(bool hold);
  // A RAM loader's write (request 0xA3); false when no loader runs or the bytes
  // reach beyond the RAM.
  bool LoaderWrite(std::uint32_t address, std::span<const std::uint8_t> bytes);

  CpuProgram program() const { return program_; }
  bool held() const { return held_; }
  std::uint32_t releases() const { return releases_; }
  std::uint32_t firmware_starts() const { return firmware_starts_; }
  std::uint32_t downloads() const { return downloads_; }

 private:
  bool HoldsFirmware() const;

  std::vector<FirmwareSegment> firmware_;
  std::vector<std::uint8_t> ram_;
  bool written_ = false;  // anything downloaded since power-on
  bool held_ = true;      // it powers on held, without firmware
  CpuProgram program_ = CpuProgram::kNone;
  std::uint32_t releases_ = 0;
  std::uint32_t firmware_starts_ = 0;
  std::uint32_t downloads_ = 0;
};

}  // namespace tarvo::sim::usb
