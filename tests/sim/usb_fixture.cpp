/*
 * Reads Intel HEX firmware into segments, downloads them to a simulated camera and wraps the
 * camera's vendor requests in small helpers. A test attaches profiles, opens a handle and then
 * boots it; firmware comes from a configuration directory written on demand and goes through the
 * HEX reader into the download. Register writes and status reads all pass through one function
 * that packs the setup block. The opened handles and the per-test directory are the shared state,
 * which teardown closes and removes.
 */
#include "sim/usb_fixture.h"

#include <fstream>
#include <string_view>

#include "sim_control.h"

namespace tarvo::simtest::usb {
namespace {

constexpr uint8_t kVendorType = 2;
constexpr uint32_t kInternalRamEnd = 0x2000;

// Each digit shifts the value by four bits, so "1A" gives 1 * 16 + 10 = 26. A character that is no
// hex digit counts as 0 and raises no error.
uint32_t HexValue(std::string_view digits) {
  uint32_t value = 0;
  for (char c : digits) {
    value <<= 4;
    if (c >= '0' && c <= '9') value |= static_cast<uint32_t>(c - '0');
    if (c >= 'A' && c <= 'F') value |= static_cast<uint32_t>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f') value |= static_cast<uint32_t>(c - 'a' + 10);
  }
  return value;
}

}  // namespace

std::vector<HexSegment> ReadIntelHex(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<HexSegment> segments;
  bool ended = false;
  for (std::string line; !ended && std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    EXPECT_EQ(line.front(), ':');
    // In a record the count is at 1, the address at 3, the type at 7, the data from 9 and the
    // checksum last. That is 11 characters besides the data, so a record of 16 bytes has 43.
    const uint32_t count = HexValue(line.substr(1, 2));
    const uint32_t address = HexValue(line.substr(3, 4));
    const uint32_t type = HexValue(line.substr(7, 2));
    EXPECT_EQ(line.size(), 11 + 2 * count);
    uint32_t sum = 0;
    // The checksum byte is summed too, so a good record comes to 0 modulo 256: the end record
    // :00000001FF gives 0x01 + 0xFF = 0x100.
    for (std::size_t at = 1; at + 1 < line.size(); at += 2) sum += HexValue(line.substr(at, 2));
    EXPECT_EQ(sum & 0xFF, 0u) << line;
    if (type == 1) ended = true;
    // Records of other types are checked but add no bytes, so a segment's address is just the 16
    // bits of its first record.
    if (type != 0) continue;
    // A record that starts where the last segment ends extends it: 16 bytes at 0x0100 are
    // continued by a record at 0x0110, while one at 0x0200 opens a new segment.
    if (segments.empty() || segments.back().address + segments.back().bytes.size() != address) {
      segments.push_back({address, {}});
    }
    for (uint32_t i = 0; i < count; ++i) {
      segments.back().bytes.push_back(static_cast<uint8_t>(HexValue(line.substr(9 + 2 * i, 2))));
    }
  }
  EXPECT_TRUE(ended) << file;
  return segments;
}

void UsbCameraTest::SetUp() {
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  directory_ = std::filesystem::path(testing::TempDir()) / "usb_sim" /
               (std::string(info->test_suite_name()) + "." + info->name());
  // A run that broke off before its teardown can leave files here, and ConfigDirectory would take
  // them for this test's own.
  std::filesystem::remove_all(directory_);
}

void UsbCameraTest::TearDown() {
  for (int32_t handle : handles_) _mobRigCloseUSBDevice(handle);
  tarvo_sim_usb_attach("");
  std::filesystem::remove_all(directory_);
}

void UsbCameraTest::Attach(const char* profiles) {
  // A failed ASSERT returns from this helper alone; the caller goes on with its next statement.
  ASSERT_EQ(tarvo_sim_usb_attach(profiles), 1);
  ASSERT_EQ(tarvo_sim_usb_set_time_scale(0), 1);
}

int32_t UsbCameraTest::Open(int32_t index) {
  int32_t handle = -1;
  EXPECT_EQ(_mobRigOpenUSBDevice(index, &handle), kSuccess);
  if (handle >= 0) handles_.push_back(handle);
  return handle;
}

std::filesystem::path UsbCameraTest::ConfigDirectory(const std::string& profile) {
  std::filesystem::path directory = directory_ / profile;
  // The directory's existence marks it as written, so a file that a test changes there stays
  // changed for later calls.
  if (!std::filesystem::exists(directory)) {
    EXPECT_EQ(tarvo_sim_write_config(profile.c_str(), directory.c_str(), nullptr), 1);
  }
  return directory;
}

std::vector<HexSegment> UsbCameraTest::Firmware(const std::string& profile,
                                                const std::string& file) {
  return ReadIntelHex(ConfigDirectory(profile) / file);
}

void UsbCameraTest::Boot(int32_t handle, const std::vector<HexSegment>& firmware) {
  bool external = false;
  // The start address alone decides: a segment of 32 bytes at 0x1FF0 would count as internal.
  for (const HexSegment& segment : firmware) external |= segment.address >= kInternalRamEnd;
  if (external) {
    // Any code of ours serves as the loader: the simulator runs none of it.
    const std::vector<uint8_t> loader = {0x02, 0x00, 0x80, 0x22};
    ASSERT_EQ(_mobRigDownload(handle, 0, loader.data(), static_cast<uint32_t>(loader.size())),
              kSuccess);
    // The loader has to be running before it can serve the writes to external RAM. It sits at
    // address 0, where internal firmware may overwrite it, so the external segments go first.
    ASSERT_EQ(_mobRigResetFX2(handle, 0), kSuccess);
    for (const HexSegment& segment : firmware) {
      if (segment.address < kInternalRamEnd) continue;
      ASSERT_EQ(Out(handle, kLoaderWrite, static_cast<uint16_t>(segment.address), 0, segment.bytes),
                kSuccess);
    }
  }
  ASSERT_EQ(_mobRigResetFX2(handle, 1), kSuccess);
  for (const HexSegment& segment : firmware) {
    if (segment.address >= kInternalRamEnd) continue;
    ASSERT_EQ(_mobRigDownload(handle, static_cast<uint16_t>(segment.address), segment.bytes.data(),
                              static_cast<uint32_t>(segment.bytes.size())),
              kSuccess);
  }
  ASSERT_EQ(_mobRigResetFX2(handle, 0), kSuccess);
}

int32_t UsbCameraTest::Request(int32_t handle, bool in, uint8_t request, uint16_t value,
                               uint16_t index, std::vector<uint8_t>& data, uint32_t* transferred) {
  // Bytes 0 to 2 are direction, type and recipient, byte 4 the request. Value and index follow low
  // byte first: 0x1234 is sent as 0x34, 0x12.
  const std::array<uint8_t, 10> setup = {in ? uint8_t{1} : uint8_t{0},
                                         kVendorType,
                                         0,
                                         0,
                                         request,
                                         0,
                                         static_cast<uint8_t>(value),
                                         static_cast<uint8_t>(value >> 8),
                                         static_cast<uint8_t>(index),
                                         static_cast<uint8_t>(index >> 8)};
  // Starts at a count no 16-bit length can reach, so a count that was not filled in differs from a
  // transfer of 0 bytes.
  uint32_t moved = 0xFFFFFFFF;
  const int32_t result = _mobRigVendorRequest(handle, static_cast<uint16_t>(data.size()), &moved,
                                              data.data(), setup.data());
  if (transferred != nullptr) *transferred = moved;
  return result;
}

// Takes the data by value because Request needs a buffer it may write to; callers can so pass a
// braced list.
int32_t UsbCameraTest::Out(int32_t handle, uint8_t request, uint16_t value, uint16_t index,
                           std::vector<uint8_t> data) {
  return Request(handle, false, request, value, index, data);
}

bool UsbCameraTest::LastWriteAcknowledged(int32_t handle) {
  std::vector<uint8_t> status(4, 0xFF);
  EXPECT_EQ(Request(handle, true, kI2CStatus, 0, 0, status), kSuccess);
  return (status[0] & 0x02) != 0;
}

bool UsbCameraTest::WriteRegister(int32_t handle, uint8_t device, uint8_t reg, uint8_t value) {
  // The request succeeds even when no device answers on the bus, so the acknowledgement takes a
  // second request.
  EXPECT_EQ(Out(handle, kI2C, reg, device, {value}), kSuccess);
  return LastWriteAcknowledged(handle);
}

int32_t UsbCameraTest::ProductId(int32_t handle) {
  int32_t id = -1;
  EXPECT_EQ(_mobRigProductID(handle, &id), kSuccess);
  return id;
}

}  // namespace tarvo::simtest::usb
