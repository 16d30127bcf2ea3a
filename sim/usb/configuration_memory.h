// The FPGA's configuration memory on a simulated USB camera: a flash of 1 MiB
// that the host erases (0xC0), programs in bulk after the start request (0xB2
// to device 0), boots the FPGA from (0xB3) and reads back block by block (0xBD,
// then a bulk-in of the 512-byte block). As flash does, programming only clears
// bits; erasing sets every bit. The FPGA is configured while its memory holds
// anything but the erased state, which it does as the camera comes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tarvo::sim::usb {

constexpr std::size_t kConfigurationBytes = 1 << 20;
constexpr std::size_t kReadBackBlock = 512;

class ConfigurationMemory {
 public:
  ConfigurationMemory();

  void Erase();
  void StartProgramming();
  // Bulk data while programming; false otherwise, or beyond the memory.
  bool Program(std::span<const std::uint8_t> bytes);
  void Boot();
  bool configured() const { return configured_; }

  // Selects the block at `page` (256-byte pages) for the next bulk-in.
  bool SelectReadBack(std::uint32_t page);
  bool ReadBackPending() const { return read_back_.has_value(); }
  // Copies what the selected block holds (at most its 512 bytes).
  std::size_t ReadBack(std::span<std::uint8_t> buffer);

 private:
  std::vector<std::uint8_t> bytes_;
  bool programming_ = false;
  std::size_t position_ = 0;
  bool configured_ = true;
  std::optional<std::size_t> read_back_;
};

}  // namespace tarvo::sim::usb
