#include "configuration_memory.h"

#include <algorithm>

namespace tarvo::sim::usb {
namespace {

constexpr std::uint8_t kErased = 0xFF;
constexpr std::size_t kPageBytes = 256;

}  // namespace

// The factory image: anything not erased.
ConfigurationMemory::ConfigurationMemory() : bytes_(kConfigurationBytes, 0) {}

void ConfigurationMemory::Erase() {
  std::fill(bytes_.begin(), bytes_.end(), kErased);
  programming_ = false;
}

void ConfigurationMemory::StartProgramming() {
  programming_ = true;
  position_ = 0;
}

bool ConfigurationMemory::Program(std::span<const std::uint8_t> bytes) {
  if (!programming_ || bytes.size() > bytes_.size() - position_) return false;
  for (std::uint8_t byte : bytes) bytes_[position_++] &= byte;
  return true;
}

void ConfigurationMemory::Boot() {
  programming_ = false;
  configured_ =
      std::any_of(bytes_.begin(), bytes_.end(), [](std::uint8_t b) { return b != kErased; });
}

bool ConfigurationMemory::SelectReadBack(std::uint32_t page) {
  const std::size_t at = std::size_t{page} * kPageBytes;
  if (at + kReadBackBlock > bytes_.size()) return false;
  read_back_ = at;
  return true;
}

std::size_t ConfigurationMemory::ReadBack(std::span<std::uint8_t> buffer) {
  if (!read_back_) return 0;
  const std::size_t count = std::min(buffer.size(), kReadBackBlock);
  std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(*read_back_), count, buffer.begin());
  read_back_.reset();
  return count;
}

}  // namespace tarvo::sim::usb
