// The simulated Quillbay's bus side: which address is which device, the
// EEPROM banks with their write protection, and the status device's registers.
#include "accessories/quillbay/sim_quillbay.h"

#include <algorithm>

namespace tarvo::sim {

namespace {

constexpr int kProtectBank = 7;
constexpr std::uint8_t kProtectRegister = 0xFF;
constexpr std::uint8_t kEnableFirst = 0x02;
constexpr std::uint8_t kEnableSecond = 0x06;

constexpr std::uint8_t kErased = 0xFF;

// Status device registers.
constexpr std::uint8_t kWaveStatus = 0x00;
constexpr std::uint8_t kWaveSensor = 0x01;
constexpr std::uint8_t kInputSlitStatus = 0x80;
constexpr std::uint8_t kInputSlitSensor = 0x81;
constexpr std::uint8_t kOutputSlitStatus = 0xA0;
constexpr std::uint8_t kOutputSlitSensor = 0xA1;
constexpr std::uint8_t kFilterCode = 0x40;
constexpr std::uint8_t kFlipper = 0x60;
constexpr std::uint8_t kBusy = 0xC3;
constexpr std::uint8_t kBusyOnAdapter = 0xC4;
constexpr std::uint8_t kFirstPortRegister = 0x20;
constexpr std::uint8_t kLastPortRegister = 0x3F;
constexpr std::uint8_t kPortInput3 = 0x04;
constexpr std::uint8_t kNoAccessory = 0x08;
constexpr int kAccessory = 5;

constexpr std::uint8_t kStatusBusy = 0x01;

}  // namespace

SimQuillbay::SimQuillbay(std::span<const std::uint8_t> image) {
  // Filling first leaves the registers past a short image erased; an image longer than 2048 bytes
  // is cut off there.
  eeprom_.fill(kErased);
  std::copy_n(image.begin(), std::min(image.size(), eeprom_.size()), eeprom_.begin());
}

bool SimQuillbay::IsBank(std::uint8_t address) const {
  return address >= kFirstBank && address < kFirstBank + kBanks;
}

bool SimQuillbay::Answers(std::uint8_t address) const {
  // Read and Write do not test these flags themselves, so detaching and silencing take effect only
  // for a caller that asks here first.
  if (!attached_ || silenced_.count(address) != 0) return false;
  return address == kController || address == kStatusDevice || IsBank(address);
}

bool SimQuillbay::Write(std::uint8_t address, std::uint8_t reg, std::uint8_t value) {
  if (address == kController) return Command(reg, value);
  if (address == kStatusDevice) {
    selected_ = reg;
    return true;
  }
  // Every remaining address is taken as a bank unchecked, so it must be 0x68 to 0x6F, as Answers
  // requires.
  return WriteEeprom(address, reg, value);
}

std::optional<std::uint8_t> SimQuillbay::Read(std::uint8_t address, std::uint8_t reg) {
  if (address == kController) return std::nullopt;  // takes commands only
  if (address == kStatusDevice) {
    // Order matters: motion first, then the reading, then the count. After a one-step move starts,
    // busyReads is 2, so reads one and two show busy and the third does not; counting before the
    // reading would lose one busy read.
    Advance();
    const std::uint8_t value = StatusRegister(reg);
    CountRead();
    return value;
  }
  const int bank = address - kFirstBank;
  // A later BurstRead goes on from the next register; after 0xFF the pointer wraps to 0 of the
  // same bank.
  bankPointer_[Index(bank)] = static_cast<std::uint8_t>(reg + 1);
  return eeprom_[Index(bank) * 256 + reg];
}

bool SimQuillbay::BurstWrite(std::uint8_t address, std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return false;
  if (address == kController) return false;
  if (address == kStatusDevice) return WriteStatus(bytes);
  // EEPROM: the first byte sets the register, the rest are written from there.
  auto reg = bytes[0];
  // A lone register byte skips the loop and just sets the pointer for a BurstRead. Longer data
  // wraps within the bank: three values from 0xFE go to 0xFE, 0xFF and 0x00.
  for (const std::uint8_t value : bytes.subspan(1)) {
    WriteEeprom(address, reg, value);
    reg = static_cast<std::uint8_t>(reg + 1);
  }
  bankPointer_[Index(address - kFirstBank)] = reg;
  return true;
}

bool SimQuillbay::BurstRead(std::uint8_t address, std::span<std::uint8_t> bytes) {
  if (!IsBank(address)) return false;
  std::uint8_t& pointer = bankPointer_[Index(address - kFirstBank)];
  for (std::uint8_t& byte : bytes) {
    byte = eeprom_[Index(address - kFirstBank) * 256 + pointer];
    pointer = static_cast<std::uint8_t>(pointer + 1);
  }
  return true;
}

// A write is taken only while the protection is lifted; otherwise the EEPROM
// acknowledges it and keeps what it held.
bool SimQuillbay::WriteEeprom(std::uint8_t address, std::uint8_t reg, std::uint8_t value) {
  const auto bank = Index(address - kFirstBank);
  const std::size_t at = bank * 256 + reg;
  // Handled before the protection test, or the banks could never be unlocked. 0x02 then 0x06
  // enables; 0x02, 0x02, 0x06 does too, while 0x06 alone protects. Writes to other registers in
  // between leave the sequence as it stands.
  if (bank == kProtectBank && reg == kProtectRegister) {
    if (value == kEnableFirst) {
      protect_ = Protection::kFirstSeen;
    } else if (value == kEnableSecond && protect_ == Protection::kFirstSeen) {
      protect_ = Protection::kEnabled;
    } else {
      protect_ = Protection::kProtected;
    }
    // The register keeps the value even while protected, and the write is not counted in
    // eepromWrites_.
    eeprom_[at] = value;
    return true;
  }
  if (protect_ != Protection::kEnabled) return true;
  // Flipping the lowest bit guarantees a mismatch on read-back: 0x10 is stored as 0x11.
  eeprom_[at] = spoiled_.count(at) != 0 ? static_cast<std::uint8_t>(value ^ 0x01) : value;
  ++eepromWrites_;
  return true;
}

bool SimQuillbay::WriteStatus(std::span<const std::uint8_t> bytes) {
  selected_ = bytes[0];
  // Selecting 0x25 sets outputs 5; registers outside the range leave the outputs as they were.
  if (selected_ >= kFirstPortRegister && selected_ <= kLastPortRegister) {
    portOutputs_ = static_cast<std::uint8_t>(selected_ - kFirstPortRegister);
  }
  if (bytes.size() >= 2) control_[selected_] = bytes[1];
  return true;
}

std::uint8_t SimQuillbay::StatusRegister(std::uint8_t reg) const {
  const auto busy = [&](int axis) { return Running(axis) ? kStatusBusy : std::uint8_t{0}; };
  switch (reg) {
    case kWaveStatus:
      return busy(0);
    case kWaveSensor:
      return Sensor(0);
    case kInputSlitStatus:
      return busy(1);
    case kInputSlitSensor:
      return Sensor(1);
    case kOutputSlitStatus:
      return busy(4);
    case kOutputSlitSensor:
      return Sensor(4);
    case kFilterCode:
      return Sensor(2);
    case kFlipper:
      return Sensor(3);
    case kBusy:
    case kBusyOnAdapter:
      return BusyBits();
    default:
      break;
  }
  // All 32 port registers read alike: a high input with no accessory gives 0x0C.
  if (reg >= kFirstPortRegister && reg <= kLastPortRegister) {
    std::uint8_t ports = portInput_ ? kPortInput3 : 0;
    if (!present_[kAccessory]) ports |= kNoAccessory;
    return ports;
  }
  return 0;
}

void SimQuillbay::SpoilEepromByte(int bank, std::uint8_t reg, bool on) {
  // The offset must match the one in WriteEeprom. Marking changes only later writes, and the
  // protection register is unaffected since its branch returns first.
  const std::size_t at = Index(bank) * 256 + reg;
  if (on) {
    spoiled_.insert(at);
  } else {
    spoiled_.erase(at);
  }
}

void SimQuillbay::Silence(std::uint8_t address, bool on) {
  if (on) {
    silenced_.insert(address);
  } else {
    silenced_.erase(address);
  }
}

}  // namespace tarvo::sim
