#include "settings/acq_data.h"

#include <algorithm>
#include <bit>

#include "platform/system.h"
#include "settings/acquisition_modes.h"

namespace tarvo {

AcqData::AcqData() {
  SetDerivedDefaults();
  SetShutterDefaults();
  DataDirectory = CutText(platform::CurrentDirectory() + "\\data", kDataDirectoryCapacity);
  SaveExposureAndArea();
}

// The defaults that follow from other fields' defaults.
void AcqData::SetDerivedDefaults() {
  SensorDummyPixels = DummyPixels;
  SensorWidth = DetectorWidth;
  SensorHeight = DetectorHeight;
  HeadWidth = DetectorWidth;
  SingleTrackCentre = DetectorHeight / 2;
  ImageVEnd = DetectorHeight;
  ImageHEnd = DetectorWidth;
  DummyHSTime = HSTime;
  DummyVSTime = VSTime;
  FKVSTimeCopy = VSTime;
}

void AcqData::SetShutterDefaults() {
  Shutter.SetClosingTime(0.01f);
  Shutter.SetOpeningTime(0.01f);
  Shutter.SetType(0);
  Shutter.SetCustomBgMode(3);
  Shutter.SetCustomMode(0);
  Shutter.SetMode(0);
  Shutter.SetExtraTime(0);
}

void AcqData::SaveExposureAndArea() {
  SavedSettings = {};
  SavedSettings[kSavedAreaLeft] = ImageHStart;
  SavedSettings[kSavedAreaTop] = ImageVEnd;
  SavedSettings[kSavedAreaRight] = ImageHEnd;
  SavedSettings[kSavedAreaBottom] = ImageVStart;
  SavedSettings[kSavedAreaVBin] = ImageVBin;
  SavedSettings[kSavedAreaHBin] = ImageHBin;
  SavedSettings[kSavedExposureBits] = std::bit_cast<std::int32_t>(ExposureTime);
}

void AcqData::RestoreExposureAndArea() {
  ImageHStart = SavedSettings[kSavedAreaLeft];
  ImageVEnd = SavedSettings[kSavedAreaTop];
  ImageHEnd = SavedSettings[kSavedAreaRight];
  ImageVStart = SavedSettings[kSavedAreaBottom];
  ImageVBin = SavedSettings[kSavedAreaVBin];
  ImageHBin = SavedSettings[kSavedAreaHBin];
  ExposureTime = std::bit_cast<float>(SavedSettings[kSavedExposureBits]);
}

void AcqData::SetIniPath(std::string_view path) { IniPath = CutText(path, kIniPathCapacity); }

bool AcqData::IsReadModeAvailable(int mode) const {
  using namespace read_mode;
  if (mode < kFullVerticalBinning || mode > kComplexImage) return false;
  if (IsUSB != 0 && mode != kFullVerticalBinning && mode != kMultiTrack && mode != kImage) {
    return false;
  }
  if (Vexa != 0 && (mode == kFullVerticalBinning || mode == kSingleTrack)) return false;
  return true;
}

void AcqData::BuildRandomTrackAreas(const std::vector<std::int32_t>& rowPairs) {
  const std::int32_t binning = std::max(CustomTrackHBin, 1);
  RandomTracks.clear();
  for (std::size_t i = 0; i + 1 < rowPairs.size(); i += 2) {
    const std::int32_t first = rowPairs[i];
    const std::int32_t last = rowPairs[i + 1];
    RandomTracks.push_back(ReadoutArea{.Left = 1,
                                       .Top = last,
                                       .Right = (DetectorWidth / binning) * binning,
                                       .Bottom = first,
                                       .VBin = last - first + 1,
                                       .HBin = binning});
  }
  NumberRandomTracks = static_cast<std::int32_t>(RandomTracks.size());
}

}  // namespace tarvo
