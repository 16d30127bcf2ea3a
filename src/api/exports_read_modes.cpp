// The read mode and the geometry of its areas: tracks, image area, binning,
// and photon counting. Random tracks and complex images are in
// exports_read_modes_tracks.cpp.
#include <cstdint>
#include <cstdlib>

#include "api/argument_checks.h"
#include "api/camera_settings.h"
#include "api/guard.h"
#include "controller/micro.h"
#include "settings/acq_data.h"
#include "settings/acquisition_modes.h"
#include "tarvo.h"

using namespace tarvo;

namespace {

constexpr std::int32_t kMaxTrackBinning = 64;
constexpr std::int32_t kMaxImageBinning = 16;
// The thresholds stay below 65356 (not 65536), as the controller has always had them.
constexpr std::int32_t kThresholdLimit = 65356;

// Sets `field` to `binning` (1 to 64) and marks the settings changed.
TarvoStatus SetTrackBinning(Camera& camera, std::int32_t& field, std::int32_t binning) {
  if (!InRange(binning, 1, kMaxTrackBinning)) return ST_ARG1_INVALID;
  if (field == binning) return ST_SUCCESS;
  field = binning;
  MarkSettingsChanged(camera);
  return ST_SUCCESS;
}

struct ImageArea {
  std::int32_t hbin, vbin, firstColumn, lastColumn, firstRow, lastRow;
  friend bool operator==(const ImageArea&, const ImageArea&) = default;
};

TarvoStatus CheckImageArea(const AcqData& s, const ImageArea& a) {
  if (!InRange(a.hbin, 1, kMaxImageBinning)) return ST_ARG1_INVALID;
  if (!InRange(a.vbin, 1, s.DetectorHeight)) return ST_ARG2_INVALID;
  if (!InRange(a.firstColumn, 1, s.DetectorWidth)) return ST_ARG3_INVALID;
  if (!InRange(a.lastColumn, a.firstColumn, s.DetectorWidth)) return ST_ARG4_INVALID;
  if (!InRange(a.firstRow, 1, s.DetectorHeight)) return ST_ARG5_INVALID;
  if (!InRange(a.lastRow, a.firstRow, s.DetectorHeight)) return ST_ARG6_INVALID;
  if ((a.lastColumn - a.firstColumn + 1) % a.hbin != 0) return ST_ARG1_INVALID;
  if ((a.lastRow - a.firstRow + 1) % a.vbin != 0) return ST_ARG2_INVALID;
  return ST_SUCCESS;
}

ImageArea StoredImageArea(const AcqData& s) {
  return {s.ImageHBin, s.ImageVBin, s.ImageHStart, s.ImageHEnd, s.ImageVStart, s.ImageVEnd};
}

void StoreImageArea(Camera& camera, const ImageArea& a) {
  AcqData& s = camera.settings();
  s.ImageHBin = a.hbin;
  s.ImageVBin = a.vbin;
  s.ImageHStart = a.firstColumn;
  s.ImageHEnd = a.lastColumn;
  s.ImageVStart = a.firstRow;
  s.ImageVEnd = a.lastRow;
  MarkSettingsChanged(camera);
}

}  // namespace

extern "C" {

TarvoStatus TARVO_CALL SetReadMode(int32_t mode) {
  return WithCamera(Needs::kIdle, Lock::kApi, [&](Camera& camera) {
    AcqData& s = camera.settings();
    if (mode != s.ReadMode) MarkSettingsChanged(camera);
    if (!InRange(mode, 0, read_mode::kCount - 1)) return ST_ARG1_INVALID;
    s.ReadMode = static_cast<std::uint8_t>(mode);
    // The shutter word depends on the read mode.
    return camera.slot.micro->SetShutterWord(s);
  });
}

TarvoStatus TARVO_CALL SetMultiTrack(int32_t number, int32_t height, int32_t offset,
                                     int32_t* bottom, int32_t* gap) {
  return WithCamera(Needs::kIdle, Lock::kApi, [&](Camera& camera) {
    AcqData& s = camera.settings();
    const std::int64_t rows =
        s.CustomSizeMode == kCustomSizeSet ? s.CustomHeight : s.DetectorHeight;
    if (number < 1 || number > rows) return ST_ARG1_INVALID;
    if (height < 1 || std::int64_t{number} * height > rows) return ST_ARG2_INVALID;
    const std::int64_t freeRows = rows - std::int64_t{number} * height;
    const std::int64_t trackGap = freeRows / number;
    const std::int64_t rest = freeRows % number;
    if (std::llabs(offset) > (trackGap + rest) / 2) return ST_ARG3_INVALID;
    if (bottom == nullptr) return ST_ARG4_INVALID;
    if (gap == nullptr) return ST_ARG5_INVALID;

    if (number != s.MultiTrackNumber || height != s.MultiTrackHeight ||
        offset != s.MultiTrackOffset) {
      s.MultiTrackNumber = number;
      s.MultiTrackHeight = height;
      s.MultiTrackOffset = offset;
      MarkSettingsChanged(camera);
    }
    *bottom = static_cast<std::int32_t>(rest / 2 + trackGap / 2 + offset + 1);
    *gap = static_cast<std::int32_t>(trackGap);
    return ST_SUCCESS;
  });
}

TarvoStatus TARVO_CALL SetSingleTrack(int32_t centre, int32_t height) {
  return WithCamera(Needs::kIdle, Lock::kApi, [&](Camera& camera) {
    AcqData& s = camera.settings();
    if (!InRange(centre, 1, s.DetectorHeight)) return ST_ARG1_INVALID;
    // The track must lie on the sensor on both sides of its centre.
    const std::int64_t h = height;
    if (h < 1 || h / 2 > s.DetectorHeight - centre || centre < (h + 1) / 2) return ST_ARG2_INVALID;
    if (centre == s.SingleTrackCentre && height == s.SingleTrackHeight) return ST_SUCCESS;
    s.SingleTrackCentre = centre;
    s.SingleTrackHeight = height;
    MarkSettingsChanged(camera);
    return ST_SUCCESS;
  });
}

TarvoStatus TARVO_CALL SetSingleTrackHBin(int32_t binning) {
  return WithCamera(Needs::kIdle, Lock::kApi, [&](Camera& camera) {
    return SetTrackBinning(camera, camera.settings().SingleTrackHBin, binning);
  });
}

TarvoStatus TARVO_CALL SetMultiTrackHBin(int32_t binning) {
  return WithCamera(Needs::kIdle, Lock::kApi, [&](Camera& camera) {
    return SetTrackBinning(camera, camera.settings().MultiTrackHBin, binning);
  });
}

TarvoStatus TARVO_CALL SetFVBHBin(int32_t binning) {
  return WithCamera(Needs::kIdle, Lock::kApi, [&](Camera& camera) {
    return SetTrackBinning(camera, camera.settings().FVBHBin, binning);
  });
}

TarvoStatus TARVO_CALL SetCustomTrackHBin(int32_t binning) {
  return WithCamera(Needs::kIdle, Lock::kApi, [&](Camera& camera) {
    AcqData& s = camera.settings();
    const std::int32_t before = s.CustomTrackHBin;
    TarvoStatus status = SetTrackBinning(camera, s.CustomTrackHBin, binning);
    if (status != ST_SUCCESS || before == binning) return status;
    // The stored tracks take the new binning over the whole width.
    for (ReadoutArea& track : s.RandomTracks) {
      track.HBin = binning;
      track.Right = (s.DetectorWidth / binning) * binning;
    }
    return ST_SUCCESS;
  });
}

TarvoStatus TARVO_CALL SetFullImage(int32_t hbin, int32_t vbin) {
  return WithCamera(Needs::kIdle, Lock::kApi, [&](Camera& camera) {
    AcqData& s = camera.settings();
    s.ImageAreaDefault = 0;
    if (!InRange(hbin, 1, kMaxImageBinning)) return ST_ARG1_INVALID;
    if (!InRange(vbin, 1, s.DetectorHeight)) return ST_ARG2_INVALID;
    StoreImageArea(camera, {hbin, vbin, 1, (s.DetectorWidth / hbin) * hbin, 1,
                            (s.DetectorHeight / vbin) * vbin});
    return ST_SUCCESS;
  });
}

TarvoStatus TARVO_CALL SetImage(int32_t hbin, int32_t vbin, int32_t hstart, int32_t hend,
                                int32_t vstart, int32_t vend) {
  return WithCamera(Needs::kIdle, Lock::kApi, [&](Camera& camera) {
    AcqData& s = camera.settings();
    s.ImageAreaDefault = 0;
    const ImageArea area{hbin, vbin, hstart, hend, vstart, vend};
    if (TarvoStatus status = CheckImageArea(s, area); status != ST_SUCCESS) return status;
    if (area == StoredImageArea(s)) return ST_SUCCESS;
    StoreImageArea(camera, area);
    return ST_SUCCESS;
  });
}

TarvoStatus TARVO_CALL SetPhotonCounting(int32_t state) {
  return WithCamera(Needs::kController, Lock::kApi, [&](Camera& camera) {
    AcqData& s = camera.settings();
    if (s.Operation != operation::kGated) return ST_SUCCESS;
    s.PhotonCounting = state != 0 ? 1 : 0;
    MarkSettingsChanged(camera);
    return ST_SUCCESS;
  });
}

TarvoStatus TARVO_CALL SetPhotonCountingThreshold(int32_t min, int32_t max) {
  return WithCamera(Needs::kController, Lock::kApi, [&](Camera& camera) {
    if (!InRange(min, 1, kThresholdLimit - 1)) return ST_ARG1_INVALID;
    if (!InRange(max, min, kThresholdLimit - 1)) return ST_ARG2_INVALID;
    AcqData& s = camera.settings();
    if (s.Operation != operation::kGated) return ST_SUCCESS;
    s.PhotonCountingThresholdLow = min;
    s.PhotonCountingThresholdHigh = max;
    MarkSettingsChanged(camera);
    return ST_SUCCESS;
  });
}

}  // extern "C"
