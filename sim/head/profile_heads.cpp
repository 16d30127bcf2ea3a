#include "profile_heads.h"

namespace tarvo::sim {
namespace {

constexpr float kSpeedMHz = 5.0f;

// Values every record of ours carries, distinct per field and entry so that a
// transfer that mixes them up shows.
void FillCommon(SimHeadRecord& r, int version) {
  r.version = version;
  r.operator_initials = "TV";
  r.date_manufacture = "2026-01-15";
  r.last_modified = "2026-02-01";
  r.model_type = "SIM";
  r.cooling = 2;
  r.grade = "A1";
  r.engine_version = 3;
  r.engine_revision = 1;
  r.headboard = "HB2";
  r.crystal_speed_ns = 25.0f;
  r.temperature_offset = {2, -3};
  r.r2hv_dr_v = 300;
  r.temp_cal = -12;
  for (std::size_t s = 0; s < 4; ++s) {
    // The EM gain calibration of each speed: c0, c1, c2, c3.
    r.speed_par[4 * s + 0] = 0.05f;
    r.speed_par[4 * s + 1] = 2000.0f + 10.0f * static_cast<float>(s);
    r.speed_par[4 * s + 2] = 100.0f;
    r.speed_par[4 * s + 3] = 1.0f;
  }
  r.pixel_width = 16.0f;
  r.pixel_height = 16.0f;
  r.max_ls_speed = r.max_hr_speed = r.max_hs_speed = kSpeedMHz;
  r.baseline = 100;
  r.baseline16 = 120;
  r.amp_rst_v = 40;
  r.cds_bias_v = -55;
  r.max_gain = 1000;
  r.gain_dac = 12;
  r.model_bytes = {1, 4, 2};
  r.compensation = {200, 220, 200, 220};
  for (std::size_t i = 0; i < kRecordChannels; ++i) {
    const float channel = static_cast<float>(i);
    r.hr_sensitivity[i] = 2.5f + channel;
    r.ls_sensitivity[i] = 12.0f + channel;
    r.preamp_mult[i] = 1.0f;
    r.pattern_prefix[i] = "PAT";
  }
  for (std::size_t g = 0; g < kRecordGainSets; ++g) {
    for (std::size_t i = 0; i < kRecordChannels; ++i) {
      for (std::size_t j = 0; j < kCalibrationEntries; ++j) {
        const auto n = static_cast<std::uint32_t>(100 * g + 10 * i + j);
        r.ch_normal[g][i][j] = 2000 + n;
        r.ch_min[g][i][j] = 1000 + n;
        r.ch_max[g][i][j] = 3000 + n;
        r.ch_range[g][i][j] = 4000 + n;
        r.hr_offset[g][i][j] = static_cast<std::int16_t>(-100 - static_cast<int>(n));
        r.hr_range[g][i][j] = static_cast<std::int16_t>(500 + n);
      }
    }
  }
}

SpeedRegisters SpeedTable(std::size_t output, std::size_t speed) {
  SpeedRegisters table{};
  for (std::size_t i = 0; i < table.size(); ++i) {
    table[i] = static_cast<std::uint8_t>(0x10 + i + 0x40 * output + 0x08 * speed);
  }
  return table;
}

// One speed of 5 MHz on each output.
void OneSpeed(SimHeadRecord& r, const char* ad_type) {
  r.speed_names = {std::string(ad_type) + "5"};
  for (std::size_t o = 0; o < r.sensor_outputs; ++o) r.speed_tables[o] = {SpeedTable(o, 0)};
}

// A frame-transfer sensor with an EM register, 512 x 512: one dark row at the
// bottom and a storage area as tall as the image area with it.
ProfileHead PciEm(int version) {
  ProfileHead head;
  SimHeadRecord& r = head.record;
  FillCommon(r, version);
  r.instrument_version = "SIM7301";
  r.model_number = "EM512";
  r.special_features = "EMGAIN";
  r.ccd_serial = "CCD-0042-17";
  r.friendly_name = "Tarvo simulated EM 512";
  r.serial_number = 7301;
  r.format_width = 512;
  r.format_height = 512;
  r.dark_columns_left = 8;
  r.dark_columns_right = 8;
  r.dark_rows_bottom = 1;
  r.storage_rows = 513;
  r.em_register = 16;
  r.sensor_outputs = 2;
  r.ad_letter = {0, 'A', 0, 0};
  r.ad_pipeline = {0, 3, 0, 0};
  r.ad_filter = {0, 0x6000, 0, 0};
  r.master_file = "tarvo_ft_master.txt";
  r.offset_range_adjust = 7;
  OneSpeed(r, "2A");
  return head;
}

// A spectroscopy sensor, 1024 x 256, without storage, dark rows at the top.
ProfileHead UsbSpectro(int version, const char* prefix) {
  ProfileHead head;
  head.usb = true;
  SimHeadRecord& r = head.record;
  FillCommon(r, version);
  r.instrument_version = "SIM7302";
  r.model_number = "1024";
  r.ccd_serial = "CCD-1024-03";
  r.friendly_name = "Tarvo simulated spectro 1024";
  r.serial_number = 7302;
  r.format_width = 1024;
  r.format_height = 256;
  r.dark_columns_left = 6;
  r.dark_columns_right = 2;
  r.dark_rows_top = 2;
  r.sensor_outputs = 1;
  r.ad_letter = {'B', 0, 0, 0};
  r.ad_pipeline = {3, 0, 0, 0};
  r.pattern_prefix.fill(prefix);
  r.master_file = "tarvo_master.txt";
  OneSpeed(r, "1B");
  return head;
}

ProfileHead UsbEm(int version) {
  ProfileHead head;
  head.usb = true;
  head.usb_speed_pages = true;
  SimHeadRecord& r = head.record;
  FillCommon(r, version);
  r.instrument_version = "SIM7303";
  r.model_number = "GE512";
  r.special_features = "EMGAIN";
  r.ccd_serial = "CCD-0512-09";
  r.friendly_name = "Tarvo simulated USB EM 512";
  r.serial_number = 7303;
  r.format_width = 512;
  r.format_height = 512;
  r.dark_columns_left = 8;
  r.dark_columns_right = 8;
  r.dark_rows_top = 2;
  r.em_register = 16;
  r.sensor_outputs = 2;
  r.ad_letter = {0, 'A', 0, 0};
  r.ad_pipeline = {0, 3, 0, 0};
  r.ad_filter = {0, 0x6000, 0, 0};
  r.hcg_low = 3;
  r.hcg_high = 9;
  r.reference_offset = {10, 20, 30};
  r.register_bits = 0x15;
  r.master_file = "tarvo_master.txt";
  OneSpeed(r, "2A");
  return head;
}

// The intensified spectroscopy head: its intensifier page and speed records
// travel in the image of 16 blocks.
ProfileHead UsbGated(int version) {
  ProfileHead head = UsbSpectro(version, "PATIG");
  head.usb_speed_pages = true;
  head.usb_intensifier_page = true;
  head.intensified = true;
  SimHeadRecord& r = head.record;
  r.instrument_version = "SIM7304";
  r.model_type = "QT5";
  r.ccd_serial = "CCD-1024-11";
  r.friendly_name = "Tarvo simulated gated 1024";
  r.serial_number = 7304;
  for (std::size_t i = 0; i < r.intensifier_gains.size(); ++i) {
    r.intensifier_gains[i] = static_cast<std::uint8_t>(25 * i + 5);
    r.intensifier_values[i] = 0.5f * static_cast<float>(i * i) + 1.0f;
  }
  r.intensifier_type = "GEN3-18";
  r.intensifier_serial = "IT50211";
  r.power_supply = "PSU-7B";
  r.low_byte_temp_offset = 17;
  r.high_byte_temp_offset = 33;
  r.mcp_raw_low = 12;
  r.mcp_raw_high = 240;
  r.mcp_voltage_low = 500;
  r.mcp_voltage_high = 900;
  return head;
}

}  // namespace

std::optional<ProfileHead> FindProfileHead(std::string_view profile, int version) {
  if (profile == "pci-em") return PciEm(version);
  if (profile == "usb-spectro") return UsbSpectro(version, "PATSP");
  if (profile == "usb-em") return UsbEm(version);
  if (profile == "usb-gated") return UsbGated(version);
  return std::nullopt;
}

}  // namespace tarvo::sim
