/*
 * Models what the chip runs from what its RAM holds. Download() fills internal RAM without
 * touching the running program; SetReset(false) on a held CPU then compares the RAM with the
 * profile's firmware and picks the program. LoaderWrite() works while a loader runs, so firmware
 * with an external segment takes two rounds: start a loader, write the external part, hold,
 * download the internal part, release.
 */
#include "fx2_chip.h"

#include <algorithm>

namespace tarvo::sim::usb {

Fx2Chip::Fx2Chip(std::vector<FirmwareSegment> firmware)
    : firmware_(std::move(firmware)), ram_(kRamBytes, 0) {}

bool Fx2Chip::Download(std::uint32_t address, std::span<const std::uint8_t> bytes) {
  // Comparing the address first keeps the subtraction from wrapping: at 0x1FF0 there is room for
  // 0x10 bytes.
  if (address > kExternalRamStart || bytes.size() > kExternalRamStart - address) return false;
  std::copy(bytes.begin(), bytes.end(), ram_.begin() + address);
  written_ = written_ || !bytes.empty();
  ++downloads_;
  return true;
}

void Fx2Chip::SetReset(bool hold) {
  if (hold) {
    held_ = true;
    program_ = CpuProgram::kNone;
    return;
  }
  if (!held_) return;  // already running: nothing changes
  held_ = false;
  ++releases_;
  if (HoldsFirmware()) {
    program_ = CpuProgram::kFirmware;
    ++firmware_starts_;
  } else {
    program_ = written_ ? CpuProgram::kLoader : CpuProgram::kNone;
  }
}

bool Fx2Chip::LoaderWrite(std::uint32_t address, std::span<const std::uint8_t> bytes) {
  if (program_ != CpuProgram::kLoader || address > kRamBytes ||
      bytes.size() > kRamBytes - address) {
    return false;
  }
  std::copy(bytes.begin(), bytes.end(), ram_.begin() + address);
  return true;
}

bool Fx2Chip::HoldsFirmware() const {
  return std::all_of(firmware_.begin(), firmware_.end(), [&](const FirmwareSegment& segment) {
    return std::equal(segment.bytes.begin(), segment.bytes.end(), ram_.begin() + segment.address);
  });
}

}  // namespace tarvo::sim::usb
