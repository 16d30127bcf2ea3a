#include "api/acquisition_control.h"

#include <algorithm>
#include <limits>
#include <mutex>
#include <span>

#include "api/camera_patterns.h"
#include "api/camera_settings.h"
#include "api/data_filters.h"
#include "api/float_conversion.h"
#include "api/guard.h"
#include "api/intensified_head.h"
#include "api/sequencer_head.h"
#include "controller/micro.h"
#include "patterns/pattern_store.h"
#include "settings/acq_data.h"
#include "settings/acquisition_modes.h"
#include "settings/readout_areas.h"

namespace tarvo {
namespace {

// Device statuses of Micro::GetDeviceStatus.
constexpr std::int32_t kDeviceAcquiring = 3;
constexpr std::int32_t kDeviceSpoolFailed = 4;

// An intensified head's integrate-on-chip gating with the Colvane option takes
// no higher frequency.
constexpr double kHighestColvaneIocFrequency = 5000.0;

// The data types that need a background, or a background and a reference, of
// the image's size.
constexpr std::int32_t kFirstReferenceDataType = 3;

// --- Preparation --------------------------------------------------------------

// An intensified head is set up again before every acquisition, unless its
// settings ask for a pulse train that the Colvane option can't run.
TarvoStatus SetUpIntensifiedHeadFor(Camera& camera) {
  const AcqData& acq = *camera.slot.settings;
  if (acq.Pryzm == 0) return ST_SUCCESS;
  if (acq.DDGIOC != 0 && acq.DDGColvane != 0 && acq.DDGIOCFrequency > kHighestColvaneIocFrequency)
    return ST_IOC_FREQUENCY_TOO_HIGH;
  SetupIntensifiedHead(camera);
  return ST_SUCCESS;
}

// The counts that follow from the acquisition type and mode, and the read-out
// areas of the settings.
void DeriveCounts(Camera& camera) {
  AcqData& acq = *camera.slot.settings;
  if (acq.AcquisitionType == kBackgroundAcquisition ||
      acq.AcquisitionType == kReferenceAcquisition) {
    acq.NumberKinetics = 1;
  }
  BuildReadoutAreas(camera);
  if (acq.AcqMode == acq_mode::kSeriesDroppingFirstFrame) {
    // A head without the I2C sequencer takes an extra first frame, which the
    // data getters drop, and is triggered externally.
    const bool sequencer = acq.Vexa != 0;
    acq.NumberKinetics = camera.slot.kineticSeriesLength + (sequencer ? 0 : 1);
    SetTriggerMode(sequencer ? 0 : 1);
  }
}

TarvoStatus StorePixelCount(Camera& camera) {
  std::optional<std::int32_t> pixels = PixelsPerImage(*camera.slot.settings);
  if (!pixels) return ST_MEMORY_ERROR;
  camera.slot.pixelCount = *pixels;
  camera.slot.micro->SetImageSize(*pixels);
  return ST_SUCCESS;
}

// The background and reference frames that the float conversion of this
// acquisition will use must have the size of one image.
TarvoStatus CheckFrameSizes(Camera& camera) {
  const AcqData& acq = *camera.slot.settings;
  const ReferenceFrames& frames = camera.library.Frames();
  const auto pixels = static_cast<std::size_t>(camera.slot.pixelCount);
  const bool background = frames.BackgroundSize() == pixels;
  const bool reference = frames.ReferenceSize() == pixels;
  const std::int32_t dataType = acq.DataType;
  if (acq.AcquisitionType == kReferenceAcquisition && !background) return ST_SIZE_MISMATCH;
  if (acq.AcquisitionType == kDataAcquisition) {
    if (dataType >= kFirstReferenceDataType && !(background && reference)) return ST_SIZE_MISMATCH;
    if (dataType == kBackgroundCorrected && !background) return ST_SIZE_MISMATCH;
  }
  return ST_SUCCESS;
}

// Steps that a changed setting, or any mode but a single scan, needs.
TarvoStatus CheckAndDerive(Camera& camera, bool& refused) {
  TarvoStatus status = SetUpIntensifiedHeadFor(camera);
  if (status != ST_SUCCESS) {
    refused = true;
    return status;
  }
  DeriveCounts(camera);
  status = CheckFilterMode(camera.library.Filter(), *camera.slot.settings);
  if (status != ST_SUCCESS) {
    refused = true;
    return status;
  }
  status = StorePixelCount(camera);
  if (status == ST_SUCCESS) status = CheckFrameSizes(camera);
  // A head with the I2C sequencer is sent its changed settings here; one whose
  // program could not be built for these settings, or would leave the device
  // waiting for frames it never makes, starts nothing.
  const AcqData& acq = *camera.slot.settings;
  if (status == ST_SUCCESS && acq.Vexa != 0) {
    if (!SequencerFramesFit(acq)) {
      status = ST_INVALID_MODE;
    } else if (camera.slot.settingsChanged.load()) {
      status = ApplySequencerSettings(camera);
    } else if (PatternsOf(camera).LastBuild != ProgramBuild::kBuilt) {
      status = ST_INVALID_MODE;
    }
  }
  if (status == ST_SUCCESS) camera.slot.settingsChanged.store(false);
  return status;
}

// The controller set-up of `acq` and the buffers. A head with the I2C
// sequencer keeps a set-up that is still prepared; every other head is set up
// again. A failed set-up is answered as it is: buffers prepared for it would
// not match it.
TarvoStatus SetUpController(Camera& camera, const AcqData& acq) {
  Micro& micro = *camera.slot.micro;
  if (!(acq.Vexa != 0 && micro.IsPrepared())) {
    TarvoStatus status = micro.PrepareAcquisition(acq);
    if (status != ST_SUCCESS) return status;
  }
  if (!micro.IsPrepared()) return micro.PrepareBuffers();
  return ST_SUCCESS;
}

// An accumulation under the accumulation filter is set up as a series of its
// exposures, the caller's settings staying as they are; a preparation set up
// the other way is not kept.
TarvoStatus SetUpFilteredController(Camera& camera) {
  CameraSlot& slot = camera.slot;
  const AcqData& acq = *slot.settings;
  const std::int32_t frames = FilteredAccumulationFrames(camera.library.Filter().Get().Mode, acq);
  if (frames != slot.filteredAccumulationFrames) slot.micro->InvalidatePreparation();
  slot.filteredAccumulationFrames = frames;
  if (frames == 0) return SetUpController(camera, acq);
  return SetUpController(camera, AccumulationAsSeries(acq));
}

// --- Status -------------------------------------------------------------------

// The failure that the device threads recorded for this acquisition, or 0.
TarvoStatus RecordedFailure(const CameraRecords& records) {
  if (std::uint16_t error = records.RecordedAcquisitionError.load(); error != 0) return error;
  if (records.Ring.Overrun.load() != 0) return ST_DATA_TRANSFER_FAILED;  // images were lost
  if (records.Spool.SpoolActive.load() != 0 && records.Spool.SpoolFailed.load() != 0)
    return ST_SPOOL_ERROR;
  return 0;
}

TarvoStatus EndAcquisition(Camera& camera, TarvoStatus answer, bool abort) {
  if (abort) camera.slot.micro->AbortAcquisition();
  camera.slot.state.store(CameraState::kIdle);
  return answer;
}

}  // namespace

std::optional<std::int32_t> PixelsPerImage(const AcqData& settings) {
  const auto count = std::min<std::size_t>(
      settings.ReadoutAreas.size(),
      static_cast<std::size_t>(std::max<std::int32_t>(settings.NumberReadoutAreas, 0)));
  std::int64_t total = PixelCount(std::span(settings.ReadoutAreas).first(count));
  if (total > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
  return static_cast<std::int32_t>(total);
}

std::int32_t FramesPerAcquisition(const AcqData& settings) {
  switch (settings.AcqMode) {
    case acq_mode::kKineticSeries:
    case acq_mode::kSeriesDroppingFirstFrame:
      return settings.NumberKinetics;
    case acq_mode::kFrameTransfer:
      return settings.FTKinetic == 1 ? settings.NumberKinetics : 1;
    case acq_mode::kFastKinetics:
      return settings.FKNumberSeries;
    default:
      return 1;
  }
}

bool IsSeries(const AcqData& settings) {
  return settings.AcqMode == acq_mode::kKineticSeries ||
         (settings.AcqMode == acq_mode::kFrameTransfer && settings.FTKinetic == 1);
}

TarvoStatus PrepareCamera(Camera& camera) {
  CameraSlot& slot = camera.slot;
  Micro& micro = *slot.micro;
  // Every acquisition starts without the error of an earlier one, the short
  // cut of an unchanged single scan too.
  micro.records().RecordedAcquisitionError.store(0);
  const bool changed = slot.settingsChanged.load();
  if (changed) micro.InvalidatePreparation();

  TarvoStatus status = ST_SUCCESS;
  if (changed || slot.settings->AcqMode != acq_mode::kSingleScan) {
    bool refused = false;
    status = CheckAndDerive(camera, refused);
    if (refused) return status;
  }
  slot.acquisitionEvent.Reset();
  if (status != ST_SUCCESS) return status;
  return SetUpFilteredController(camera);
}

TarvoStatus AcquisitionStatus(Camera& camera) {
  CameraSlot& slot = camera.slot;
  if (slot.State() != CameraState::kAcquiring) return ST_IDLE;
  std::lock_guard<std::recursive_mutex> held(slot.apiLock);
  // Another thread may have ended the acquisition while this one waited.
  if (slot.State() != CameraState::kAcquiring) return ST_IDLE;

  Micro& micro = *slot.micro;
  std::int32_t device = 0;
  micro.GetDeviceStatus(device);
  const TarvoStatus failure = RecordedFailure(micro.records());
  if (device == kDeviceSpoolFailed) return EndAcquisition(camera, ST_SPOOL_ERROR, true);
  if (device == kDeviceAcquiring) {
    if (failure == 0) return ST_ACQUIRING;
    return EndAcquisition(camera, failure, true);
  }
  // The device is idle. An error recorded before it got there is still the
  // answer, not lost to the end of the acquisition.
  return EndAcquisition(camera, failure != 0 ? failure : ST_IDLE, false);
}

void OpenAcquisitionEvent(CameraSlot& slot) {
  slot.cancelWait.store(false);
  slot.acquisitionEvent.Reset();
  slot.acquisitionEventOpen.store(true);
  if (slot.micro) slot.micro->SetAcquisitionEvent(&slot.acquisitionEvent);
}

void CloseAcquisitionEvent(CameraSlot& slot) {
  if (slot.micro) slot.micro->SetAcquisitionEvent(nullptr);
  slot.acquisitionEventOpen.store(false);
  slot.acquisitionEvent.Set();
}

TarvoStatus WaitOnAcquisitionEvent(CameraSlot& slot) {
  if (!slot.acquisitionEventOpen.load()) {
    slot.cancelWait.store(false);
    return ST_NO_NEW_DATA;
  }
  slot.acquisitionEvent.Wait(platform::kInfinite);
  const bool open = slot.acquisitionEventOpen.load();
  // A closed event releases every waiter: pass the wake-up on to the next one.
  if (!open) slot.acquisitionEvent.Set();
  const bool cancelled = slot.cancelWait.exchange(false);
  return open && !cancelled ? ST_SUCCESS : ST_NO_NEW_DATA;
}

}  // namespace tarvo
