#include "camera_firmware.h"

#include <algorithm>
#include <array>
#include <vector>

#include "head_registers.h"

namespace tarvo::sim::usb {
namespace {

constexpr std::uint8_t kVendorType = 2;
constexpr std::uint8_t kDeviceRecipient = 0;

// Requests, by code.
namespace request {
constexpr std::uint8_t kLoaderWrite = 0xA3;
constexpr std::uint8_t kI2C = 0xB0;
constexpr std::uint8_t kI2CBurst = 0xB1;
constexpr std::uint8_t kRecordEeprom = 0xB2;  // to device 0: start programming the FPGA memory
constexpr std::uint8_t kBootFpga = 0xB3;
constexpr std::uint8_t kHeadReset = 0xB4;
constexpr std::uint8_t kFirmwareVersion = 0xB7;
constexpr std::uint8_t kI2CStatus = 0xB8;
constexpr std::uint8_t kFpgaConfigured = 0xB9;
constexpr std::uint8_t kImageBytes = 0xBA;
constexpr std::uint8_t kRequestBB = 0xBB;
constexpr std::uint8_t kSelectReadBack = 0xBD;
constexpr std::uint8_t kEraseFpga = 0xC0;
constexpr std::uint8_t kHeadOn = 0xC1;
constexpr std::uint8_t kHeadOff = 0xC2;
constexpr std::uint8_t kRequestC3 = 0xC3;
constexpr std::uint8_t kStopImages = 0xC4;
}  // namespace request

constexpr std::array<std::uint8_t, 4> kFirmwareVersionBytes = {2, 5, 7, 0};
constexpr std::uint8_t kAcknowledged = 0x02;  // bit 1 of the I2C status
constexpr std::size_t kStatusBytes = 4;
constexpr std::uint32_t kImageBytesStep = 512;
// The camera board's switch in front of the head's bus: it acknowledges
// whatever it is sent (unless nothing on the bus answers) and reads back the
// last byte.
constexpr std::uint8_t kBusSwitch = 0x11;

std::uint16_t Little16(std::uint8_t low, std::uint8_t high) {
  return static_cast<std::uint16_t>(low | (high << 8));
}

// Answers a fixed reply of `bytes` for an "in" request that asks for room for it.
bool Reply(const SetupBlock& setup, std::span<const std::uint8_t> bytes,
           std::span<std::uint8_t> data, std::uint32_t& transferred) {
  if (!setup.in || data.size() < bytes.size()) return false;
  std::copy(bytes.begin(), bytes.end(), data.begin());
  transferred = static_cast<std::uint32_t>(bytes.size());
  return true;
}

}  // namespace

SetupBlock ParseSetup(std::span<const std::uint8_t, 10> bytes) {
  return SetupBlock{bytes[0] == 1,
                    bytes[1],
                    bytes[2],
                    bytes[4],
                    Little16(bytes[6], bytes[7]),
                    Little16(bytes[8], bytes[9])};
}

void CameraFirmware::SetHead(SimHead* head) {
  head_ = head;
  if (head_ != nullptr) head_->SetNoAcknowledge(no_acknowledge_);
  Reset();
}

void CameraFirmware::Reset() {
  last_write_acknowledged_ = false;
  download_follows_ = false;
  armed_ = false;
  StopImages();
}

// A byte count that came before stays armed: the host resets the head between
// the byte count and the start line.
void CameraFirmware::StopImages() {
  ++image_stops_;
  taking_images_ = false;
  images_.Clear();
}

bool CameraFirmware::Serve(const SetupBlock& setup, std::span<std::uint8_t> data,
                           std::uint32_t& transferred) {
  transferred = 0;
  if (setup.type != kVendorType || setup.recipient != kDeviceRecipient) return false;
  switch (chip_.program()) {
    case CpuProgram::kLoader:
      if (setup.request != request::kLoaderWrite || setup.in) return false;
      if (!chip_.LoaderWrite(setup.value, data)) return false;
      transferred = static_cast<std::uint32_t>(data.size());
      return true;
    case CpuProgram::kFirmware:
      return ServeFirmware(setup, data, transferred);
    case CpuProgram::kNone:
      break;
  }
  return false;
}

bool CameraFirmware::ServeFirmware(const SetupBlock& setup, std::span<std::uint8_t> data,
                                   std::uint32_t& transferred) {
  const auto all = static_cast<std::uint32_t>(data.size());
  // As the firmware reads them: the low bytes of the value and the index.
  const auto device = static_cast<std::uint8_t>(setup.index);
  const auto reg = static_cast<std::uint8_t>(setup.value);
  switch (setup.request) {
    case request::kI2C:
    case request::kRecordEeprom: {
      if (setup.request == request::kRecordEeprom && setup.index == 0) {
        if (setup.in) return false;
        configuration_.StartProgramming();
        return true;
      }
      if (setup.in) {
        bool read = setup.request == request::kI2C ? RegisterRead(device, reg, data)
                                                   : I2CRead(device, data);
        if (read) transferred = all;
        return read;
      }
      std::vector<std::uint8_t> bytes{reg};
      bytes.insert(bytes.end(), data.begin(), data.end());
      I2CWrite(device, bytes);
      transferred = all;
      return true;
    }
    case request::kI2CBurst:
      if (setup.in) {
        if (!I2CRead(device, data)) return false;
      } else {
        I2CWrite(device, data);
      }
      transferred = all;
      return true;
    case request::kI2CStatus: {
      const std::array<std::uint8_t, kStatusBytes> status = {
          last_write_acknowledged_ ? kAcknowledged : std::uint8_t{0}, 0, 0, 0};
      return Reply(setup, status, data, transferred);
    }
    case request::kImageBytes:
      if (setup.in || setup.index >= kImageBytesStep) return false;
      StopImages();
      images_.SetImageBytes(setup.value * kImageBytesStep + setup.index);
      armed_ = true;
      return true;
    case request::kHeadReset:
      if (setup.in) return false;
      ++head_resets_;
      StopImages();
      return true;
    case request::kStopImages:
      if (setup.in) return false;
      StopImages();
      transferred = all;
      return true;
    case request::kHeadOn:
    case request::kHeadOff:
      if (setup.in) return false;
      if (head_ != nullptr) head_->EnableEepromWrites(setup.request == request::kHeadOn);
      transferred = all;
      return true;
    case request::kFirmwareVersion:
      return Reply(setup, kFirmwareVersionBytes, data, transferred);
    case request::kFpgaConfigured:
      return Reply(setup,
                   std::array<std::uint8_t, 1>{configuration_.configured() ? std::uint8_t{1}
                                                                           : std::uint8_t{0}},
                   data, transferred);
    case request::kEraseFpga:
      if (setup.in) return false;
      configuration_.Erase();
      return true;
    case request::kBootFpga:
      if (setup.in) return false;
      configuration_.Boot();
      return true;
    case request::kSelectReadBack:
      return !setup.in && configuration_.SelectReadBack(setup.index);
    case request::kRequestBB:
      return Reply(setup, std::array<std::uint8_t, 1>{0}, data, transferred);
    case request::kRequestC3:
      return !setup.in;
    default:
      return false;
  }
}

bool CameraFirmware::BulkOut(std::span<const std::uint8_t> bytes) {
  return chip_.program() == CpuProgram::kFirmware && configuration_.Program(bytes);
}

void CameraFirmware::SetNoAcknowledge(bool on) {
  no_acknowledge_ = on;
  if (head_ != nullptr) head_->SetNoAcknowledge(on);
}

bool CameraFirmware::I2CWrite(std::uint8_t device, std::span<const std::uint8_t> bytes) {
  // The switch's own writes leave the status of the head's bus as it was, so that
  // the host can ask for it after the switch has been set again.
  if (device == kBusSwitch) {
    const bool acknowledged = !no_acknowledge_ && !bytes.empty();
    if (acknowledged) bus_switch_ = bytes.back();
    return acknowledged;
  }
  if (head_ == nullptr || bytes.empty()) return last_write_acknowledged_ = false;
  const bool was_running =
      (head_->LogicRegister(head_register::kSequencerRun) & head_register::kRunBit) != 0;
  last_write_acknowledged_ = head_->BurstWrite(device, bytes);
  if (device == head_device::kLogic) WatchHeadLogic(bytes, last_write_acknowledged_, was_running);
  return last_write_acknowledged_;
}

bool CameraFirmware::I2CRead(std::uint8_t device, std::span<std::uint8_t> bytes) {
  if (device == kBusSwitch) {
    if (no_acknowledge_ || bytes.empty()) return false;
    std::fill(bytes.begin(), bytes.end(), bus_switch_);
    return true;
  }
  return head_ != nullptr && !bytes.empty() && head_->BurstRead(device, bytes);
}

// The first byte through the register read, any further ones from the pointer on.
bool CameraFirmware::RegisterRead(std::uint8_t device, std::uint8_t reg,
                                  std::span<std::uint8_t> bytes) {
  if (device == kBusSwitch) return I2CRead(device, bytes);
  if (head_ == nullptr || bytes.empty()) return false;
  std::optional<std::uint8_t> first = head_->Read(device, reg);
  if (!first) return false;
  bytes[0] = *first;
  return bytes.size() == 1 || head_->BurstRead(device, bytes.subspan(1));
}

// The firmware's own use of the head logic: the start line begins taking images
// once the host has given the byte count; a download is not a register write.
// A burst writes the registers from the first byte's on.
void CameraFirmware::WatchHeadLogic(std::span<const std::uint8_t> bytes, bool acknowledged,
                                    bool running) {
  if (download_follows_) {
    download_follows_ = false;
    return;
  }
  if (!acknowledged) return;
  for (std::size_t i = 1; i < bytes.size(); ++i) {
    const auto reg = static_cast<std::uint8_t>(bytes[0] + i - 1);
    const bool set = (bytes[i] & head_register::kRunBit) != 0;
    if (reg == head_register::kArmDownload) download_follows_ = true;
    bool starts = false;
    if (reg == head_register::kSequencerRun) {
      starts = set && !running;
      running = set;
    } else if (reg == head_register::kStartLine) {
      starts = set && running;
    }
    if (!starts) continue;
    // The program begins again: an image it left unfinished is void.
    ++program_starts_;
    images_.DiscardForming();
    if (reg == head_register::kStartLine && armed_) {
      armed_ = false;
      taking_images_ = true;
      head_->BeginAcquisition();
    }
  }
}

}  // namespace tarvo::sim::usb
