// The head record as a simulated head's EEPROM holds it: the record's fields,
// and the pages they are laid out in, for the PCI chips (eight 256-byte blocks,
// reached one chip per block or through one chip with two-byte addresses) and for
// the image a USB camera's firmware moves whole (blocks of 255 bytes).
//
// Numbers are little-endian, reals IEEE single precision, texts their first
// characters up to the field's width. Fields that a record version does not hold
// are left out of its pages (their bytes stay 0).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "sequencer_sensor.h"

namespace tarvo::sim {

constexpr std::size_t kRecordPageBytes = 256;
constexpr std::size_t kSpeedRegisters = 43;  // head registers 0x40 to 0x6A
constexpr std::size_t kRecordChannels = 4;
constexpr std::size_t kRecordGainSets = 3;
constexpr std::size_t kCalibrationEntries = 4;

using RecordPage = std::array<std::uint8_t, kRecordPageBytes>;
using SpeedRegisters = std::array<std::uint8_t, kSpeedRegisters>;
template <class T>
using CalibrationTable =
    std::array<std::array<std::array<T, kCalibrationEntries>, kRecordChannels>, kRecordGainSets>;

struct SimHeadRecord {
  // Identity page.
  std::string maker_tag = "Tarvo";
  int version = 12;
  std::string instrument_version;
  std::string operator_initials;
  std::string date_manufacture;
  std::string last_modified;
  std::string model_type;
  std::string model_number;
  std::string model_suffix;
  int cooling = 2;
  std::string grade;
  std::string special_features;
  std::string ccd_serial;
  std::uint8_t engine_version = 0;
  std::uint8_t engine_revision = 0;
  int head_type = 8;
  std::string headboard;
  int ddg_address = 0;
  int internal_shutter = 0;
  std::string rma;
  float crystal_speed_ns = 25.0f;
  std::array<std::int8_t, 2> temperature_offset{};
  std::int16_t r2hv_dr_v = 0;
  std::int16_t temp_cal = 0;
  std::array<float, 16> speed_par{};  // four per speed, speed-major
  std::string friendly_name;
  std::int32_t serial_number = 0;

  // Settings page.
  float pixel_width = 16.0f;
  float pixel_height = 16.0f;
  std::int32_t format_width = 0;
  std::int32_t format_height = 0;
  std::int32_t dark_columns_left = 0;
  std::int32_t dark_columns_right = 0;
  std::int32_t dark_rows_top = 0;
  std::int32_t dark_rows_bottom = 0;
  std::int32_t overscan_left = 0;
  std::int32_t overscan_right = 0;
  std::int32_t storage_rows = 0;
  std::int32_t em_register = 0;
  float vs_speed_min = 1.0f;
  float normal_vs_speed = 3.4f;
  float vs_speed_max = 13.0f;
  std::int32_t edge_change = 130;
  std::uint8_t sensor_outputs = 1;
  float max_ls_speed = 5.0f;
  float max_hr_speed = 5.0f;
  float max_hs_speed = 5.0f;
  std::array<char, kRecordChannels> ad_letter{};  // 0 = channel absent
  std::array<std::uint8_t, kRecordChannels> ad_pipeline{};
  std::int32_t baseline16 = 0;
  std::uint8_t hcg_low = 0;
  std::uint8_t hcg_high = 0;
  std::array<std::uint8_t, 3> reference_offset{};
  std::int16_t amp_rst_v = 0;
  std::int16_t cds_bias_v = 0;
  std::int16_t max_gain = 255;
  std::uint8_t gain_dac = 8;
  std::uint8_t ext_cds_cap = 0;
  std::array<std::uint8_t, 3> model_bytes{};
  std::uint8_t register_bits = 0;
  std::array<float, kRecordChannels> hr_sensitivity{};
  std::array<float, kRecordChannels> ls_sensitivity{};
  std::array<float, kRecordChannels> preamp_mult{};
  std::array<std::string, kRecordChannels> pattern_prefix;  // versions below 4 keep the first
  std::array<std::uint8_t, 4> compensation{};  // rise delay, rise width, fall delay, fall width
  std::array<std::uint32_t, kRecordChannels> ad_filter{};
  std::int32_t baseline = 0;
  std::string master_file;
  std::uint8_t offset_range_adjust = 0;

  // Calibration pages, by gain set, channel and entry.
  CalibrationTable<std::uint32_t> ch_normal{};
  CalibrationTable<std::uint32_t> ch_min{};
  CalibrationTable<std::uint32_t> ch_max{};
  CalibrationTable<std::uint32_t> ch_range{};
  CalibrationTable<std::int16_t> hr_offset{};
  CalibrationTable<std::int16_t> hr_range{};

  // The register table of each output (up to two) and horizontal speed, by speed
  // index; the PCI pages name each by its A/D type and speed.
  std::array<std::vector<SpeedRegisters>, 2> speed_tables;
  std::vector<std::string> speed_names;

  // The intensifier page of the USB image of 16 blocks.
  std::array<std::uint8_t, 10> intensifier_gains{};
  std::array<float, 10> intensifier_values{};
  std::string intensifier_type;
  std::string intensifier_serial;
  std::string power_supply;
  std::uint8_t low_byte_temp_offset = 0;
  std::uint8_t high_byte_temp_offset = 32;
  std::uint8_t mcp_raw_low = 0;
  std::uint8_t mcp_raw_high = 255;
  std::int32_t mcp_voltage_low = 0;
  std::int32_t mcp_voltage_high = 1;
};

RecordPage IdentityPage(const SimHeadRecord& record);
RecordPage SettingsPage(const SimHeadRecord& record);
RecordPage CalibrationPage(const SimHeadRecord& record, std::size_t gain_set);
RecordPage OffsetPage(const SimHeadRecord& record);
// The speed records of output 0 or 1: on PCI 50 bytes each (a 7-byte name, then
// the registers), on USB 43 bytes each. Record s holds the table of speed index
// N - 1 - s, for the N speeds of the output.
RecordPage PciSpeedPage(const SimHeadRecord& record, std::size_t output);
RecordPage UsbSpeedPage(const SimHeadRecord& record, std::size_t output);
RecordPage IntensifierPage(const SimHeadRecord& record);

// The eight PCI blocks in order, 2048 bytes: identity, settings, the speed records
// of both outputs, the calibration of gain sets 0 to 2 and the offsets.
std::vector<std::uint8_t> PciEepromImage(const SimHeadRecord& record);

struct UsbImageLayout {
  int blocks = 9;            // 9, or 16 on USB camera type 10
  bool speed_pages = false;  // the head family that keeps its speed records here
  bool intensifier_page = false;
};
// The USB image: blocks * 255 bytes, block k from byte 255 k, each page written
// over the last byte of the one before.
std::vector<std::uint8_t> UsbEepromImage(const SimHeadRecord& record, const UsbImageLayout& layout);

// The sensor the record describes.
SensorGeometry RecordGeometry(const SimHeadRecord& record);

}  // namespace tarvo::sim
