#include "head_record_image.h"

#include <algorithm>
#include <bit>

namespace tarvo::sim {
namespace {

constexpr std::size_t kUsbBlockStep = 255;
constexpr std::size_t kPciSpeedRecordBytes = 50;
constexpr std::size_t kSpeedNameBytes = 7;
constexpr std::size_t kSpeedRecordsPerPage = 5;
constexpr std::uint8_t kOffsetBinary = 128;

// Version gates of the layout.
bool HasCrystalSpeed(int version) { return version > 6; }
bool HasTemperatureOffsets(int version) { return version > 10; }
bool HasBaseline16(int version) { return version > 11; }
bool HasGainLimits(int version) { return version > 8; }
bool HasCdsCap(int version) { return version > 9; }
bool HasChannelPrefixes(int version) { return version >= 4; }
bool HasMasterFile(int version) { return version > 4; }
bool HasHighTempOffset(int version) { return version > 11; }

class PageWriter {
 public:
  explicit PageWriter(RecordPage& page) : page_(page) {}

  void Text(std::size_t at, std::size_t width, const std::string& text) {
    std::copy_n(text.begin(), std::min(width, text.size()), page_.begin() + Offset(at));
  }
  void Byte(std::size_t at, std::uint32_t value) { page_[at] = static_cast<std::uint8_t>(value); }
  template <class T>
  void Number(std::size_t at, T value) {
    const auto bits = static_cast<std::make_unsigned_t<T>>(value);
    for (std::size_t i = 0; i < sizeof(T); ++i)
      page_[at + i] = static_cast<std::uint8_t>(bits >> (8 * i));
  }
  void Real(std::size_t at, float value) { Number(at, std::bit_cast<std::uint32_t>(value)); }

 private:
  static std::ptrdiff_t Offset(std::size_t at) { return static_cast<std::ptrdiff_t>(at); }
  RecordPage& page_;
};

// The speed index that record s of an output holds.
std::size_t SpeedOfRecord(std::size_t record, std::size_t speeds) { return speeds - 1 - record; }

}  // namespace

RecordPage IdentityPage(const SimHeadRecord& r) {
  RecordPage page{};
  PageWriter w(page);
  w.Text(0, 10, r.maker_tag);
  w.Byte(10, static_cast<std::uint32_t>(r.version));
  w.Text(11, 8, r.instrument_version);
  w.Text(19, 4, r.operator_initials);
  w.Text(24, 10, r.date_manufacture);
  w.Text(35, 10, r.last_modified);
  w.Text(45, 5, r.model_type);
  w.Text(50, 5, r.model_number);
  w.Text(55, 5, r.model_suffix);
  w.Byte(60, static_cast<std::uint32_t>(r.cooling));
  w.Text(61, 3, r.grade);
  w.Text(64, 10, r.special_features);
  w.Text(74, 15, r.ccd_serial);
  w.Byte(89, r.engine_version);
  w.Byte(90, r.engine_revision);
  w.Byte(91, static_cast<std::uint32_t>(r.head_type));
  w.Text(92, 5, r.headboard);
  w.Byte(97, static_cast<std::uint32_t>(r.ddg_address));
  w.Byte(98, static_cast<std::uint32_t>(r.internal_shutter));
  w.Text(99, 10, r.rma);
  if (HasCrystalSpeed(r.version)) w.Real(109, r.crystal_speed_ns);
  if (HasTemperatureOffsets(r.version)) {
    for (std::size_t i = 0; i < 2; ++i) {
      w.Byte(113 + i, static_cast<std::uint8_t>(r.temperature_offset[i] + kOffsetBinary));
    }
  }
  w.Number(117, r.r2hv_dr_v);
  w.Number(119, r.temp_cal);
  for (std::size_t i = 0; i < r.speed_par.size(); ++i) w.Real(121 + 4 * i, r.speed_par[i]);
  w.Text(185, 30, r.friendly_name);
  w.Number(215, r.serial_number);
  return page;
}

RecordPage SettingsPage(const SimHeadRecord& r) {
  RecordPage page{};
  PageWriter w(page);
  w.Real(0, r.pixel_width);
  w.Real(4, r.pixel_height);
  const std::array<std::int32_t, 9> format = {
      r.format_width,       r.format_height,  r.dark_columns_left,
      r.dark_columns_right, r.dark_rows_top,  r.dark_rows_bottom,
      r.overscan_left,      r.overscan_right, r.storage_rows};
  for (std::size_t i = 0; i < format.size(); ++i) w.Number(8 + 4 * i, format[i]);
  w.Number(44, r.em_register);
  w.Real(48, r.vs_speed_min);
  w.Real(52, r.normal_vs_speed);
  w.Real(56, r.vs_speed_max);
  w.Number(60, r.edge_change);
  w.Byte(64, r.sensor_outputs);
  w.Real(65, r.max_ls_speed);
  w.Real(69, r.max_hr_speed);
  w.Real(73, r.max_hs_speed);
  for (std::size_t i = 0; i < kRecordChannels; ++i) {
    w.Byte(77 + i, static_cast<std::uint8_t>(r.ad_letter[i]));
    w.Byte(81 + i, r.ad_pipeline[i]);
  }
  if (HasBaseline16(r.version)) w.Number(85, r.baseline16);
  w.Byte(108, r.hcg_low);
  w.Byte(109, r.hcg_high);
  for (std::size_t i = 0; i < 3; ++i) w.Byte(110 + i, r.reference_offset[i]);
  w.Number(113, r.amp_rst_v);
  w.Number(115, r.cds_bias_v);
  if (HasGainLimits(r.version)) {
    w.Number(117, r.max_gain);
    w.Byte(119, r.gain_dac);
  }
  if (HasCdsCap(r.version)) w.Byte(120, r.ext_cds_cap);
  for (std::size_t i = 0; i < 3; ++i) w.Byte(121 + i, r.model_bytes[i]);
  w.Byte(124, r.register_bits);
  for (std::size_t i = 0; i < kRecordChannels; ++i) {
    w.Real(125 + 8 * i, r.hr_sensitivity[i]);
    w.Real(129 + 8 * i, r.ls_sensitivity[i]);
    w.Real(157 + 4 * i, r.preamp_mult[i]);
    w.Number(183 + 4 * i, r.ad_filter[i]);
  }
  if (!HasChannelPrefixes(r.version)) w.Text(173, 6, r.pattern_prefix[0]);
  for (std::size_t i = 0; i < r.compensation.size(); ++i) w.Byte(179 + i, r.compensation[i]);
  w.Number(199, r.baseline);
  if (HasChannelPrefixes(r.version)) {
    for (std::size_t i = 0; i < kRecordChannels; ++i) w.Text(203 + 6 * i, 6, r.pattern_prefix[i]);
  }
  if (HasMasterFile(r.version)) {
    w.Text(227, 28, r.master_file);
    w.Byte(255, r.offset_range_adjust);
  }
  return page;
}

RecordPage CalibrationPage(const SimHeadRecord& r, std::size_t g) {
  RecordPage page{};
  PageWriter w(page);
  for (std::size_t i = 0; i < kRecordChannels; ++i) {
    for (std::size_t j = 0; j < kCalibrationEntries; ++j) {
      w.Number(64 * i + 4 * j, r.ch_normal[g][i][j]);
      w.Number(64 * i + 16 + 4 * j, r.ch_min[g][i][j]);
      w.Number(64 * i + 32 + 4 * j, r.ch_max[g][i][j]);
      w.Number(64 * i + 48 + 4 * j, r.ch_range[g][i][j]);
    }
  }
  return page;
}

// Each channel's group of 48 bytes holds its offsets at 16 g and ranges at
// 16 g + 24; the ranges of gain set 2 fall into the next group's free bytes.
RecordPage OffsetPage(const SimHeadRecord& r) {
  RecordPage page{};
  PageWriter w(page);
  for (std::size_t i = 0; i < kRecordChannels; ++i) {
    for (std::size_t g = 0; g < kRecordGainSets; ++g) {
      for (std::size_t j = 0; j < kCalibrationEntries; ++j) {
        w.Number(48 * i + 16 * g + 2 * j, r.hr_offset[g][i][j]);
        w.Number(48 * i + 16 * g + 2 * j + 24, r.hr_range[g][i][j]);
      }
    }
  }
  return page;
}

RecordPage PciSpeedPage(const SimHeadRecord& r, std::size_t output) {
  RecordPage page{};
  PageWriter w(page);
  const std::vector<SpeedRegisters>& tables = r.speed_tables[output];
  const std::size_t records = std::min(tables.size(), kSpeedRecordsPerPage);
  for (std::size_t s = 0; s < records; ++s) {
    const std::size_t speed = SpeedOfRecord(s, tables.size());
    const std::size_t at = kPciSpeedRecordBytes * s;
    if (speed < r.speed_names.size()) w.Text(at, kSpeedNameBytes - 1, r.speed_names[speed]);
    std::copy(tables[speed].begin(), tables[speed].end(),
              page.begin() + static_cast<std::ptrdiff_t>(at + kSpeedNameBytes));
  }
  return page;
}

RecordPage UsbSpeedPage(const SimHeadRecord& r, std::size_t output) {
  RecordPage page{};
  const std::vector<SpeedRegisters>& tables = r.speed_tables[output];
  const std::size_t records = std::min(tables.size(), kSpeedRecordsPerPage);
  for (std::size_t s = 0; s < records; ++s) {
    const SpeedRegisters& table = tables[SpeedOfRecord(s, tables.size())];
    std::copy(table.begin(), table.end(),
              page.begin() + static_cast<std::ptrdiff_t>(kSpeedRegisters * s));
  }
  return page;
}

RecordPage IntensifierPage(const SimHeadRecord& r) {
  RecordPage page{};
  PageWriter w(page);
  for (std::size_t i = 0; i < r.intensifier_gains.size(); ++i) {
    w.Byte(i, r.intensifier_gains[i]);
    w.Real(10 + 4 * i, r.intensifier_values[i]);
  }
  w.Text(50, 9, r.intensifier_type);
  w.Text(59, 8, r.intensifier_serial);
  w.Text(67, 9, r.power_supply);
  w.Byte(76, r.low_byte_temp_offset);
  w.Byte(77, r.mcp_raw_low);
  w.Byte(78, r.mcp_raw_high);
  w.Number(79, r.mcp_voltage_low);
  w.Number(83, r.mcp_voltage_high);
  if (HasHighTempOffset(r.version)) w.Byte(87, r.high_byte_temp_offset);
  return page;
}

std::vector<std::uint8_t> PciEepromImage(const SimHeadRecord& record) {
  const std::array<RecordPage, 8> pages = {IdentityPage(record),       SettingsPage(record),
                                           PciSpeedPage(record, 0),    PciSpeedPage(record, 1),
                                           CalibrationPage(record, 0), CalibrationPage(record, 1),
                                           CalibrationPage(record, 2), OffsetPage(record)};
  std::vector<std::uint8_t> image;
  for (const RecordPage& page : pages) image.insert(image.end(), page.begin(), page.end());
  return image;
}

std::vector<std::uint8_t> UsbEepromImage(const SimHeadRecord& record,
                                         const UsbImageLayout& layout) {
  std::vector<RecordPage> pages = {IdentityPage(record),       SettingsPage(record),
                                   CalibrationPage(record, 0), CalibrationPage(record, 1),
                                   CalibrationPage(record, 2), OffsetPage(record)};
  if (layout.speed_pages) pages.push_back(UsbSpeedPage(record, 0));
  if (layout.intensifier_page) pages.push_back(IntensifierPage(record));
  if (layout.speed_pages && record.sensor_outputs == 2) pages.push_back(UsbSpeedPage(record, 1));

  std::vector<std::uint8_t> image(
      static_cast<std::size_t>(std::max(layout.blocks, 0)) * kUsbBlockStep, 0);
  for (std::size_t k = 0; k < pages.size(); ++k) {
    for (std::size_t j = 0; j < kRecordPageBytes && kUsbBlockStep * k + j < image.size(); ++j) {
      image[kUsbBlockStep * k + j] = pages[k][j];
    }
  }
  return image;
}

SensorGeometry RecordGeometry(const SimHeadRecord& r) {
  return SensorGeometry{.width = r.format_width,
                        .height = r.format_height,
                        .dark_left = r.dark_columns_left,
                        .dark_right = r.dark_columns_right,
                        .dark_bottom = r.dark_rows_bottom,
                        .dark_top = r.dark_rows_top,
                        .storage_rows = r.storage_rows,
                        .em_register = r.em_register};
}

}  // namespace tarvo::sim
