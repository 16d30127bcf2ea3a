// The I2C-to-1-Wire bridge: the one chip through which the library reaches a
// 1-Wire bus. Every operation is one or a few I2C bursts to the bridge; each
// 1-Wire command waits first until the bridge is idle.
//
// A failed I2C transfer, or a bridge that stays busy, throws OneWireFailure
// with the status to answer; the public 1-Wire operations catch it
// (AnswerOneWire) and answer that status.
#pragma once

#include <cstdint>

#include "device/i2c_interface.h"
#include "tarvo.h"

namespace tarvo::accessories {

// Bridge commands: the first byte of each burst.
namespace bridge_command {
inline constexpr std::uint8_t kDeviceReset = 0xF0;
inline constexpr std::uint8_t kWriteConfiguration = 0xD2;
inline constexpr std::uint8_t kSetReadPointer = 0xE1;
inline constexpr std::uint8_t kBusReset = 0xB4;
inline constexpr std::uint8_t kWriteByte = 0xA5;
inline constexpr std::uint8_t kReadByte = 0x96;
inline constexpr std::uint8_t kTriplet = 0x78;
}  // namespace bridge_command

// What the read pointer is set to.
namespace bridge_register {
inline constexpr std::uint8_t kStatus = 0xF0;
inline constexpr std::uint8_t kData = 0xE1;
}  // namespace bridge_register

// Configuration bytes: the low nibble holds the settings, the high nibble
// their complement. Both keep the active pull-up on.
namespace bridge_configuration {
inline constexpr std::uint8_t kStandardSpeed = 0xE1;
inline constexpr std::uint8_t kOverdrive = 0x69;
}  // namespace bridge_configuration

// Bits of the status register.
namespace bridge_status {
inline constexpr std::uint8_t kBusy = 0x01;
inline constexpr std::uint8_t kSingleBit = 0x20;  // the first bit of a triplet
inline constexpr std::uint8_t kSecondBit = 0x40;  // the triplet's second (complement) bit
inline constexpr std::uint8_t kDirection = 0x80;  // the branch the triplet took
}  // namespace bridge_status

// The second byte of a triplet: which branch to take where devices disagree.
inline constexpr std::uint8_t kTripletOneBranch = 0x80;
inline constexpr std::uint8_t kTripletZeroBranch = 0x00;

struct OneWireFailure {
  TarvoStatus status;
};

// Runs `body`, which answers a status, and turns a OneWireFailure into its status.
template <class Body>
TarvoStatus AnswerOneWire(Body&& body) {
  try {
    return body();
  } catch (const OneWireFailure& failure) {
    return failure.status;
  }
}

class OWBridge {
 public:
  // The bus and address that every transfer goes to; the bridge's speed is
  // then unknown until the next device reset.
  void Bind(TI2CInterface& bus, std::int32_t address);
  void Unbind();
  bool IsBoundTo(const TI2CInterface& bus) const { return bus_ == &bus; }
  std::int32_t Address() const { return address_; }

  // A reset of the bridge itself, which leaves it at standard speed.
  void DeviceReset();
  // Standard speed or overdrive (bridge_configuration).
  void WriteConfiguration(std::uint8_t configuration);
  bool InOverdrive() const { return overdrive_; }

  void BusReset();
  void WriteByte(std::uint8_t byte);
  std::uint8_t ReadByte();
  // One step of a ROM search: reads a bit and its complement and writes the
  // branch taken (`branch` where the devices disagree). Answers the status
  // byte, read 2 ms after the command.
  std::uint8_t Triplet(std::uint8_t branch);

  // Waits until the bridge's 1-Wire side is idle; the status of a bridge that
  // stays busy is ST_I2C_NO_ACK.
  void WaitIdle();

 private:
  void Send(std::uint8_t command);
  void Send(std::uint8_t command, std::uint8_t argument);
  void Transfer(TarvoStatus status);
  std::uint8_t ReadRegisterByte();

  TI2CInterface* bus_ = nullptr;  // not owned; bound by Bind
  std::int32_t address_ = 0;
  bool overdrive_ = false;
};

}  // namespace tarvo::accessories
