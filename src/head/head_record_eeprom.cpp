// The head record between a PCI head's EEPROM and the record: eight devices
// of one block each at 0x50 to 0x57, or one device at 0x51 whose two address
// bytes are the block and the offset in it.
//
// An EEPROM is slow to write: every byte or chunk written is followed by
// 10 ms, and the first address set-up of the two-byte form by 50 ms. Reading
// leaves the device's address pointer after the last byte read, so a
// one-register read positions a burst read that follows it.
#include <algorithm>
#include <array>
#include <filesystem>
#include <string>

#include "head/head_controller.h"
#include "head/head_record.h"
#include "head/head_record_pages.h"
#include "head/register_text.h"
#include "head/speed_tables.h"
#include "platform/clock.h"
#include "platform/ini_file.h"
#include "platform/path.h"
#include "settings/acq_data.h"

namespace tarvo {
namespace {

using namespace record_pages;

constexpr std::int32_t kFirstEeprom = 0x50;
constexpr std::int32_t kTwoByteEeprom = 0x51;
// The EEPROM's write enable, a register of the head's sequencer device.
constexpr std::int32_t kWriteEnableDevice = 0x70;
constexpr std::int32_t kWriteEnableRegister = 0xFB;

constexpr std::uint32_t kWriteSettleMs = 10;
constexpr std::uint32_t kAddressSetupMs = 50;
constexpr std::size_t kWriteChunk = 16;

// A PCI speed record: a name of 7 bytes, then the 43 register values.
constexpr std::size_t kNameWidth = 7;
constexpr std::int32_t kNameRegisters = static_cast<std::int32_t>(kNameWidth);
constexpr std::size_t kSpeedRecordSize = 50;
constexpr std::size_t kSpeedRecordsPerBlock = kEepromPageSize / kSpeedRecordSize;

// The blocks of the record proper, in the order they are moved.
constexpr std::array<std::int32_t, 6> kRecordBlocks = {kIdentityBlock,
                                                       kSettingsBlock,
                                                       kFirstCalibrationBlock,
                                                       kFirstCalibrationBlock + 1,
                                                       kFirstCalibrationBlock + 2,
                                                       kOffsetBlock};

bool Ok(TarvoStatus status) { return status == ST_SUCCESS; }

void Settle(std::uint32_t ms = kWriteSettleMs) { platform::SleepMs(ms); }

// Writes the bytes to consecutive registers from `reg` on, each followed by
// the settle time. False at the first write that failed.
bool WriteRegisters(HeadBus& bus, std::int32_t device, std::int32_t reg,
                    std::span<const std::uint8_t> bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (!Ok(bus.I2CWrite(device, reg + static_cast<std::int32_t>(i), bytes[i]))) return false;
    Settle();
  }
  return true;
}

// The name of the record that holds table `table`: at most the field's width.
std::string SpeedRecordName(const AcqData& settings, std::size_t table) {
  return SpeedName(settings, table).substr(0, kNameWidth);
}

std::int32_t Device(std::uint8_t base, std::int32_t block) { return base + block; }

}  // namespace

EEVexaData::EepromForm EEVexaData::ProbeEeprom() {
  std::uint8_t byte = 0;
  if (Ok(controller_.I2CRead(kFirstEeprom, 0, byte))) return EepromForm::kEightDevices;
  if (Ok(controller_.I2CRead(kTwoByteEeprom, 0, byte))) return EepromForm::kTwoByteAddress;
  return EepromForm::kNone;
}

std::int32_t EEVexaData::ReadFromCamera() {
  const std::string& iniPath = settings_.IniPath;
  if (platform::ReadIniInt("System", "MeMeMe", 0, iniPath) == 1) return LoadFromIni(iniPath);
  if (settings_.IsUSB != 0) return ReadFromUsbCamera();
  switch (ProbeEeprom()) {
    case EepromForm::kEightDevices:
      return ReadFromCamera8();
    case EepromForm::kTwoByteAddress:
      return ReadFromCamera16();
    case EepromForm::kNone:
      break;
  }
  return kHeadRecordTransferFailed;
}

std::int32_t EEVexaData::ReadImage() {
  if (settings_.IsUSB != 0) return ReadUsbImage();
  switch (ProbeEeprom()) {
    case EepromForm::kEightDevices:
      return ReadImage8();
    case EepromForm::kTwoByteAddress:
      return ReadImage16();
    case EepromForm::kNone:
      break;
  }
  return kHeadRecordTransferFailed;
}

std::int32_t EEVexaData::ReadFromCamera8() {
  const std::int32_t result = ReadImage8();
  // A head whose EEPROM holds no record (erased, or never written) is
  // described by the INI form beside the configuration, when there is one.
  if (result == kHeadRecordRejected &&
      std::filesystem::exists(platform::NativePath(settings_.IniPath))) {
    return LoadFromIni(settings_.IniPath);
  }
  if (result != kHeadRecordOk) return result;
  const std::int32_t applied = Apply(settings_);
  if (applied != kHeadRecordOk) return applied;
  return ReadSpeedTables() == kHeadRecordTransferFailed ? kHeadRecordTransferFailed : kHeadRecordOk;
}

std::int32_t EEVexaData::ReadFromCamera16() {
  const std::int32_t result = ReadImage16();
  if (result != kHeadRecordOk) return result;
  const std::int32_t applied = Apply(settings_);
  if (applied != kHeadRecordOk) return applied;
  return ReadSpeedTables16() == kHeadRecordTransferFailed ? kHeadRecordTransferFailed
                                                          : kHeadRecordOk;
}

// Each block: one register read of register 0, then the other 255 bytes.
std::int32_t EEVexaData::ReadImage8() {
  std::array<EepromPage, 6> pages{};
  bool failed = false;
  for (std::size_t k = 0; k < kRecordBlocks.size(); ++k) {
    const std::int32_t device = Device(EepromAddress, kRecordBlocks[k]);
    std::span<std::uint8_t> page(pages[k]);
    failed = !Ok(controller_.I2CRead(device, 0, page[0])) || failed;
    failed = !Ok(controller_.I2CBurstRead(device, page.subspan(1))) || failed;
  }
  if (failed) return kHeadRecordTransferFailed;
  return UnpackRecordPages(pages);
}

std::int32_t EEVexaData::ReadImage16() {
  std::array<EepromPage, 6> pages{};
  for (std::size_t k = 0; k < kRecordBlocks.size(); ++k) {
    const std::uint8_t address[] = {static_cast<std::uint8_t>(kRecordBlocks[k]), 0};
    if (!Ok(controller_.I2CBurstWrite(kTwoByteEeprom, address))) return kHeadRecordTransferFailed;
    if (k == 0) Settle(kAddressSetupMs);
    if (!Ok(controller_.I2CBurstRead(kTwoByteEeprom, pages[k]))) return kHeadRecordTransferFailed;
    if (k == 0 && UnpackIdentityPage(pages[0]) != kHeadRecordOk) return kHeadRecordRejected;
  }
  return UnpackRecordPages(pages);
}

std::int32_t EEVexaData::UnpackRecordPages(std::span<const EepromPage, 6> pages) {
  const std::int32_t tag = UnpackIdentityPage(pages[0]);
  UnpackSettingsPage(pages[1]);
  for (int g = 0; g < static_cast<int>(kGainSets); ++g) UnpackChannelCalPage(pages[2 + g], g);
  UnpackOffsetPage(pages[5]);
  return tag;
}

void EEVexaData::PackRecordPages(std::span<EepromPage, 6> pages) {
  for (EepromPage& page : pages) page.fill(0);
  PackIdentityPage(pages[0]);
  PackSettingsPage(pages[1]);
  for (int g = 0; g < static_cast<int>(kGainSets); ++g) PackChannelCalPage(pages[2 + g], g);
  PackOffsetPage(pages[5]);
}

// Record s of each output's block holds the name and the 43 registers of
// table s. Answers 0, 1 when no record was read, or 2.
std::int32_t EEVexaData::ReadSpeedTables() {
  std::int32_t result = kHeadRecordRejected;
  const std::size_t records = std::min(SpeedCount(settings_), kSpeedRecordsPerBlock);
  for (std::size_t o = 0; o < SpeedTableOutputs(settings_); ++o) {
    const std::int32_t device = Device(EepromAddress, kFirstSpeedBlock + static_cast<int>(o));
    for (std::size_t s = 0; s < records; ++s) {
      const auto entry = SpeedTableEntry(settings_, o, s);
      if (!entry) break;
      const auto r = static_cast<std::int32_t>(kSpeedRecordSize * s);
      std::string name;
      if (!ReadRegisterText(controller_, device, r, kNameWidth, name)) {
        return kHeadRecordTransferFailed;
      }
      Settle();
      // Leaves the address pointer at the first register value.
      std::uint8_t last = 0;
      const bool positioned = Ok(controller_.I2CRead(device, r + kNameRegisters - 1, last));
      Settle();
      auto& table = settings_.SpeedRegisterTables[*entry];
      if (!positioned || !Ok(controller_.I2CBurstRead(device, table))) {
        return kHeadRecordTransferFailed;
      }
      Settle();
      settings_.SpeedRegisterNames[*entry] = name;
      result = kHeadRecordOk;
    }
  }
  return result;
}

std::int32_t EEVexaData::ReadSpeedTables16() {
  std::int32_t result = kHeadRecordRejected;
  const std::size_t records = std::min(SpeedCount(settings_), kSpeedRecordsPerBlock);
  for (std::size_t o = 0; o < SpeedTableOutputs(settings_); ++o) {
    const std::uint8_t address[] = {static_cast<std::uint8_t>(kFirstSpeedBlock + o), 0};
    if (!Ok(controller_.I2CBurstWrite(kTwoByteEeprom, address))) return kHeadRecordTransferFailed;
    for (std::size_t s = 0; s < records; ++s) {
      const auto entry = SpeedTableEntry(settings_, o, s);
      if (!entry) break;
      std::array<std::uint8_t, kSpeedRecordSize> record{};
      if (!Ok(controller_.I2CBurstRead(kTwoByteEeprom, record))) return kHeadRecordTransferFailed;
      auto* const nameEnd = std::find(record.begin(), record.begin() + kNameWidth, std::uint8_t{0});
      settings_.SpeedRegisterNames[*entry] = std::string(record.begin(), nameEnd);
      std::copy(record.begin() + kNameWidth, record.end(),
                settings_.SpeedRegisterTables[*entry].begin());
      Settle();
      result = kHeadRecordOk;
    }
  }
  return result;
}

bool EEVexaData::IsWritable() const { return FormatWidth >= 1 && FormatHeight >= 1; }

std::int32_t EEVexaData::WriteToCamera() {
  // A record without the tag or without a sensor would leave the head
  // undescribed; the head keeps what it holds.
  if (!HasMakerTag()) return kHeadRecordRejected;
  if (!IsWritable()) return kHeadRecordNoSensor;
  if (settings_.IsUSB != 0) return WriteToUsbCamera();
  switch (ProbeEeprom()) {
    case EepromForm::kEightDevices:
      return WriteToCamera8();
    case EepromForm::kTwoByteAddress:
      return WriteToCamera16();
    case EepromForm::kNone:
      break;
  }
  return kHeadRecordTransferFailed;
}

std::int32_t EEVexaData::WriteToCamera8() {
  std::array<EepromPage, 6> pages{};
  PackRecordPages(pages);
  bool ok = Ok(controller_.I2CWrite(kWriteEnableDevice, kWriteEnableRegister, 1));
  for (std::size_t k = 0; ok && k < kRecordBlocks.size(); ++k) {
    const std::int32_t device = Device(EepromAddress, kRecordBlocks[k]);
    for (std::size_t offset = 0; ok && offset < kEepromPageSize; offset += kWriteChunk) {
      std::array<std::uint8_t, 1 + kWriteChunk> frame{static_cast<std::uint8_t>(offset)};
      std::copy_n(pages[k].begin() + offset, kWriteChunk, frame.begin() + 1);
      ok = Ok(controller_.I2CBurstWrite(device, frame));
      Settle();
    }
  }
  ok = ok && WriteSpeedTables() == kHeadRecordOk;
  // Cleared whatever happened before, so the head is never left writable.
  ok = Ok(controller_.I2CWrite(kWriteEnableDevice, kWriteEnableRegister, 0)) && ok;
  return ok ? Apply(settings_) : kHeadRecordTransferFailed;
}

std::int32_t EEVexaData::WriteToCamera16() {
  std::array<EepromPage, 6> pages{};
  PackRecordPages(pages);
  bool ok = Ok(controller_.I2CWrite(kWriteEnableDevice, kWriteEnableRegister, 1));
  for (std::size_t k = 0; ok && k < kRecordBlocks.size(); ++k) {
    for (std::size_t offset = 0; ok && offset < kEepromPageSize; offset += kWriteChunk) {
      std::array<std::uint8_t, 2 + kWriteChunk> frame{static_cast<std::uint8_t>(kRecordBlocks[k]),
                                                      static_cast<std::uint8_t>(offset)};
      std::copy_n(pages[k].begin() + offset, kWriteChunk, frame.begin() + 2);
      ok = Ok(controller_.I2CBurstWrite(kTwoByteEeprom, frame));
      Settle();
    }
  }
  ok = ok && WriteSpeedTables16() == kHeadRecordOk;
  ok = Ok(controller_.I2CWrite(kWriteEnableDevice, kWriteEnableRegister, 0)) && ok;
  return ok ? Apply(settings_) : kHeadRecordTransferFailed;
}

// Record s takes table N - 1 - s and that table's name: the head's programming
// takes entry N - 1 - k for speed k, and heads in the field hold their records
// in this order.
std::int32_t EEVexaData::WriteSpeedTables() {
  const std::size_t speeds = SpeedCount(settings_);
  const std::size_t records = std::min(speeds, kSpeedRecordsPerBlock);
  for (std::size_t o = 0; o < SpeedTableOutputs(settings_); ++o) {
    const std::int32_t device = Device(EepromAddress, kFirstSpeedBlock + static_cast<int>(o));
    for (std::size_t s = 0; s < records; ++s) {
      const std::size_t t = speeds - 1 - s;
      const auto entry = SpeedTableEntry(settings_, o, t);
      if (!entry) continue;
      const auto r = static_cast<std::int32_t>(kSpeedRecordSize * s);
      // The name's characters and its terminator, each after a pause.
      const std::string name = SpeedRecordName(settings_, t);
      if (!WriteRegisterText(controller_, device, r, name, name.size() + 1)) {
        return kHeadRecordTransferFailed;
      }
      Settle();
      const auto& table = settings_.SpeedRegisterTables[*entry];
      if (!WriteRegisters(controller_, device, r + kNameRegisters, table)) {
        return kHeadRecordTransferFailed;
      }
    }
  }
  return kHeadRecordOk;
}

std::int32_t EEVexaData::WriteSpeedTables16() {
  const std::size_t speeds = SpeedCount(settings_);
  const std::size_t records = std::min(speeds, kSpeedRecordsPerBlock);
  for (std::size_t o = 0; o < SpeedTableOutputs(settings_); ++o) {
    const auto block = static_cast<std::uint8_t>(kFirstSpeedBlock + o);
    for (std::size_t s = 0; s < records; ++s) {
      const std::size_t t = speeds - 1 - s;
      const auto entry = SpeedTableEntry(settings_, o, t);
      if (!entry) continue;
      std::array<std::uint8_t, kSpeedRecordSize> record{};
      const std::string name = SpeedName(settings_, t).substr(0, kNameWidth);
      std::copy(name.begin(), name.end(), record.begin());
      const auto& table = settings_.SpeedRegisterTables[*entry];
      std::copy(table.begin(), table.end(), record.begin() + kNameWidth);
      for (std::size_t i = 0; i < record.size(); ++i) {
        const std::uint8_t frame[] = {block, static_cast<std::uint8_t>(kSpeedRecordSize * s + i),
                                      record[i]};
        if (!Ok(controller_.I2CBurstWrite(kTwoByteEeprom, frame))) return kHeadRecordTransferFailed;
        Settle();
      }
    }
  }
  return kHeadRecordOk;
}

}  // namespace tarvo
