// The INI form of the head record, described once for reading and writing
// (see ini_record.h). It is laid out like detector.ini, so that a written
// file also serves as the configuration of a head with the I2C sequencer:
// section "System", "Cooling", the controller section, the head section named
// after the head model, "USBPryzm" and "ColourChip". The speed sections are
// in head_record_ini.cpp.
//
// Keys are written in the order listed. Reading follows the same list; where
// a key's meaning depends on another key the reader looks that one up first.
#pragma once

#include <optional>
#include <string>

#include "head/head_record.h"
#include "head/ini_record.h"
#include "settings/acq_data.h"

namespace tarvo::ini_form {

inline constexpr std::int32_t kHighTempOffsetAfter = 11;

// What reading the head section gathers besides the record's fields: the
// pattern file named for each channel, and the channel listed first.
struct ChannelFiles {
  EEVexaData::PerChannel<std::optional<std::string>> names;
  char firstChannel = '\0';
};

// The keys whose two directions differ, one overload per direction
// (head_record_ini_keys.cpp).
// Format, Pixel and DummyPixels.
void MapFormat(IniReader& ini, EEVexaData& r);
void MapFormat(IniWriter& ini, EEVexaData& r);
// DataVSSpeed, and the same text as DummyVSSpeed and FKVSSpeed.
void MapVerticalSpeeds(IniReader& ini, EEVexaData& r);
void MapVerticalSpeeds(IniWriter& ini, EEVexaData& r);
// The master file: KolmMaster, or KolmLoop1 for pattern files without channels.
void MapMaster(IniReader& ini, EEVexaData& r, ChannelFiles& files);
void MapMaster(IniWriter& ini, EEVexaData& r, ChannelFiles& files);
// The keys of each channel present, and ADChannels.
void MapChannels(IniReader& ini, EEVexaData& r, ChannelFiles& files);
void MapChannels(IniWriter& ini, EEVexaData& r, ChannelFiles& files);
void MapCooling(IniReader& ini, EEVexaData& r);
void MapCooling(IniWriter& ini, EEVexaData& r);
void MapCalibration(IniReader& ini, EEVexaData& r);
void MapCalibration(IniWriter& ini, EEVexaData& r);
void MapPreAmpMult(IniReader& ini, EEVexaData& r);
void MapPreAmpMult(IniWriter& ini, EEVexaData& r);

// After reading: the pattern prefixes from the pattern files named.
void DerivePatternPrefixes(EEVexaData& r, const ChannelFiles& files);

template <class Ini>
void MapSystemTexts(Ini& ini, EEVexaData& r) {
  using R = EEVexaData;
  ini.Text("InstrumentVersionInfo", r.InstrumentVersionInfo, R::kInstrumentVersionCapacity, "0000");
  ini.Text("Operator", r.Operator, R::kOperatorCapacity, "JQ");
  ini.Text("DateManufacture", r.DateManufacture, R::kDateCapacity, "01/01/2001");
  ini.Text("LastModified", r.LastModified, R::kDateCapacity, "01/01/2001");
  ini.Text("RMA", r.RMA, R::kRMACapacity, "0");
  ini.Text("Grade", r.Grade, R::kGradeCapacity, "A");
  ini.Text("SpecialFeatures", r.SpecialFeatures, R::kSpecialFeaturesCapacity, "");
  ini.Text("CCDSerialNumber", r.CCDSerialNumber, R::kCCDSerialCapacity, "00016.17.18");
  ini.Text("Headboard", r.Headboard, R::kHeadboardCapacity, "H1");
}

// The geometry keys before the list of channels.
template <class Ini>
void MapHeadGeometry(Ini& ini, EEVexaData& r, const AcqData& settings) {
  ini.Int("NoDarkColumnsLeft", r.NoDarkColumnsLeft, 12);
  ini.Int("NoDarkColumnsRight", r.NoDarkColumnsRight, 12);
  ini.Int("NoDarkRowsTop", r.NoDarkRowsTop, 8);
  ini.Int("NoDarkRowsBottom", r.NoDarkRowsBottom, 8);
  ini.Int("NoOverScanLeft", r.NoOverScanLeft, 8);
  ini.Int("NoOverScanRight", r.NoOverScanRight, 8);
  ini.Int("FTStorageRows", r.FTStorageRows, 524);
  ini.Int("EMCCDRegisterSize", r.EMCCDRegisterSize, 568);
  ini.Int("EdgeChange", r.EdgeChange, 130);
  ini.Fixed("Vexa", "1");
  ini.Fixed("Type", "1");
  ini.Fixed("PhotonCountingCCD", "1");
  ini.Fixed("TemperatureShutdown", fmt::format("{}", settings.TemperatureShutdown));
  ini.Fixed("TemperatureRate", fmt::format("{}", settings.TemperatureRate));
}

// The head's electronics, after the list of channels.
template <class Ini>
void MapHeadElectronics(Ini& ini, EEVexaData& r) {
  MapCooling(ini, r);
  ini.Int("EPROMVersion", r.EPROMVersion, 1);
  ini.Int("EngineVersion", r.EngineVersion, 0);
  ini.Int("EngineRevision", r.EngineRevision, 0);
  ini.Int("HeadType", r.HeadType, 8);
  ini.Int("DDGAddress", r.DDGAddress, 43);
  ini.Int("InternalShutter", r.InternalShutter, 0);
  ini.Int("BaselineCorrection", r.BaselineCorrection, 128);
  ini.Int("NoSensorOutputs", r.NoSensorOutputs, 1);
  ini.Int("CompensationRiseDelay", r.CompensationRiseDelay, 0);
  ini.Int("CompensationRiseWidth", r.CompensationRiseWidth, 0);
  ini.Int("CompensationFallDelay", r.CompensationFallDelay, 0);
  ini.Int("CompensationFallWidth", r.CompensationFallWidth, 0);
  ini.Int("Baseline", r.Baseline, 1000);
  ini.Int("Baseline16", r.Baseline16, 1000);
  ini.Int("cds_bias_v", r.cds_bias_v, 0);
  ini.Int("amp_rst_v", r.amp_rst_v, 0);
  ini.Int("r2hv_dr_v", r.r2hv_dr_v, 0);
  ini.Int("TempCal", r.TempCal, 0);
  ini.Int("MaxGain", r.MaxGain, 255);
  ini.Int("GainDAC", r.GainDAC, 8);
  ini.Int("ext_cds_cap", r.ext_cds_cap, 0);
  ini.Int("byModelTypeMajor", r.byModelTypeMajor, 0);
  ini.Int("byModelTypeMinor", r.byModelTypeMinor, 0);
  ini.Int("byModelTypeRevision", r.byModelTypeRevision, 0);
  ini.Text("szCameraFriendlyName", r.szCameraFriendlyName, EEVexaData::kFriendlyNameCapacity, "");
  ini.Int("nSerialNumber", r.nSerialNumber, 0);
}

// Sensitivities, speed limits and speed parameters, after the calibration.
template <class Ini>
void MapHeadSpeeds(Ini& ini, EEVexaData& r) {
  for (std::size_t i = 0; i < EEVexaData::kChannels; ++i) {
    ini.Real(fmt::sprintf("ChHRSensitivity%d", i + 1), r.ChHRSensitivity[i], "2");
    ini.Real(fmt::sprintf("ChLSSensitivity%d", i + 1), r.ChLSSensitivity[i], "15");
  }
  ini.Real("MaxLSSpeed", r.MaxLSSpeed, "20");
  ini.Real("MaxHRSpeed", r.MaxHRSpeed, "20");
  ini.Real("MaxHSSpeed", r.MaxHSSpeed, "20");
  for (std::size_t i = 0; i < EEVexaData::kSpeeds; ++i) {
    for (std::size_t j = 0; j < EEVexaData::kSpeeds; ++j) {
      ini.Real(fmt::sprintf("Speed%dPar%d", i + 1, j + 1), r.SpeedPar[i][j], "-1");
    }
  }
}

// The sequencer clock, temperature offsets and pre-amplifier registers.
template <class Ini>
void MapHeadClocks(Ini& ini, EEVexaData& r) {
  ini.Real("CrystalSpeed", r.CrystalSpeed, "25");
  ini.Int("TemperatureOffset0", r.TemperatureOffset[0], 0);
  ini.Int("TemperatureOffset1", r.TemperatureOffset[1], 0);
  ini.Int("GalethHCGLow", r.GalethHCGLow, 0);
  ini.Int("GalethHCGHigh", r.GalethHCGHigh, 0);
  ini.Int("GalethRegisterBits", r.GalethRegisterBits, 0);
  for (std::size_t k = 0; k < r.GalethReferenceOffset.size(); ++k) {
    ini.Int(fmt::sprintf("GalethReferenceOffset%d", k), r.GalethReferenceOffset[k], 0);
  }
}

template <class Ini>
void MapPryzmSection(Ini& ini, EEVexaData& r) {
  using R = EEVexaData;
  ini.Text("IntensifierTypeNo", r.IntensifierTypeNo, R::kIntensifierTypeCapacity, "");
  ini.Text("IntensifierSerialNo", r.IntensifierSerialNo, R::kIntensifierSerialCapacity, "");
  ini.Text("ANVISPowerSupply", r.ANVISPowerSupply, R::kPowerSupplyCapacity, "");
  ini.Int("LowByteTempOffset", r.LowByteTempOffset, 0);
  if (!Ini::kReading || r.EPROMVersion > kHighTempOffsetAfter) {
    ini.Int("HighByteTempOffset", r.HighByteTempOffset, 32);
  }
}

// Table is IntensifierGainTable, const when writing.
template <class Ini, class Table>
void MapGainTable(Ini& ini, Table& table) {
  for (std::size_t k = 0; k < IntensifierGainTable::kPoints; ++k) {
    ini.Int(fmt::sprintf("Gain%d", k), table.Gains[k], 0);
  }
  for (std::size_t k = 0; k < IntensifierGainTable::kPoints; ++k) {
    ini.Real(fmt::sprintf("PhotoElectrons%d", k), table.PhotoElectrons[k], "0", "%7.2f");
  }
}

template <class Ini>
void MapColourChipSection(Ini& ini, EEVexaData& r) {
  ini.Int("DeltaX", r.DeltaX, 0);
  ini.Int("DeltaY", r.DeltaY, 0);
}

// The head section, in the order its keys are written.
template <class Ini>
void MapHeadSection(Ini& ini, EEVexaData& r, const AcqData& settings, ChannelFiles& files) {
  MapFormat(ini, r);
  MapHeadGeometry(ini, r, settings);
  MapVerticalSpeeds(ini, r);
  ini.Real("NormalVSSpeed", r.NormalVSSpeed, "3.4");
  ini.Fixed("CodeFile", "vexa.cof");
  ini.Fixed("FlexFile", "vexa.rbf");
  MapMaster(ini, r, files);
  ini.Int("OffsetRangeAdjust", r.OffsetRangeAdjust, 0);
  MapChannels(ini, r, files);
  MapHeadElectronics(ini, r);
  MapCalibration(ini, r);
  MapHeadSpeeds(ini, r);
  MapPreAmpMult(ini, r);
  MapHeadClocks(ini, r);
}

}  // namespace tarvo::ini_form
