// The USB camera's I2C transfers to its head, the head data and the head's
// register operations.
#include <algorithm>
#include <fstream>
#include <iterator>

#include "device/camera_description.h"
#include "device/device_usb.h"
#include "platform/path.h"

namespace tarvo {
namespace {

// The firmware's I2C scratch area: blocks of 255 bytes, 16 of them on camera
// type 10, else 9.
constexpr std::size_t kScratchBlockBytes = 255;
// With 255-byte blocks this gives a limit of 2295 bytes, and 4080 bytes on camera type 10.
constexpr std::size_t kScratchBlocks = 9;
constexpr std::size_t kLargeScratchBlocks = 16;
constexpr std::int32_t kLargeScratchCameraType = 10;

// Bit 1 of the first I2C status byte: the last write was acknowledged.
constexpr std::uint8_t kAcknowledged = 0x02;

// Head data goes in chunks of at most this many bytes; a file sends at most
// the firmware's data area.
constexpr std::size_t kHeadDataChunk = 48;
constexpr std::size_t kHeadDataFileBytes = 65536;

// These head families take a burst as it stands (request 0xB1), and their
// EEPROM the bytes after its address.
bool TakesWholeBursts(const std::string& description) { return DescriptionIsEmFamily(description); }

// Keeps the low 16 bits, so -1 goes out as 0xFFFF; callers get no range check.
std::uint16_t Word(std::int32_t value) { return static_cast<std::uint16_t>(value); }

}  // namespace

// Without a camera (DemoMode) every write counts as acknowledged.
TarvoStatus DeviceUSB::I2CWriteStatus() {
  if (usbOwner_.GetDemoMode() == 1) return ST_SUCCESS;
  std::array<std::uint8_t, 4> status{};
  // Only the request and the direction are set here; the other setup fields keep what they held.
  // The callers hold controlLock_ from their write to this read, because the status speaks of the
  // last write alone.
  setup_.request = usb_request::kI2CStatus;
  setup_.direction = kDeviceToHost;
  if (!Transfer(status)) return ST_I2C_NO_ACK;
  // A first byte of 0x03 has bit 1 set and counts as acknowledged, 0x01 does not. A status read
  // that fails is reported like a missing acknowledgement, so the caller can't tell the two apart.
  return (status[0] & kAcknowledged) != 0 ? ST_SUCCESS : ST_I2C_NO_ACK;
}

TarvoStatus DeviceUSB::I2CWriteByte(std::int32_t device, std::int32_t reg, std::uint8_t value) {
  std::lock_guard lock(controlLock_);
  std::array<std::uint8_t, 1> byte{value};
  if (!Request(usb_request::kI2C, kHostToDevice, Word(reg), Word(device), byte)) {
    return ST_I2C_NO_ACK;
  }
  return I2CWriteStatus();
}

// Drops the status: after a failed read the caller's value is simply unchanged. Use the checked
// form where that matters.
void DeviceUSB::I2CReadByte(std::int32_t device, std::int32_t reg, std::uint8_t& value) {
  I2CReadByteChecked(device, reg, value);
}

TarvoStatus DeviceUSB::I2CReadByteChecked(std::int32_t device, std::int32_t reg,
                                          std::uint8_t& value) {
  std::array<std::uint8_t, 1> byte{value};
  if (!Request(usb_request::kI2C, kDeviceToHost, Word(reg), Word(device), byte)) {
    return ST_I2C_NO_ACK;
  }
  // Assigned only after a successful transfer, so a failure leaves the caller's earlier value in
  // place.
  value = byte[0];
  return ST_SUCCESS;
}

std::size_t DeviceUSB::I2CScratchBytes() {
  std::int32_t type = 0;
  GetProductID(type);
  return kScratchBlockBytes *
         (type == kLargeScratchCameraType ? kLargeScratchBlocks : kScratchBlocks);
}

// The first byte of data is the register and travels as the request's value; the bytes after it
// are the payload. Success needs both the transfer and the acknowledgement.
TarvoStatus DeviceUSB::I2CBurstWrite(std::int32_t device, std::span<const std::uint8_t> data) {
  // An empty burst must leave here, since subspan(1) and data[0] below need at least one byte.
  if (data.empty()) return ST_SUCCESS;
  std::lock_guard lock(controlLock_);
  if (data.size() > I2CScratchBytes()) return ST_ARG2_INVALID;
  std::vector<std::uint8_t> scratch(data.begin(), data.end());
  const std::span<std::uint8_t> all(scratch);
  const std::span<std::uint8_t> afterRegister = all.subspan(1);
  const bool eeprom = device == usb_head::kEepromDevice;
  std::uint8_t request = usb_request::kI2C;
  std::span<std::uint8_t> sent = afterRegister;
  // For the burst {5, 1, 2} the value is 5 in every case. The payload is {1, 2} for the EEPROM,
  // which also has its own request. For other devices, the whole-burst heads get {5, 1, 2} by the
  // burst request; the remaining heads get {1, 2} by the plain one, except that the bridge device
  // gets all three bytes.
  if (TakesWholeBursts(usbOwner_.GetDescription())) {
    request = eeprom ? usb_request::kI2CDevice51 : usb_request::kI2CBurst;
    sent = eeprom ? afterRegister : all;
  } else {
    if (eeprom) request = usb_request::kI2CDevice51;
    if (device == usb_head::kBridgeDevice) sent = all;
  }
  if (!Request(request, kHostToDevice, data[0], Word(device), sent)) return ST_I2C_NO_ACK;
  return I2CWriteStatus();
}

// No register is sent with the read, and true says only that the transfer succeeded. Unlike the
// burst write, this takes no lock itself.
bool DeviceUSB::I2CBurstRead(std::int32_t device, std::span<std::uint8_t> data) {
  constexpr std::uint16_t kEepromReadValue = 8;
  if (device == usb_head::kEepromDevice) {
    return Request(usb_request::kI2CDevice51, kDeviceToHost, kEepromReadValue, Word(device), data);
  }
  return Request(usb_request::kI2CBurst, kDeviceToHost, 0, Word(device), data);
}

// ---- Head registers and head data --------------------------------------------

bool DeviceUSB::WriteHeadRegister(std::uint8_t reg, std::uint8_t value) {
  // No acknowledgement is asked for, unlike in I2CWriteByte: true means the USB transfer went
  // through, not that the head took the value.
  std::array<std::uint8_t, 1> byte{value};
  return Request(usb_request::kI2C, kHostToDevice, reg, usb_head::kRegisterDevice, byte);
}

void DeviceUSB::HeadRegister23Off() {
  WriteHeadRegister(usb_head::kSequencerRunRegister, usb_head::kOff);
}

void DeviceUSB::HeadRegister23On() {
  WriteHeadRegister(usb_head::kSequencerRunRegister, usb_head::kOn);
}

// The order matters: the run register goes off first and on last, around asserting and releasing
// the reset. The lock keeps other holders from getting a request in between. Results are ignored,
// so a failed step does not keep the later ones from being tried.
void DeviceUSB::ResetHead() {
  std::lock_guard lock(controlLock_);
  HeadRegister23Off();
  WriteHeadRegister(usb_head::kResetRegister, usb_head::kResetAssert);
  RequestWithoutData(usb_request::kHeadReset, usb_head::kResetRegister, usb_head::kRegisterDevice);
  WriteHeadRegister(usb_head::kResetRegister, usb_head::kResetRelease);
  HeadRegister23On();
}

bool DeviceUSB::WriteHeadData(std::span<const std::uint8_t> data, const std::string& fileName) {
  std::vector<std::uint8_t> bytes(data.begin(), data.end());
  // The file is used only when data is empty; otherwise its name is ignored.
  if (data.empty()) {
    std::ifstream file(platform::NativePath(fileName), std::ios::binary);
    if (!file) return true;  // nothing to send
    bytes.resize(kHeadDataFileBytes);
    file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(file.gcount()));
  }
  if (bytes.empty()) return true;
  std::lock_guard lock(controlLock_);
  // The run register stays off on return, after success and failure alike; ResetHead turns it on
  // again.
  HeadRegister23Off();
  // Each chunk is preceded by its own write to the chunk register. 100 bytes go as 48, 48 and 4. A
  // failure returns at once, with the earlier chunks already sent.
  for (std::size_t sent = 0; sent < bytes.size();) {
    if (!WriteHeadRegister(usb_head::kDataChunkRegister, usb_head::kOff)) return false;
    const std::size_t chunk = std::min(kHeadDataChunk, bytes.size() - sent);
    const std::span<std::uint8_t> part = std::span(bytes).subspan(sent, chunk);
    if (!Request(usb_request::kI2CBurst, kHostToDevice, 0, usb_head::kRegisterDevice, part)) {
      return false;
    }
    sent += chunk;
  }
  return true;
}

// There is no result to check: a failure leaves the whole chunks read so far, so compare the size
// of destination with length. If the third chunk of 100 bytes fails, 96 remain. The run register
// is left off here too.
void DeviceUSB::ReadHeadData(std::uint32_t length, std::vector<std::uint8_t>& destination) {
  destination.clear();
  std::lock_guard lock(controlLock_);
  HeadRegister23Off();
  std::array<std::uint8_t, kHeadDataChunk> chunk{};
  while (destination.size() < length) {
    if (!WriteHeadRegister(usb_head::kDataChunkRegister, usb_head::kOff)) return;
    const std::size_t count = std::min<std::size_t>(kHeadDataChunk, length - destination.size());
    const std::span<std::uint8_t> part = std::span(chunk).first(count);
    if (!Request(usb_request::kI2CBurst, kDeviceToHost, 0, usb_head::kRegisterDevice, part)) {
      return;
    }
    destination.insert(destination.end(), part.begin(), part.end());
  }
}

TarvoStatus DeviceUSB::SwitchHead(bool on) {
  constexpr std::uint8_t kPryzmSwitchRegister = 0x01;
  // This family is switched by an acknowledged I2C burst, 0xFF for on and 0x00 for off. The others
  // get a separate request for each state, judged by the transfer alone. Either way a failure
  // becomes ST_HARDWARE_ERROR.
  if (DescriptionIsUsbPryzm(usbOwner_.GetDescription())) {
    const std::array<std::uint8_t, 2> burst{kPryzmSwitchRegister,
                                            static_cast<std::uint8_t>(on ? 0xFF : 0x00)};
    return I2CBurstWrite(usb_head::kPryzmHeadSwitch, burst) == ST_SUCCESS ? ST_SUCCESS
                                                                          : ST_HARDWARE_ERROR;
  }
  std::array<std::uint8_t, 1> byte{static_cast<std::uint8_t>(on ? 1 : 0)};
  const std::uint8_t request = on ? usb_request::kHeadOn : usb_request::kHeadOff;
  return Request(request, kHostToDevice, 0, 0, byte) ? ST_SUCCESS : ST_HARDWARE_ERROR;
}

}  // namespace tarvo
