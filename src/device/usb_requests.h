// The vendor requests of the USB camera's firmware and the setup block that
// carries them to the USB library (wire formats).
#pragma once

#include <array>
#include <cstdint>

#include "device/head_registers.h"

namespace tarvo {

// The 10-byte setup block: direction, type, recipient, unused, request,
// unused, value (u16 LE), index (u16 LE).
inline constexpr std::size_t kSetupBlockBytes = 10;

// Bulk packets of a high-speed connection; a full-speed one cannot carry images.
inline constexpr std::int32_t kHighSpeedPacketSize = 512;

enum UsbDirection : std::uint8_t {
  kHostToDevice = 0,
  kDeviceToHost = 1,
};

struct UsbSetup {
  static constexpr std::uint8_t kVendorType = 2;
  static constexpr std::uint8_t kDeviceRecipient = 0;

  std::uint8_t direction = kHostToDevice;
  std::uint8_t type = kVendorType;
  std::uint8_t recipient = kDeviceRecipient;
  std::uint8_t request = 0;
  std::uint16_t value = 0;
  std::uint16_t index = 0;

  std::array<std::uint8_t, kSetupBlockBytes> Bytes() const {
    return {direction,
            type,
            recipient,
            0,
            request,
            0,
            static_cast<std::uint8_t>(value & 0xFF),
            static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(index & 0xFF),
            static_cast<std::uint8_t>(index >> 8)};
  }
};

namespace usb_request {

inline constexpr std::uint8_t kWriteExternalRam = 0xA3;  // through the loader; value = address
inline constexpr std::uint8_t kI2C = 0xB0;               // value = register, index = device
inline constexpr std::uint8_t kI2CBurst = 0xB1;          // also the head-data chunks
inline constexpr std::uint8_t kI2CDevice51 = 0xB2;       // also: start programming the FPGA memory
inline constexpr std::uint8_t kBootFpga = 0xB3;
inline constexpr std::uint8_t kHeadReset = 0xB4;
inline constexpr std::uint8_t kFirmwareVersion = 0xB7;
inline constexpr std::uint8_t kI2CStatus = 0xB8;  // bit 1 of byte 0: acknowledged
inline constexpr std::uint8_t kConfigurationPin = 0xB9;
inline constexpr std::uint8_t kImageByteCount = 0xBA;  // value = bytes / 512, index = bytes % 512
inline constexpr std::uint8_t kRequestBB = 0xBB;
inline constexpr std::uint8_t kSelectFlashBlock = 0xBD;  // index = 512-byte page
inline constexpr std::uint8_t kEraseFlash = 0xC0;
inline constexpr std::uint8_t kHeadOn = 0xC1;
inline constexpr std::uint8_t kHeadOff = 0xC2;
inline constexpr std::uint8_t kRequestC3 = 0xC3;
inline constexpr std::uint8_t kAbortGaleth = 0xC4;

}  // namespace usb_request

// The I2C devices and registers of the head that the USB device addresses itself.
namespace usb_head {

inline constexpr std::uint16_t kRegisterDevice = head::kSequencerDevice;
inline constexpr std::uint16_t kBridgeDevice = 0x11;
inline constexpr std::uint16_t kEepromDevice = 0x51;
inline constexpr std::uint16_t kPryzmHeadSwitch = 0x2B;

inline constexpr std::uint8_t kStartRegister = head::kUsbAcquisitionStart;
inline constexpr std::uint8_t kDataChunkRegister = head::kBlockDownloadStart;
inline constexpr std::uint8_t kSequencerRunRegister = head::kSequencerRun;
inline constexpr std::uint8_t kResetRegister = head::kEmControl;

inline constexpr std::uint8_t kOff = 0x30;  // register 0x23 and 0x1B: off / ready for a chunk
inline constexpr std::uint8_t kOn = 0x31;
inline constexpr std::uint8_t kResetAssert = 0x34;
inline constexpr std::uint8_t kResetRelease = 0x35;
inline constexpr std::uint8_t kAbortCommand = 5;  // to register 0x80

}  // namespace usb_head

}  // namespace tarvo
