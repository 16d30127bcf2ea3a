/*
 * Answers I2C transfers from memory and records what the code under test does to the bus and the
 * controller. A transfer is first matched to a device and to failWhen; an EEPROM transfer then
 * uses the address pointer that earlier transfers left behind, except for the USB form, which
 * moves its image from the start. Whether written bytes are kept depends on earlier calls: the
 * write-enable register for the PCI forms, SwitchHead for the USB form. The pattern-file methods
 * log each request and answer with the codes that a test put in unreadableFiles.
 */
#include "head/fake_head.h"

#include <algorithm>

#include "platform/clock.h"

namespace tarvo::test {
namespace {

constexpr std::int32_t kSequencerDevice = 0x70;
constexpr std::int32_t kWriteEnableRegister = 0xFB;
constexpr std::int32_t kUsbImageDevice = 0x51;
// Bursts to this device are kept in bursts0x0D, apart from otherBursts, and do not count as EEPROM
// transfers.
constexpr std::int32_t kVoltageConverter = 0x0D;

}  // namespace

// The USB image keeps its size: a test has to resize it through UsbImage() first, as filling an
// empty one does nothing.
void FakeHead::FillAll(std::uint8_t value) {
  for (auto& block : blocks_) block.fill(value);
  std::fill(usbImage_.begin(), usbImage_.end(), value);
}

bool FakeHead::Fails(Transfer kind, std::int32_t device) {
  // Calling an empty std::function throws, so a test that sets no failWhen depends on the first
  // half of this condition.
  return failWhen && failWhen(kind, device);
}

// Callers check this before At and PointerOf, which subtract kFirstDevice and index with the
// result; a device below 0x50 would wrap to a huge index.
bool FakeHead::IsEeprom(std::int32_t device) const {
  switch (form_) {
    case EepromForm::kEightDevices:
      return device >= kFirstDevice && device < kFirstDevice + static_cast<std::int32_t>(kBlocks);
    case EepromForm::kTwoByteAddress:
    case EepromForm::kUsb:
      return device == kTwoByteDevice;
    case EepromForm::kNone:
      break;
  }
  return false;
}

std::size_t FakeHead::Span(std::int32_t) const {
  return form_ == EepromForm::kTwoByteAddress ? kBlockSize * kBlocks : kBlockSize;
}

// In the eight-device form each device has its own pointer, 0x53 using pointers_[3], so a transfer
// to one device leaves the others' positions alone.
std::size_t& FakeHead::PointerOf(std::int32_t device) {
  if (form_ == EepromForm::kTwoByteAddress) return twoBytePointer_;
  return pointers_[static_cast<std::size_t>(device - kFirstDevice)];
}

std::uint8_t& FakeHead::At(std::int32_t device, std::size_t address) {
  if (form_ == EepromForm::kTwoByteAddress) {
    // Address 0x123 is byte 0x23 of block 1, so Block(k) shows the same bytes in both PCI forms.
    return blocks_[address / kBlockSize % kBlocks][address % kBlockSize];
  }
  return blocks_[static_cast<std::size_t>(device - kFirstDevice)][address % kBlockSize];
}

// Called once per transfer, not per byte, and also when the write enable is off and the bytes were
// dropped.
void FakeHead::NoteEepromWrite() { eepromWriteTimes.push_back(platform::GetClock().TickCountMs()); }

TarvoStatus FakeHead::I2CRead(std::int32_t device, std::int32_t reg, std::uint8_t& value) {
  // Set before the checks, so a failed read hands back 0 and not the caller's old value.
  value = 0;
  if (!IsEeprom(device) || form_ == EepromForm::kUsb || Fails(Transfer::kRead, device)) {
    return ST_I2C_NO_ACK;
  }
  ++eepromTransfers;
  std::size_t& pointer = PointerOf(device);
  pointer = static_cast<std::size_t>(reg) % Span(device);
  value = At(device, pointer);
  pointer = (pointer + 1) % Span(device);
  return ST_SUCCESS;
}

TarvoStatus FakeHead::I2CWrite(std::int32_t device, std::int32_t reg, std::uint8_t value) {
  // Comes before the write-enable register is handled, so a test can make enabling or disabling
  // fail as well.
  if (Fails(Transfer::kWrite, device)) return ST_I2C_NO_ACK;
  if (device == kSequencerDevice && reg == kWriteEnableRegister) {
    writeEnable_ = value;
    ++writeEnableChanges;
    return ST_SUCCESS;
  }
  // A single-register write has room for one address byte, so the two-byte device refuses it and
  // takes burst writes instead.
  if (!IsEeprom(device) || form_ != EepromForm::kEightDevices) return ST_I2C_NO_ACK;
  ++eepromTransfers;
  std::size_t& pointer = PointerOf(device);
  pointer = static_cast<std::size_t>(reg) % Span(device);
  // With writing disabled the byte is lost, yet the pointer moves and the call succeeds; the
  // caller notices only by reading back.
  if (writeEnabled()) At(device, pointer) = value;
  pointer = (pointer + 1) % Span(device);
  NoteEepromWrite();
  return ST_SUCCESS;
}

TarvoStatus FakeHead::I2CBurstRead(std::int32_t device, std::span<std::uint8_t> data) {
  if (!IsEeprom(device) || Fails(Transfer::kBurstRead, device)) return ST_I2C_NO_ACK;
  ++eepromTransfers;
  if (form_ == EepromForm::kUsb) {
    // A read longer than the image gets zeros after its end.
    std::fill(data.begin(), data.end(), std::uint8_t{0});
    std::copy_n(usbImage_.begin(), std::min(data.size(), usbImage_.size()), data.begin());
    return ST_SUCCESS;
  }
  std::size_t& pointer = PointerOf(device);
  for (std::uint8_t& byte : data) {
    byte = At(device, pointer);
    pointer = (pointer + 1) % Span(device);
  }
  return ST_SUCCESS;
}

TarvoStatus FakeHead::I2CBurstWrite(std::int32_t device, std::span<const std::uint8_t> data) {
  if (Fails(Transfer::kBurstWrite, device)) return ST_I2C_NO_ACK;
  if (device == kVoltageConverter) {
    bursts0x0D.emplace_back(data.begin(), data.end());
    return ST_SUCCESS;
  }
  // Unlike a single write, a burst to an unknown device succeeds and is recorded, which is how
  // tests see the potentiometer traffic.
  if (!IsEeprom(device)) {
    otherBursts.emplace_back(device, std::vector<std::uint8_t>(data.begin(), data.end()));
    return ST_SUCCESS;
  }
  ++eepromTransfers;
  if (form_ == EepromForm::kUsb) {
    if (!headOn_ || data.empty()) return ST_I2C_NO_ACK;
    const auto image = data.subspan(1);
    std::copy_n(image.begin(), std::min(image.size(), usbImage_.size()), usbImage_.begin());
    NoteEepromWrite();
    return ST_SUCCESS;
  }
  const std::size_t addressBytes = form_ == EepromForm::kTwoByteAddress ? 2 : 1;
  if (data.size() < addressBytes) return ST_SUCCESS;
  std::size_t& pointer = PointerOf(device);
  // The high address byte comes first: {0x01, 0x23} sets the pointer to 0x123.
  pointer = addressBytes == 2 ? std::size_t{data[0]} * kBlockSize + data[1] : data[0];
  pointer %= Span(device);
  if (data.size() == addressBytes) return ST_SUCCESS;  // positions a read
  for (std::uint8_t byte : data.subspan(addressBytes)) {
    if (writeEnabled()) At(device, pointer) = byte;
    // Wraps within the device: eight bytes from address 250 of a 256-byte device fill 250 to 255,
    // then 0 and 1.
    pointer = (pointer + 1) % Span(device);
  }
  NoteEepromWrite();
  return ST_SUCCESS;
}

TarvoStatus FakeHead::SwitchHead(bool on) {
  headOn_ = on;
  headSwitches.push_back(on);
  return ST_SUCCESS;
}

void FakeHead::SetHeadIdentity(std::uint8_t version, std::uint8_t revision, std::int32_t serial) {
  engineVersion = version;
  engineRevision = revision;
  serialNumber = serial;
}

void FakeHead::SetPreAmpRegisterValues(std::uint8_t bits,
                                       const std::array<std::uint8_t, 3>& offsets) {
  preAmpBits = bits;
  preAmpOffsets = offsets;
}

std::int32_t FakeHead::ReadPatternFile(int channel, const std::string& path, const std::string&) {
  // Logged before the lookup, so a file that cannot be read still shows up in the list.
  patternFilesRead.push_back(std::to_string(channel) + ":" + path);
  const auto found = unreadableFiles.find(path);
  return found == unreadableFiles.end() ? 0 : found->second;
}

std::int32_t FakeHead::ReadMasterFile(const std::string& path, const std::string&) {
  patternFilesRead.push_back("master:" + path);
  const auto found = unreadableFiles.find(path);
  return found == unreadableFiles.end() ? 0 : found->second;
}

}  // namespace tarvo::test
