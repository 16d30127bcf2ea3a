// The controller's small operations: the auxiliary ports, the baseline clamp,
// the fan, the delay-generator selection, the read-out offsets of
// photon-counting heads and the description of a USB camera.
#include <array>
#include <cmath>
#include <string_view>

#include "controller/micro.h"
#include "controller/spike_rejection.h"
#include "device/head_registers.h"
#include "device/usb_camera_types.h"
#include "platform/clock.h"

namespace tarvo {
namespace {

using namespace host_command;

constexpr std::uint32_t kFanSettleMs = 300;
constexpr std::int32_t kFanModes = 3;

// The delay-generator models by number.
constexpr std::int32_t kDG535 = 0;
constexpr std::int32_t k9650A = 1;
constexpr std::int32_t kOtherGenerator = 2;
constexpr std::int32_t kHeadGenerator = 3;

// The fan lines (A, B) of a head with the I2C sequencer for fan mode 0, 1 and
// 2, given the level `u` at which both lines run the fan fully.
std::array<std::uint8_t, 2> FanLines(std::int32_t mode, std::uint8_t u) {
  const auto other = static_cast<std::uint8_t>(u == 0 ? 1 : 0);
  switch (mode) {
    case 0:
      return {u, u};
    case 1:
      return {u, other};
    default:
      return {other, other};
  }
}

// The pixel time of the selected horizontal speed in whole microseconds.
std::int32_t PixelMicroseconds(float hsTimeSeconds) {
  const double us = std::trunc((double{hsTimeSeconds} + 1e-7) * 1e6);
  return us >= 0.0 && us < 1e6 ? static_cast<std::int32_t>(us) : 0;
}

}  // namespace

TarvoStatus Micro::InAuxPort(std::int32_t port, std::int32_t& value) {
  HostWords reply{};
  const TarvoStatus status =
      SendHostCommand({kInAuxPort, static_cast<std::uint32_t>(port), 0, 0}, reply);
  if (status == ST_SUCCESS) value = static_cast<std::int32_t>(reply[1]);
  return status;
}

TarvoStatus Micro::OutAuxPort(std::int32_t port, std::int32_t state) {
  HostWords reply{};
  return SendHostCommand(
      {kOutAuxPort, static_cast<std::uint32_t>(port), static_cast<std::uint32_t>(state), 0}, reply);
}

TarvoStatus Micro::SetBaselineClamp(std::int32_t value) {
  HostWords reply{};
  return SendHostCommand({kBaselineClamp, static_cast<std::uint32_t>(value), 0, 0}, reply);
}

TarvoStatus Micro::SendCommand23() {
  HostWords reply{};
  return SendHostCommand({kCommand23, 0, 0, 0}, reply);
}

// The fan of a head with the I2C sequencer is first run fully, then after a
// pause set as asked; a USB head's lines run it at level 1, a PCI head's at 0.
TarvoStatus Micro::SetFanMode(std::int32_t mode, bool pryzmHead) {
  if (mode < 0 || mode >= kFanModes) return ST_ARG1_INVALID;
  if (identity.I2CSequencerFlag != 0) {
    const auto u = static_cast<std::uint8_t>(IsUsb() ? 1 : 0);
    const TarvoStatus status = I2CWrite(head::kSequencerDevice, head::kFanControlA, u);
    I2CWrite(head::kSequencerDevice, head::kFanControlB, u);
    platform::SleepMs(kFanSettleMs);
    const std::array<std::uint8_t, 2> lines = FanLines(mode, u);
    I2CWrite(head::kSequencerDevice, head::kFanControlA, lines[0]);
    I2CWrite(head::kSequencerDevice, head::kFanControlB, lines[1]);
    return status;
  }
  if (pryzmHead) {
    constexpr std::array<std::int32_t, kFanModes> kRegisters{
        head::kIntensifiedFanMode0, head::kIntensifiedFanMode1, head::kIntensifiedFanMode2};
    return I2CWrite(head::kSequencerDevice, kRegisters[static_cast<std::size_t>(mode)], 0);
  }
  return ST_SUCCESS;
}

TarvoStatus Micro::SetDelayGenerator(std::int32_t board, std::int16_t address, std::int32_t type) {
  DelayGeneratorBoard = board;
  DelayGeneratorAddress = address;
  return device_->SetDelayGenerator(board, address, type);
}

TarvoStatus Micro::SetDelayGeneratorByName(std::int32_t board, std::int16_t address,
                                           std::string_view name) {
  std::int32_t type = kOtherGenerator;
  if (name == "DG535") type = kDG535;
  if (name == "9650A") type = k9650A;
  if (name == "DDG") type = kHeadGenerator;
  return SetDelayGenerator(board, address, type);
}

// A photon-counting head's read-out in read mode 4 lies a few columns (and at
// the fastest speed a row) off the frame, by the pixel time and binning.
void Micro::GetReadoutOffsets(const AcqData& settings, std::int32_t& column,
                              std::int32_t& row) const {
  const std::int32_t bin = settings.ImageHBin;
  column = 0;
  row = 0;
  switch (PixelMicroseconds(settings.HSTime)) {
    case 1:
      column = -4 - bin;
      row = bin == 1 ? -1 : 0;
      break;
    case 2:
      column = -bin;
      break;
    case 16:
    case 32:
      row = -bin;
      break;
    default:
      break;
  }
}

void Micro::RejectSpikes(std::span<std::int32_t> a, std::span<std::int32_t> b) const {
  tarvo::RejectSpikes(a, b);
}

void Micro::SetDescriptionFromUsbType() {
  std::int32_t type = 0;
  GetUsbCameraType(type);
  identity.Description = std::string(UsbCameraDescription(type));
}

}  // namespace tarvo
