// The head record's EEPROM in its three forms (sim_head.h).
#include <algorithm>

#include "head_registers.h"
#include "sim_head.h"

namespace tarvo::sim {
namespace {

// Stores and returns the record bytes under the addressing rules of whichever form the head was
// built with. BurstWrite and Read or BurstRead in sim_head.cpp first ask EepromDevice whether the
// address belongs to the EEPROM, and the functions here rely on that check. Reads start from a
// pointer left by an earlier transfer: one per block in the eight-block form, a single one in the
// other two. Storing data needs the write enable, while moving a pointer does not.
constexpr std::size_t kPciEepromBytes = kEepromBlocks * kEepromBlockBytes;
constexpr std::size_t kBlockPageBytes = 16;  // a write wraps within its page
constexpr std::size_t kWidePageBytes = 32;

// Writes `data` from `address` on, wrapping within the page that holds it.
void PageWrite(std::vector<std::uint8_t>& memory, std::size_t base, std::size_t address,
               std::size_t page_bytes, std::span<const std::uint8_t> data) {
  // With 16-byte pages, four bytes from 0x1E land at 0x1E, 0x1F, 0x10 and 0x11. Data longer than a
  // page overwrites its own first bytes.
  const std::size_t page = address - address % page_bytes;
  for (std::size_t i = 0; i < data.size(); ++i) {
    memory[base + page + (address + i) % page_bytes] = data[i];
  }
}

}  // namespace

std::size_t SimHead::EepromBytes() const {
  // The USB image has no fixed size, as its block count varies, so the vector given to the
  // constructor decides it.
  return form_ == HeadEepromForm::kUsbImage ? eeprom_.size() : kPciEepromBytes;
}

bool SimHead::EepromDevice(std::uint8_t device) const {
  if (form_ == HeadEepromForm::kEightBlocks) {
    return device >= head_device::kEepromBlock0 &&
           device < head_device::kEepromBlock0 + kEepromBlocks;
  }
  return device == head_device::kEepromWide;
}

bool SimHead::EepromWritable() const {
  // Exactly 1 enables writes in every form; the firmware's switch counts only for the USB image.
  if (logic_registers_[head_register::kEepromWriteEnable] == 1) return true;
  return form_ == HeadEepromForm::kUsbImage && firmware_write_enable_;
}

// The address bytes of a transfer, without data.
bool SimHead::SetEepromPointer(std::uint8_t device, std::span<const std::uint8_t> address) {
  switch (form_) {
    case HeadEepromForm::kEightBlocks:
      // The subtraction stays within the eight pointers only because EepromDevice has accepted the
      // address.
      block_pointers_[device - head_device::kEepromBlock0] = address[0];
      return true;
    case HeadEepromForm::kTwoByteAddress: {
      const std::size_t low = address.size() > 1 ? address[1] : 0;
      // Addresses past the end wrap: {0x09, 0x10} is 0x910, which becomes 0x110. A missing low
      // byte counts as 0.
      eeprom_pointer_ = (std::size_t{address[0]} << 8 | low) % kPciEepromBytes;
      return true;
    }
    case HeadEepromForm::kUsbImage:
      eeprom_pointer_ = address[0];
      return true;
  }
  return false;
}

bool SimHead::EepromWrite(std::uint8_t device, std::span<const std::uint8_t> bytes) {
  switch (form_) {
    case HeadEepromForm::kEightBlocks: {
      // A lone address byte is how a host positions a later read, so it must pass before the
      // write-enable test.
      if (bytes.size() == 1) return SetEepromPointer(device, bytes);
      if (!EepromWritable()) return false;
      const std::size_t block = device - head_device::kEepromBlock0;
      const std::span<const std::uint8_t> data = bytes.subspan(1);
      PageWrite(eeprom_, block * kEepromBlockBytes, bytes[0], kBlockPageBytes, data);
      block_pointers_[block] = static_cast<std::uint8_t>(bytes[0] + data.size());
      return true;
    }
    case HeadEepromForm::kTwoByteAddress: {
      if (bytes.size() <= 2) return SetEepromPointer(device, bytes);
      if (!EepromWritable()) return false;
      const std::size_t address = (std::size_t{bytes[0]} << 8 | bytes[1]) % kPciEepromBytes;
      const std::span<const std::uint8_t> data = bytes.subspan(2);
      PageWrite(eeprom_, 0, address, kWidePageBytes, data);
      eeprom_pointer_ = (address + data.size()) % kPciEepromBytes;
      return true;
    }
    case HeadEepromForm::kUsbImage: {
      const std::span<const std::uint8_t> data = bytes.subspan(1);
      // The size test protects the copy below, which starts at byte 0 and has no other bound. Data
      // shorter than the image leaves the rest as it was.
      if (bytes[0] != kUsbImageWriteCommand || data.size() > eeprom_.size() || !EepromWritable()) {
        return false;
      }
      std::copy(data.begin(), data.end(), eeprom_.begin());
      eeprom_pointer_ = 0;
      return true;
    }
  }
  return false;
}

bool SimHead::EepromRead(std::uint8_t device, std::span<std::uint8_t> bytes) {
  switch (form_) {
    case HeadEepromForm::kEightBlocks: {
      const std::size_t block = device - head_device::kEepromBlock0;
      std::uint8_t& pointer = block_pointers_[block];
      // The 8-bit pointer wraps from 255 to 0, which keeps a long read inside its own block.
      for (std::uint8_t& byte : bytes) byte = eeprom_[block * kEepromBlockBytes + pointer++];
      return true;
    }
    case HeadEepromForm::kTwoByteAddress:
      for (std::uint8_t& byte : bytes) {
        byte = eeprom_[eeprom_pointer_];
        eeprom_pointer_ = (eeprom_pointer_ + 1) % kPciEepromBytes;
      }
      return true;
    case HeadEepromForm::kUsbImage: {
      // The firmware moves the image whole, from its first byte; past its end
      // the bus reads as released.
      std::fill(bytes.begin(), bytes.end(), 0xFF);
      // Only a one-byte read honours the pointer, which is how Read reaches a chosen byte; a
      // longer one starts at 0 wherever the pointer stands.
      const std::size_t from = bytes.size() == 1 ? eeprom_pointer_ : 0;
      // Stops at the end of the image, leaving the 0xFF fill: from 9 blocks, 2295 bytes, a read of
      // 2300 ends in five 0xFF bytes.
      for (std::size_t i = 0; i < bytes.size() && from + i < eeprom_.size(); ++i) {
        bytes[i] = eeprom_[from + i];
      }
      // The pointer serves one read only, so a one-byte burst read with no new address answers
      // byte 0.
      eeprom_pointer_ = 0;
      return true;
    }
  }
  return false;
}

}  // namespace tarvo::sim
