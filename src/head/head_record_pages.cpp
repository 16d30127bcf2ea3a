// The page operations of EEVexaData: the layouts of head_record_pages.h run in
// one direction or the other, and the USB head's nameless speed records.
#include <algorithm>

#include "head/head_record.h"
#include "head/head_record_pages.h"
#include "head/record_page.h"
#include "head/speed_tables.h"
#include "settings/acq_data.h"

namespace tarvo {
namespace {

// A USB speed record: the 43 head register values of one horizontal speed.
constexpr std::size_t kUsbSpeedRecordSize = AcqData::kSpeedRegisterBytes;
// Records that a 256-byte block holds whole.
constexpr std::size_t kUsbRecordsPerBlock = kEepromPageSize / kUsbSpeedRecordSize;
// A USB head's block always yields four records on reading.
constexpr std::size_t kUsbRecordsRead = 4;

std::size_t OutputIndex(int output) { return output > 0 ? 1 : 0; }

std::size_t GainSetIndex(int gainSet) {
  return static_cast<std::size_t>(std::clamp(gainSet, 0, int{EEVexaData::kGainSets} - 1));
}

}  // namespace

std::int32_t EEVexaData::UnpackIdentityPage(std::span<const std::uint8_t> page) {
  PageReader reader(page);
  record_pages::MapIdentityPage(reader, *this);
  return HasMakerTag() ? kHeadRecordOk : kHeadRecordRejected;
}

std::int32_t EEVexaData::PackIdentityPage(std::span<std::uint8_t> page) {
  PageWriter writer(page);
  record_pages::MapIdentityPage(writer, *this);
  return kHeadRecordOk;
}

std::int32_t EEVexaData::UnpackSettingsPage(std::span<const std::uint8_t> page) {
  PageReader reader(page);
  record_pages::MapSettingsPage(reader, *this);
  return kHeadRecordOk;
}

std::int32_t EEVexaData::PackSettingsPage(std::span<std::uint8_t> page) {
  PageWriter writer(page);
  record_pages::MapSettingsPage(writer, *this);
  return kHeadRecordOk;
}

std::int32_t EEVexaData::UnpackChannelCalPage(std::span<const std::uint8_t> page, int gainSet) {
  PageReader reader(page);
  record_pages::MapChannelCalPage(reader, *this, GainSetIndex(gainSet));
  return kHeadRecordOk;
}

std::int32_t EEVexaData::PackChannelCalPage(std::span<std::uint8_t> page, int gainSet) {
  PageWriter writer(page);
  record_pages::MapChannelCalPage(writer, *this, GainSetIndex(gainSet));
  return kHeadRecordOk;
}

std::int32_t EEVexaData::UnpackOffsetPage(std::span<const std::uint8_t> page) {
  PageReader reader(page);
  record_pages::MapOffsetPage(reader, *this);
  return kHeadRecordOk;
}

std::int32_t EEVexaData::PackOffsetPage(std::span<std::uint8_t> page) {
  PageWriter writer(page);
  record_pages::MapOffsetPage(writer, *this);
  return kHeadRecordOk;
}

std::int32_t EEVexaData::UnpackIntensifierPage(std::span<const std::uint8_t> page) {
  PageReader reader(page);
  record_pages::MapIntensifierPage(reader, *this);
  return kHeadRecordOk;
}

std::int32_t EEVexaData::PackIntensifierPage(std::span<std::uint8_t> page) {
  PageWriter writer(page);
  record_pages::MapIntensifierPage(writer, *this);
  return kHeadRecordOk;
}

// Table entry o N + s holds record s of output o (N = NumberHSSpeeds). Only
// the entries that the settings' tables and the block both hold are moved.
std::int32_t EEVexaData::UnpackSpeedTables(std::span<const std::uint8_t> page, int output) {
  for (std::size_t s = 0; s < kUsbRecordsRead; ++s) {
    const auto entry = SpeedTableEntry(settings_, OutputIndex(output), s);
    if (!entry || kUsbSpeedRecordSize * (s + 1) > page.size()) break;
    const auto record = page.subspan(kUsbSpeedRecordSize * s, kUsbSpeedRecordSize);
    std::copy(record.begin(), record.end(), settings_.SpeedRegisterTables[*entry].begin());
  }
  return kHeadRecordOk;
}

std::int32_t EEVexaData::PackSpeedTables(std::span<std::uint8_t> page, int output) {
  const std::size_t records = std::min(SpeedCount(settings_), kUsbRecordsPerBlock);
  for (std::size_t s = 0; s < records; ++s) {
    const auto entry = SpeedTableEntry(settings_, OutputIndex(output), s);
    if (!entry || kUsbSpeedRecordSize * (s + 1) > page.size()) break;
    const auto& table = settings_.SpeedRegisterTables[*entry];
    std::copy(table.begin(), table.end(),
              page.begin() + static_cast<std::ptrdiff_t>(kUsbSpeedRecordSize * s));
  }
  return kHeadRecordOk;
}

}  // namespace tarvo
