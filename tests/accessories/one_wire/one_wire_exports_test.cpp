// The 1-Wire exports on a simulated PCI camera whose I2C bus carries a bridge
// with one chip of each served family.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <numeric>
#include <vector>

#include "accessories/one_wire/one_wire_sim_control.h"
#include "api/simulated_camera.h"
#include "tarvo.h"

namespace tarvo::test {
namespace {

constexpr int kBridgeAddress = 0x18;
constexpr std::uint8_t kEeprom = 0x2D;
constexpr std::uint8_t kRam = 0x1D;
constexpr std::uint8_t kPioChip = 0x1C;
constexpr std::array<std::uint8_t, 3> kFamilies = {kEeprom, kRam, kPioChip};
constexpr std::array<std::uint64_t, 3> kSerials = {0x00000A0B0C0D0E, 0x00F1F2F3F4F5F6,
                                                   0x00123456789ABC};

using Rom = std::array<std::uint8_t, 8>;

Rom RomOf(std::size_t chip) {
  Rom rom{};
  const std::uint64_t code = kFamilies[chip] | (kSerials[chip] << 8);
  for (std::size_t i = 0; i < rom.size(); ++i) rom[i] = static_cast<std::uint8_t>(code >> (8 * i));
  return rom;
}

std::vector<std::uint8_t> Pattern(std::size_t length, std::uint8_t first) {
  std::vector<std::uint8_t> bytes(length);
  std::iota(bytes.begin(), bytes.end(), first);
  return bytes;
}

class OneWireExports : public SimulatedCamera {
 protected:
  // An initialised camera with the bridge and its three chips.
  void StartCamera() {
    Attach("pci-classic");
    SelectCameraZero();
    ASSERT_EQ(Initialize(ConfigDir().c_str()), ST_SUCCESS);
    ASSERT_EQ(tarvo_sim_one_wire_attach(0, kBridgeAddress, kFamilies.data(), kSerials.data(), 3),
              1);
  }

  // The device index of each attached chip, found through the ROM codes.
  void FindDevices() {
    ASSERT_EQ(OWGetNbDevices(), 3u);
    for (std::size_t chip = 0; chip < 3; ++chip) {
      bool found = false;
      for (int32_t index = 0; index < 3; ++index) {
        Rom rom{};
        ASSERT_EQ(OWGetDeviceID(index, rom.data()), ST_SUCCESS);
        if (rom == RomOf(chip)) {
          device_[chip] = index;
          found = true;
        }
      }
      EXPECT_TRUE(found) << "chip " << chip;
    }
  }

  std::vector<std::uint8_t> ReadBack(std::size_t chip, std::uint16_t address, std::size_t length) {
    std::vector<std::uint8_t> data(length);
    EXPECT_EQ(OWReadMem(device_[chip], address, static_cast<uint32_t>(length), data.data()),
              ST_SUCCESS);
    return data;
  }

  std::array<int32_t, 3> device_{};
};

// Overdrive first, then standard speed: each chip answers at the speed asked
// for, and memory, page registers and PIO lines read back what was written.
TEST_F(OneWireExports, ThreeFamiliesAreFoundWrittenAndReadAtBothSpeeds) {
  StartCamera();
  ASSERT_EQ(OWInit(kBridgeAddress), ST_SUCCESS);
  FindDevices();
  for (uint16_t mode : {1, 0}) {
    SCOPED_TRACE(mode);
    ASSERT_EQ(OWSetTransmissionMode(mode), ST_SUCCESS);
    const auto first = static_cast<std::uint8_t>(mode * 100);

    const std::vector<std::uint8_t> eeprom = Pattern(11, first);
    EXPECT_EQ(OWWriteMem(device_[0], 3, 11, eeprom.data()), ST_SUCCESS);
    EXPECT_EQ(ReadBack(0, 3, 11), eeprom);
    EXPECT_EQ(OWSetMemPageRegister(device_[0], 1, first), ST_SUCCESS);
    EXPECT_EQ(ReadBack(0, 0x81, 1), std::vector<std::uint8_t>{first});

    const std::vector<std::uint8_t> ram = Pattern(40, first);
    EXPECT_EQ(OWWriteMem(device_[1], 64, 40, ram.data()), ST_SUCCESS);
    EXPECT_EQ(ReadBack(1, 64, 40), ram);

    const std::vector<std::uint8_t> pioMemory = Pattern(20, first);
    EXPECT_EQ(OWWriteMem(device_[2], 100, 20, pioMemory.data()), ST_SUCCESS);
    EXPECT_EQ(ReadBack(2, 100, 20), pioMemory);
    EXPECT_EQ(OWSetMemPageRegister(device_[2], 3, first), ST_SUCCESS);
    EXPECT_EQ(ReadBack(2, 0x203, 1), std::vector<std::uint8_t>{first});
    const auto lines = static_cast<std::uint8_t>(mode + 1);
    EXPECT_EQ(OWSetPIO(device_[2], lines, 1), ST_SUCCESS);
    uint8_t read = 0;
    EXPECT_EQ(OWReadPIO(device_[2], &read), ST_SUCCESS);
    EXPECT_EQ(read, lines);
    EXPECT_EQ(OWReadPIORegister(device_[2], 1, &read), ST_SUCCESS);
    EXPECT_EQ(read, lines);

    for (int chip = 0; chip < 3; ++chip) EXPECT_EQ(tarvo_sim_one_wire_last_speed(0, chip), mode);
  }
}

TEST_F(OneWireExports, NetworkNeedsAnOpenedCameraAndAnInitialisation) {
  Attach("pci-classic");
  SelectCameraZero();
  EXPECT_EQ(OWInit(kBridgeAddress), ST_NOT_INITIALIZED);
  EXPECT_EQ(OWGetNbDevices(), ST_OW_NOT_INITIALIZED);
  uint8_t byte = 0;
  EXPECT_EQ(OWReadPIO(0, &byte), ST_OW_NOT_INITIALIZED);
  EXPECT_EQ(OWSetTransmissionMode(0), ST_OW_NOT_INITIALIZED);
  Rom rom{};
  EXPECT_EQ(OWGetDeviceID(0, rom.data()), ST_OW_BAD_INDEX);
}

// ShutDown deletes the controller object that the network was bound to.
TEST_F(OneWireExports, ShutDownLeavesTheNetworkNotInitialised) {
  StartCamera();
  ASSERT_EQ(OWInit(kBridgeAddress), ST_SUCCESS);
  ASSERT_EQ(OWGetNbDevices(), 3u);
  ASSERT_EQ(ShutDown(), ST_SUCCESS);
  EXPECT_EQ(OWGetNbDevices(), ST_OW_NOT_INITIALIZED);
  std::array<std::uint8_t, 4> data{};
  EXPECT_EQ(OWReadMem(0, 0, 4, data.data()), ST_OW_NOT_INITIALIZED);
  EXPECT_EQ(OWInit(kBridgeAddress), ST_NOT_INITIALIZED);
}

TEST_F(OneWireExports, ArgumentsAreCheckedAfterTheNetworkAndTheIndex) {
  StartCamera();
  EXPECT_EQ(OWInit(0), ST_ARG1_INVALID);
  EXPECT_EQ(OWInit(0x80), ST_ARG1_INVALID);
  ASSERT_EQ(OWInit(kBridgeAddress), ST_SUCCESS);
  EXPECT_EQ(OWGetDeviceID(0, nullptr), ST_ARG2_INVALID);
  EXPECT_EQ(OWReadMem(0, 0, 1, nullptr), ST_ARG4_INVALID);
  EXPECT_EQ(OWWriteMem(0, 0, 1, nullptr), ST_ARG4_INVALID);
  EXPECT_EQ(OWReadPIO(3, nullptr), ST_OW_BAD_INDEX);
  EXPECT_EQ(OWReadPIORegister(-1, 0, nullptr), ST_OW_BAD_INDEX);
  EXPECT_EQ(OWSetTransmissionMode(2), ST_OW_WRITE_FAILED);
  EXPECT_EQ(OWLockMemPageRegister(3, 0, 0), ST_OW_BAD_INDEX);
}

// A bridge that stays busy answers ST_I2C_NO_ACK, and a bridge at another
// address is not acknowledged by the card's bus.
TEST_F(OneWireExports, BridgeThatDoesNotAnswerFailsWithNoAcknowledge) {
  StartCamera();
  EXPECT_EQ(OWInit(kBridgeAddress + 1), ST_I2C_NO_ACK);
  ASSERT_EQ(OWInit(kBridgeAddress), ST_SUCCESS);
  FindDevices();
  ASSERT_EQ(tarvo_sim_one_wire_set_busy(0, -1), 1);
  uint8_t byte = 0;
  EXPECT_EQ(OWReadPIO(device_[2], &byte), ST_I2C_NO_ACK);
  EXPECT_EQ(OWInit(kBridgeAddress), ST_I2C_NO_ACK);
  EXPECT_EQ(OWGetNbDevices(), ST_OW_NOT_INITIALIZED);
}

}  // namespace
}  // namespace tarvo::test
