// The blocks of the head's EEPROM image, each described once for reading and
// writing (see record_page.h). Every block is 256 bytes; bytes not named here
// are not used. Fields marked with a version exist from that layout version on.
//
// Block 0 identity, block 1 settings, blocks 2 and 3 the speed records of the
// two outputs, blocks 4 to 6 the calibration of gain sets 0 to 2, block 7 the
// high-resolution offsets; a USB head of camera type 10 adds the intensifier
// page. The USB image orders them differently (head_record_usb.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

#include "head/head_record.h"

namespace tarvo::record_pages {

// The versions from which fields appear.
inline constexpr std::int32_t kCrystalSpeedAfter = 6;
inline constexpr std::int32_t kTemperatureOffsetAfter = 10;
inline constexpr std::int32_t kBaseline16After = 11;
inline constexpr std::int32_t kEmGainAfter = 8;
inline constexpr std::int32_t kExtCdsCapAfter = 9;
inline constexpr std::int32_t kChannelPrefixesFrom = 4;
inline constexpr std::int32_t kMasterFileAfter = 4;
inline constexpr std::int32_t kHighTempOffsetAfter = 11;

// The blocks of a PCI head's EEPROM.
inline constexpr std::int32_t kIdentityBlock = 0;
inline constexpr std::int32_t kSettingsBlock = 1;
inline constexpr std::int32_t kFirstSpeedBlock = 2;  // then the second output's
inline constexpr std::int32_t kFirstCalibrationBlock = 4;
inline constexpr std::int32_t kOffsetBlock = 7;

// A prefix on the page is at most this long.
inline constexpr std::size_t kPrefixWidth = 6;

template <class Page>
void MapIdentityPage(Page& page, EEVexaData& r) {
  using R = EEVexaData;
  page.Text(0, 10, r.MakerTag, R::kMakerTagCapacity);
  page.Byte(10, r.EPROMVersion);
  page.Text(11, 8, r.InstrumentVersionInfo, R::kInstrumentVersionCapacity);
  page.Text(19, 4, r.Operator, R::kOperatorCapacity);
  page.Text(24, 10, r.DateManufacture, R::kDateCapacity);
  page.Text(35, 10, r.LastModified, R::kDateCapacity);
  page.Text(45, 5, r.ModelType, R::kModelPartCapacity);
  page.Text(50, 5, r.ModelNumber, R::kModelPartCapacity);
  page.Text(55, 5, r.ModelSuffix, R::kModelPartCapacity);
  page.Byte(60, r.Cooling);
  page.Text(61, 3, r.Grade, R::kGradeCapacity);
  page.Text(64, 10, r.SpecialFeatures, R::kSpecialFeaturesCapacity);
  page.Text(74, 15, r.CCDSerialNumber, R::kCCDSerialCapacity);
  page.Number(89, r.EngineVersion);
  page.Number(90, r.EngineRevision);
  page.Byte(91, r.HeadType);
  page.Text(92, 5, r.Headboard, R::kHeadboardCapacity);
  page.Byte(97, r.DDGAddress);
  page.Byte(98, r.InternalShutter);
  page.Text(99, 10, r.RMA, R::kRMACapacity);
  if (r.EPROMVersion > kCrystalSpeedAfter) page.Number(109, r.CrystalSpeed);
  if (r.EPROMVersion > kTemperatureOffsetAfter) {
    page.OffsetBinary(113, r.TemperatureOffset[0]);
    page.OffsetBinary(114, r.TemperatureOffset[1]);
  }
  page.Number(117, r.r2hv_dr_v);
  page.Number(119, r.TempCal);
  for (std::size_t i = 0; i < R::kSpeeds; ++i) {
    for (std::size_t j = 0; j < R::kSpeeds; ++j)
      page.Number(121 + 16 * i + 4 * j, r.SpeedPar[i][j]);
  }
  page.Text(185, 30, r.szCameraFriendlyName, R::kFriendlyNameCapacity);
  page.Number(215, r.nSerialNumber);
}

template <class Page>
void MapSettingsPage(Page& page, EEVexaData& r) {
  using R = EEVexaData;
  page.Number(0, r.PixelWidth);
  page.Number(4, r.PixelHeight);
  page.Number(8, r.FormatWidth);
  page.Number(12, r.FormatHeight);
  page.Number(16, r.NoDarkColumnsLeft);
  page.Number(20, r.NoDarkColumnsRight);
  page.Number(24, r.NoDarkRowsTop);
  page.Number(28, r.NoDarkRowsBottom);
  page.Number(32, r.NoOverScanLeft);
  page.Number(36, r.NoOverScanRight);
  page.Number(40, r.FTStorageRows);
  page.Number(44, r.EMCCDRegisterSize);
  page.Number(48, r.VSSpeedMin);
  page.Number(52, r.NormalVSSpeed);
  page.Number(56, r.VSSpeedMax);
  page.Number(60, r.EdgeChange);
  page.Number(64, r.NoSensorOutputs);
  page.Number(65, r.MaxLSSpeed);
  page.Number(69, r.MaxHRSpeed);
  page.Number(73, r.MaxHSSpeed);
  for (std::size_t c = 0; c < R::kChannels; ++c) {
    page.Byte(77 + c, r.ADLetter[c]);
    page.Number(81 + c, r.ADPipeLine[c]);
  }
  page.Number(108, r.GalethHCGLow);
  page.Number(109, r.GalethHCGHigh);
  for (std::size_t k = 0; k < 3; ++k) page.Number(110 + k, r.GalethReferenceOffset[k]);
  page.Number(113, r.amp_rst_v);
  page.Number(115, r.cds_bias_v);
  if (r.EPROMVersion > kEmGainAfter) {
    page.Number(117, r.MaxGain);
    page.Number(119, r.GainDAC);
  }
  if (r.EPROMVersion > kExtCdsCapAfter) page.Number(120, r.ext_cds_cap);
  page.Number(121, r.byModelTypeMajor);
  page.Number(122, r.byModelTypeMinor);
  page.Number(123, r.byModelTypeRevision);
  page.Number(124, r.GalethRegisterBits);
  for (std::size_t c = 0; c < R::kChannels; ++c) {
    page.Number(125 + 8 * c, r.ChHRSensitivity[c]);
    page.Number(129 + 8 * c, r.ChLSSensitivity[c]);
    page.Number(157 + 4 * c, r.PreAmpMult[c]);
  }
  page.Number(179, r.CompensationRiseDelay);
  page.Number(180, r.CompensationRiseWidth);
  page.Number(181, r.CompensationFallDelay);
  page.Number(182, r.CompensationFallWidth);
  for (std::size_t c = 0; c < R::kChannels; ++c) page.Number(183 + 4 * c, r.ADFilter[c]);
  page.Number(199, r.Baseline);
  if (r.EPROMVersion > kBaseline16After) {
    page.Number(85, r.Baseline16);
  } else if constexpr (Page::kReading) {
    r.Baseline16 = r.Baseline;
  }
  if (r.EPROMVersion < kChannelPrefixesFrom) {
    // Early layouts hold one prefix for all four channels.
    page.Text(173, kPrefixWidth, r.PatternPrefix[0], kPrefixWidth + 1);
    if constexpr (Page::kReading) r.PatternPrefix.fill(r.PatternPrefix[0]);
  } else {
    for (std::size_t c = 0; c < R::kChannels; ++c) {
      page.Text(203 + 6 * c, kPrefixWidth, r.PatternPrefix[c], kPrefixWidth + 1);
    }
  }
  if constexpr (Page::kReading) {
    // This sensor's master file has its own name in layouts that hold none.
    if (r.ModelNumber.find("4240") != std::string::npos) r.MasterFileName = "master4240.txt";
  }
  if (r.EPROMVersion > kMasterFileAfter) {
    page.Text(227, 28, r.MasterFileName, R::kMasterFileNameCapacity);
    page.Number(255, r.OffsetRangeAdjust);
  }
}

// Gain set g: for channel i and entry j the four tables at 64 i + 16 t + 4 j.
template <class Page>
void MapChannelCalPage(Page& page, EEVexaData& r, std::size_t g) {
  for (std::size_t i = 0; i < EEVexaData::kChannels; ++i) {
    for (std::size_t j = 0; j < EEVexaData::kEntries; ++j) {
      page.Number(64 * i + 4 * j, r.ChNormal[g][i][j]);
      page.Number(64 * i + 16 + 4 * j, r.ChMin[g][i][j]);
      page.Number(64 * i + 32 + 4 * j, r.ChMax[g][i][j]);
      page.Number(64 * i + 48 + 4 * j, r.ChRange[g][i][j]);
    }
  }
}

// Channel i's group starts at 48 i: the offsets of the three gain sets, then
// their ranges 24 bytes further on. The ranges of gain set 2 thus lie in the
// next group's first bytes 8 to 15, which that group leaves free.
template <class Page>
void MapOffsetPage(Page& page, EEVexaData& r) {
  for (std::size_t i = 0; i < EEVexaData::kChannels; ++i) {
    for (std::size_t g = 0; g < EEVexaData::kGainSets; ++g) {
      for (std::size_t j = 0; j < EEVexaData::kEntries; ++j) {
        page.Number(48 * i + 16 * g + 2 * j, r.ChHROffset[g][i][j]);
        page.Number(48 * i + 16 * g + 2 * j + 24, r.ChHRRange[g][i][j]);
      }
    }
  }
}

template <class Page>
void MapIntensifierPage(Page& page, EEVexaData& r) {
  using R = EEVexaData;
  IntensifierGainTable& gains = r.IntensifierGains;
  for (std::size_t k = 0; k < IntensifierGainTable::kPoints; ++k) {
    page.Number(k, gains.Gains[k]);
    page.Number(IntensifierGainTable::kPoints + 4 * k, gains.PhotoElectrons[k]);
  }
  page.Text(50, 9, r.IntensifierTypeNo, R::kIntensifierTypeCapacity);
  page.Text(59, 8, r.IntensifierSerialNo, R::kIntensifierSerialCapacity);
  page.Text(67, 9, r.ANVISPowerSupply, R::kPowerSupplyCapacity);
  page.Number(76, r.LowByteTempOffset);
  page.Number(77, r.MCPRawLow);
  page.Number(78, r.MCPRawHigh);
  page.Number(79, r.MCPVoltageLow);
  page.Number(83, r.MCPVoltageHigh);
  if (r.EPROMVersion > kHighTempOffsetAfter) page.Number(87, r.HighByteTempOffset);
}

}  // namespace tarvo::record_pages
