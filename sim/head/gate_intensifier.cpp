#include "gate_intensifier.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tarvo::sim {
namespace {

// Readings of a healthy intensifier: inside the ranges its electronics expect,
// the high voltage on.
constexpr std::array<std::uint8_t, status_register::kCount> kHealthyStatus = {150, 103, 103, 200};
// Each step of this much gain adds the light of the whole pulse once more.
constexpr double kGainStep = 25.0;

}  // namespace

GatedIntensifier::GatedIntensifier() : status_(kHealthyStatus) {}

bool GatedIntensifier::Answers(std::uint8_t device) {
  return device == intensifier_device::kGateGenerator || device == intensifier_device::kStatus;
}

bool GatedIntensifier::BurstWrite(std::uint8_t device, std::span<const std::uint8_t> bytes) {
  if (device != intensifier_device::kGateGenerator || bytes.empty()) return false;
  std::uint8_t reg = bytes[0];
  for (std::uint8_t value : bytes.subspan(1)) {
    if (reg >= gate_.size()) return false;
    gate_[reg++] = value;
  }
  gate_pointer_ = reg;
  return bytes.size() > 1 || bytes[0] < gate_.size();
}

std::optional<std::uint8_t> GatedIntensifier::Read(std::uint8_t device, std::uint8_t reg) {
  if (device == intensifier_device::kGateGenerator) {
    if (reg >= gate_.size()) return std::nullopt;
    gate_pointer_ = static_cast<std::uint8_t>(reg + 1);
    return gate_[reg];
  }
  if (device == intensifier_device::kStatus) {
    const std::size_t index = reg - std::size_t{status_register::kFirst};
    if (reg < status_register::kFirst || index >= status_.size()) return std::nullopt;
    status_pointer_ = static_cast<std::uint8_t>(reg + 1);
    return status_[index];
  }
  return std::nullopt;
}

bool GatedIntensifier::BurstRead(std::uint8_t device, std::span<std::uint8_t> bytes) {
  std::uint8_t& pointer = device == intensifier_device::kStatus ? status_pointer_ : gate_pointer_;
  for (std::uint8_t& byte : bytes) {
    std::optional<std::uint8_t> value = Read(device, pointer);
    if (!value) return false;
    byte = *value;
  }
  return true;
}

void GatedIntensifier::LogicWritten(std::uint8_t reg,
                                    std::span<const std::uint8_t, 256> registers) {
  if (reg >= ddg_register::kCode && reg <= ddg_register::kLast) generator_.Written(reg, registers);
}

void GatedIntensifier::SetStatusReading(std::uint8_t reg, std::uint8_t value) {
  const std::size_t index = reg - std::size_t{status_register::kFirst};
  if (reg >= status_register::kFirst && index < status_.size()) status_[index] = value;
}

double GatedIntensifier::Transmission() const {
  if (!generator_.Started()) return 0.0;
  const std::uint64_t open = generator_.GateDelay() * kDdgStepPs;
  const std::uint64_t close = generator_.GateEnd() * kDdgStepPs;
  const std::uint64_t from = std::max(open, kPulseStartPs);
  const std::uint64_t to = std::min(close, kPulseStartPs + kPulseLengthPs);
  if (to <= from) return 0.0;
  const double inside = static_cast<double>(to - from) / static_cast<double>(kPulseLengthPs);
  return inside * (1.0 + gate_[gate_register::kGain] / kGainStep);
}

std::uint32_t GatedIntensifier::Pass(std::uint32_t light, std::uint32_t k) {
  const bool new_exposure = new_acquisition_ || exposures_.empty() || exposures_.back().k != k;
  new_acquisition_ = false;
  if (new_exposure && exposures_.size() < kKeptExposures) {
    exposures_.push_back(
        {k, generator_.GateDelay(), generator_.GateEnd(), gate_[gate_register::kGain]});
  }
  const double charge = std::round(light * Transmission());
  constexpr double kMax = std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(std::min(charge, kMax));
}

}  // namespace tarvo::sim
