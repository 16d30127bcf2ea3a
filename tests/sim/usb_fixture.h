// Drives the simulated USB library through its C entry points, as the library's
// USB binding does. The setup blocks, the Intel HEX reading and the head's
// programs are written out here from their wire formats, independently of the
// simulator.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "usb_sim_control.h"

extern "C" {
int32_t _mobRigGetNumberUSBdevices(int32_t* count);
int32_t _mobRigGetPipeInfo(int32_t handle, int32_t* pipeCount);
int32_t _mobRigVendorRequest(int32_t handle, uint16_t length, uint32_t* transferred, uint8_t* data,
                             const uint8_t* setup10);
void _mobRigSetTimeOut(int32_t handle, uint32_t milliseconds);
int32_t _mobRigBulkTransferIn(int32_t handle, uint8_t* buffer, uint32_t length);
int32_t _mobRigBulkTransferOut(int32_t handle, const uint8_t* buffer, uint32_t length);
int32_t _mobRigGetMaxPacketSize(int32_t handle, int32_t* size);
int32_t _mobRigResetFX2(int32_t handle, uint8_t hold);
int32_t _mobRigProductID(int32_t handle, int32_t* productId);
int32_t _mobRigDownload(int32_t handle, uint16_t address, const uint8_t* data, uint32_t length);
int32_t _mobRigRefreshUSB(int32_t handle);
int32_t _mobRigResetUSB(int32_t handle);
int32_t _mobRigOpenUSBDevice(int32_t index, int32_t* handle);
int32_t _mobRigCloseUSBDevice(int32_t handle);
int32_t _mobRigUSBDeviceAbort(int32_t handle);
int32_t _mobRigGetDriverVersion(uint32_t* version);
}

namespace tarvo::simtest::usb {

constexpr int32_t kSuccess = 20002;
constexpr int32_t kNotThere = 20013;
constexpr int32_t kFailed = 20049;

// Requests of the camera firmware.
constexpr uint8_t kLoaderWrite = 0xA3;
constexpr uint8_t kI2C = 0xB0;
constexpr uint8_t kI2CBurst = 0xB1;
constexpr uint8_t kRecordEeprom = 0xB2;
constexpr uint8_t kHeadReset = 0xB4;
constexpr uint8_t kFirmwareVersion = 0xB7;
constexpr uint8_t kI2CStatus = 0xB8;
constexpr uint8_t kImageBytes = 0xBA;
constexpr uint8_t kHeadOn = 0xC1;
constexpr uint8_t kHeadOff = 0xC2;

constexpr uint8_t kHeadLogic = 0x70;
constexpr uint8_t kRecordDevice = 0x51;

struct HexSegment {
  uint32_t address = 0;
  std::vector<uint8_t> bytes;
};

// The data records of an Intel HEX file, consecutive ones joined; every record's
// checksum is checked, and the file must end with the end record.
std::vector<HexSegment> ReadIntelHex(const std::filesystem::path& file);

class UsbCameraTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Attaches the cameras, with the head's clock not waited for.
  void Attach(const char* profiles);
  // A handle on device `index`; closed at the end of the test.
  int32_t Open(int32_t index);
  // The profile's configuration directory, written once per test.
  std::filesystem::path ConfigDirectory(const std::string& profile);
  std::vector<HexSegment> Firmware(const std::string& profile, const std::string& file);

  // The host's download: external segments through a RAM loader first, then
  // the internal ones with the CPU held, and the release.
  void Boot(int32_t handle, const std::vector<HexSegment>& firmware);
  void BootProfile(int32_t handle, const std::string& profile, const std::string& file) {
    Boot(handle, Firmware(profile, file));
  }

  int32_t Request(int32_t handle, bool in, uint8_t request, uint16_t value, uint16_t index,
                  std::vector<uint8_t>& data, uint32_t* transferred = nullptr);
  int32_t Out(int32_t handle, uint8_t request, uint16_t value, uint16_t index,
              std::vector<uint8_t> data = {});
  // An I2C register write, and whether the camera says it was acknowledged.
  bool WriteRegister(int32_t handle, uint8_t device, uint8_t reg, uint8_t value);
  bool LastWriteAcknowledged(int32_t handle);
  int32_t ProductId(int32_t handle);

 private:
  std::vector<int32_t> handles_;
  std::filesystem::path directory_;
};

}  // namespace tarvo::simtest::usb
