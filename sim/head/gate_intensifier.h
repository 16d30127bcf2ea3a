// The image intensifier of the simulated intensified USB head: its gate
// generator (I2C device 0x2B), its status device (0x48), the delay generator in
// the head logic that times the gate (internal_ddg.h), and the light that
// passes the gate.
//
// The gate generator keeps registers 0 to 7 as written (register 0 the gain,
// 0 to 255; register 1 the head's switch; 2 to 7 the gate mode; 5 the MCP
// gating) and reads them back; a write or read beyond register 7 is not
// acknowledged. The status device answers registers 0x40 to 0x43 with its
// readings (tests may set them) and acknowledges no write.
//
// The light: one short pulse, kPulseStartPs after each trigger and
// kPulseLengthPs long, is all the head sees. The gate lets through the part of
// the pulse that falls between the delay generator's gate delay and gate end,
// whatever gate mode the gate generator holds, and the gain amplifies it by
// 1 + gain / 25. The scene's light on a pixel is what the whole pulse would
// leave there at gain 0; a pixel collects that times the pulse's part inside
// the gate times the amplification. With the gate not yet started, or shut
// before the pulse, every pixel stays dark.
//
// Threads: none of its own; the head's owner serialises every call.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "internal_ddg.h"

namespace tarvo::sim {

namespace intensifier_device {
constexpr std::uint8_t kGateGenerator = 0x2B;
constexpr std::uint8_t kStatus = 0x48;
}  // namespace intensifier_device

namespace gate_register {
constexpr std::uint8_t kGain = 0x00;
constexpr std::size_t kCount = 8;
}  // namespace gate_register

namespace status_register {
constexpr std::uint8_t kFirst = 0x40;
constexpr std::uint8_t kMcpVoltage = 0x42;
constexpr std::uint8_t kHighVoltage = 0x43;
constexpr std::size_t kCount = 4;
}  // namespace status_register

constexpr std::uint64_t kPulseStartPs = 1'234'500;
constexpr std::uint64_t kPulseLengthPs = 2'000;

// The gate in force while exposure k collected its light.
struct ExposureGate {
  std::uint32_t k = 0;
  std::uint64_t delay = 0;  // steps of 25 ps after the trigger
  std::uint64_t end = 0;
  std::uint8_t gain = 0;
};

class GatedIntensifier {
 public:
  GatedIntensifier();

  // ---- The bus: devices 0x2B and 0x48 --------------------------------------------
  static bool Answers(std::uint8_t device);
  bool BurstWrite(std::uint8_t device, std::span<const std::uint8_t> bytes);
  std::optional<std::uint8_t> Read(std::uint8_t device, std::uint8_t reg);
  bool BurstRead(std::uint8_t device, std::span<std::uint8_t> bytes);

  // The head logic's registers 1 to 13 feed the delay generator.
  void LogicWritten(std::uint8_t reg, std::span<const std::uint8_t, 256> registers);

  // ---- The light -------------------------------------------------------------------
  // An acquisition starts: its exposures count from 1 again.
  void BeginAcquisition() { new_acquisition_ = true; }
  // What exposure k collects on a pixel whose whole-pulse light is `light`.
  std::uint32_t Pass(std::uint32_t light, std::uint32_t k);

  // ---- Inspection and control, for tests ---------------------------------------------
  const InternalDelayGenerator& generator() const { return generator_; }
  std::uint8_t GateRegister(std::size_t reg) const { return gate_[reg]; }
  void SetStatusReading(std::uint8_t reg, std::uint8_t value);
  // Of register 0x40 + index.
  std::uint8_t StatusReading(std::size_t index) const { return status_[index]; }
  // The gate of each exposure since the head was made, the first kKeptExposures.
  static constexpr std::size_t kKeptExposures = 65536;
  const std::vector<ExposureGate>& Exposures() const { return exposures_; }

 private:
  // The part of the pulse inside the gate times the gain's amplification.
  double Transmission() const;

  std::array<std::uint8_t, gate_register::kCount> gate_{};
  std::uint8_t gate_pointer_ = 0;
  std::array<std::uint8_t, status_register::kCount> status_{};
  std::uint8_t status_pointer_ = 0;
  InternalDelayGenerator generator_;
  std::vector<ExposureGate> exposures_;
  bool new_acquisition_ = false;
};

}  // namespace tarvo::sim
