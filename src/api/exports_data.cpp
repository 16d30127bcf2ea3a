// The acquired data: the whole acquisition once it has ended (GetAcquiredData
// and its 16-bit and float forms), and the images that have arrived so far
// while it runs (GetNewData, GetAllDMAData).
#include <algorithm>
#include <mutex>
#include <type_traits>
#include <vector>

#include "api/acquisition_control.h"
#include "api/argument_checks.h"
#include "api/camera_patterns.h"
#include "api/data_filters.h"
#include "api/float_conversion.h"
#include "api/guard.h"
#include "api/image_copy.h"
#include "controller/micro.h"
#include "patterns/acq_timings.h"
#include "settings/acq_data.h"
#include "settings/acquisition_modes.h"
#include "tarvo.h"

namespace tarvo {

std::optional<std::int32_t> PreparedImagePixels(const Camera& camera) {
  std::optional<std::int32_t> pixels = PixelsPerImage(*camera.slot.settings);
  if (!pixels || *pixels != camera.slot.pixelCount) return std::nullopt;
  return pixels;
}

namespace {

bool HasReadoutAreas(const Camera& camera) { return camera.slot.settings->NumberReadoutAreas > 0; }

// --- The whole acquisition ----------------------------------------------------

// How the frames of an ended acquisition reach the caller.
struct AcquiredLayout {
  std::int32_t pixels = 0;  // of one image
  std::int32_t frames = 0;  // that the data hold
  // A triggered series of a head without the I2C sequencer starts with an
  // extra frame that the caller does not receive.
  bool dropsFirstFrame = false;
  // An accumulation taken as a series for the accumulation filter: the caller
  // receives the sum of its frames.
  bool sumsFrames = false;
  std::int32_t ReturnedFrames() const {
    if (sumsFrames) return 1;
    return dropsFirstFrame ? frames - 1 : frames;
  }
};

// The layout for a caller's array of `size` values; nothing when the size
// does not fit the data or the data no longer fit the prepared acquisition.
std::optional<AcquiredLayout> PlanAcquiredData(const Camera& camera, std::uint32_t size) {
  const AcqData& acq = *camera.slot.settings;
  std::optional<std::int32_t> pixels = PreparedImagePixels(camera);
  if (!pixels) return std::nullopt;
  AcquiredLayout layout;
  layout.pixels = *pixels;
  layout.frames = FramesPerAcquisition(acq);
  layout.dropsFirstFrame = acq.AcqMode == acq_mode::kSeriesDroppingFirstFrame && acq.Vexa == 0;
  if (camera.slot.filteredAccumulationFrames > 0) {
    layout.frames = camera.slot.filteredAccumulationFrames;
    layout.sumsFrames = true;
  }
  if (layout.frames < (layout.dropsFirstFrame ? 1 : 0)) return std::nullopt;
  if (!HoldsFrames(size, layout.ReturnedFrames(), layout.pixels)) return std::nullopt;
  return layout;
}

// Copies every frame that the data hold into `target`, frame after frame.
template <class T>
TarvoStatus CopyHeldFrames(Micro& micro, const AcquiredLayout& layout, std::span<T> target) {
  for (std::int32_t frame = 1; frame <= layout.frames; ++frame) {
    TarvoStatus status = CopyImage(micro, FrameOf(target, frame - 1, layout.pixels), frame);
    if (status != ST_SUCCESS) return status;
  }
  return ST_SUCCESS;
}

// Copies the frames that the caller receives into `target`, frame after
// frame. A dropped first frame is still read, so that a copy that fails is
// answered as before, but into the place that the next frame then takes.
template <class T>
TarvoStatus CopyReturnedFrames(Micro& micro, const AcquiredLayout& layout, std::span<T> target) {
  if (!layout.dropsFirstFrame) return CopyHeldFrames(micro, layout, target);
  for (std::int32_t frame = 1; frame <= layout.frames; ++frame) {
    const std::int32_t place = std::max(frame - 2, 0);
    TarvoStatus status = CopyImage(micro, FrameOf(target, place, layout.pixels), frame);
    if (status != ST_SUCCESS) return status;
  }
  return ST_SUCCESS;
}

// Whether the data filter works on the 32-bit values of this form, and
// whether it compares every frame that the data hold (the accumulation
// filter, which sees a dropped first frame too). The 16-bit form is filtered
// only where its frames are summed, which is done on their 32-bit values.
template <class T>
bool IsFiltered(const AcquiredLayout& layout, const FilterSettings& filter) {
  return layout.sumsFrames || (std::is_same_v<T, std::int32_t> && filter.Mode != FilterMode::kNone);
}
template <class T>
bool ComparesHeldFrames(const AcquiredLayout& layout, const FilterSettings& filter) {
  return layout.sumsFrames ||
         (std::is_same_v<T, std::int32_t> && filter.Mode == FilterMode::kAccumulation);
}

std::size_t Values(std::int64_t frames, std::int32_t pixels) {
  return static_cast<std::size_t>(frames) * static_cast<std::size_t>(pixels);
}

// The values that reading the acquisition in the form T takes: the answer,
// every frame that the data hold when the filter compares them, and at least
// one frame when a dropped first frame must be read.
template <class T>
std::size_t WorkValues(const AcquiredLayout& layout, const FilterSettings& filter) {
  if (ComparesHeldFrames<T>(layout, filter)) return Values(layout.frames, layout.pixels);
  const std::size_t answer = Values(layout.ReturnedFrames(), layout.pixels);
  return layout.dropsFirstFrame ? std::max(answer, Values(1, layout.pixels)) : answer;
}

// Reads the acquisition's 32-bit values into `area` (WorkValues long) and
// filters them there, leaving the answer at its front. The spike filter works
// on each frame alone, so it filters only the frames that the caller receives.
TarvoStatus ReadFiltered(Camera& camera, const AcquiredLayout& layout, const FilterSettings& filter,
                         std::span<std::int32_t> area) {
  Micro& micro = *camera.slot.micro;
  const AcqData& settings = *camera.slot.settings;
  if (!ComparesHeldFrames<std::int32_t>(layout, filter)) {
    TarvoStatus status = CopyReturnedFrames(micro, layout, area);
    if (status != ST_SUCCESS) return status;
    const std::size_t answer = Values(layout.ReturnedFrames(), layout.pixels);
    FilterAcquiredData(area.first(answer), layout.pixels, layout.ReturnedFrames(), settings, filter,
                       false);
    return ST_SUCCESS;
  }
  const std::size_t held = Values(layout.frames, layout.pixels);
  TarvoStatus status = CopyHeldFrames(micro, layout, area);
  if (status != ST_SUCCESS) return status;
  FilterAcquiredData(area.first(held), layout.pixels, layout.frames, settings, filter,
                     layout.sumsFrames);
  if (layout.dropsFirstFrame) {
    const auto first = static_cast<std::ptrdiff_t>(layout.pixels);
    std::copy(area.begin() + first, area.begin() + static_cast<std::ptrdiff_t>(held), area.begin());
  }
  return ST_SUCCESS;
}

// Reads the acquisition into `area`, which holds WorkValues<T> values; on
// success its first ReturnedFrames() frames are the answer.
template <class T>
TarvoStatus ReadAcquisition(Camera& camera, const AcquiredLayout& layout,
                            const FilterSettings& filter, std::span<T> area) {
  if constexpr (std::is_same_v<T, std::int32_t>) {
    if (IsFiltered<T>(layout, filter)) return ReadFiltered(camera, layout, filter, area);
  }
  return CopyReturnedFrames(*camera.slot.micro, layout, area);
}

// Reads through a work array of values W, then hands `out` the answer.
template <class W, class T, class Read>
TarvoStatus ReadThroughWorkArray(std::size_t values, std::span<T> out, Read&& read) {
  std::vector<W> work(std::max(values, out.size()));
  TarvoStatus status = read(std::span<W>(work));
  if (status != ST_SUCCESS) return status;
  // The 16-bit form keeps the low 16 bits of each value, as its copy does.
  std::transform(work.begin(), work.begin() + static_cast<std::ptrdiff_t>(out.size()), out.begin(),
                 [](W value) { return static_cast<T>(value); });
  return ST_SUCCESS;
}

// Copies the acquisition's frames into `out` (as long as the caller's array),
// through the process's data filter: in `out` itself where it has the room
// that the reading takes, otherwise through a work array.
template <class T>
TarvoStatus CopyAcquiredFrames(Camera& camera, const AcquiredLayout& layout, std::span<T> out) {
  const FilterSettings filter = camera.library.Filter().Get();
  const std::size_t values = WorkValues<T>(layout, filter);
  auto read = [&](auto area) { return ReadAcquisition(camera, layout, filter, area); };
  // Summed frames are summed on their 32-bit values, also for the 16-bit form.
  if (!std::is_same_v<T, std::int32_t> && layout.sumsFrames) {
    return ReadThroughWorkArray<std::int32_t>(values, out, read);
  }
  if (values <= out.size()) return read(out);
  return ReadThroughWorkArray<T>(values, out, read);
}

// The checks of every GetAcquiredData form from its API-lock step on, and
// the layout, which `copy` is handed.
template <class Copy>
TarvoStatus WithAcquiredLayout(Camera& camera, std::uint32_t size, Copy&& copy) {
  if (camera.slot.State() == CameraState::kAcquiring) return ST_ACQUIRING;
  if (!HasReadoutAreas(camera)) return ST_NOT_INITIALIZED;
  std::optional<AcquiredLayout> layout = PlanAcquiredData(camera, size);
  if (!layout) return ST_ARG2_INVALID;
  return copy(*layout);
}

// The frame of every GetAcquiredData form: a finished acquisition is ended
// first, so that its data can be read, and an error that ended it is answered
// once. Then the guard, the array, and under the API lock the layout, which
// `copy` is handed.
template <class Copy>
TarvoStatus WithAcquiredData(const void* array, std::uint32_t size, Copy&& copy) {
  return WithCamera(Needs::kInitialised, Lock::kNone, [&](Camera& camera) -> TarvoStatus {
    if (camera.slot.State() == CameraState::kAcquiring) {
      TarvoStatus status = AcquisitionStatus(camera);
      if (status != ST_IDLE) return status;
    }
    if (TarvoStatus guard = CheckGuard(Needs::kController, camera.slot.State());
        guard != ST_SUCCESS)
      return guard;
    if (array == nullptr) return ST_ARG1_INVALID;
    std::lock_guard<std::recursive_mutex> held(camera.slot.apiLock);
    return WithAcquiredLayout(camera, size,
                              [&](const AcquiredLayout& layout) { return copy(camera, layout); });
  });
}

// --- Float data ---------------------------------------------------------------

// The conversion of the camera's current acquisition.
FloatConversion ConversionOf(Camera& camera) {
  const AcqData& acq = *camera.slot.settings;
  FloatConversion conversion;
  conversion.acquisitionType = acq.AcquisitionType;
  conversion.dataType = camera.slot.settings->DataType;
  conversion.fastKinetics = acq.AcqMode == acq_mode::kFastKinetics;
  // Only the per-second types need the exposure, and the timing model; a head
  // with the I2C sequencer exposes for as long as its compiled program runs.
  if (conversion.dataType == kCountsPerSecond || conversion.dataType == kCorrectedCountsPerSecond) {
    SequencerProgramTiming program(PatternsOf(camera));
    AcqTimings timings(acq, &program);
    conversion.exposureTime = timings.ComputeTimes()[kExposureResult];
  }
  return conversion;
}

void ToFloat(Camera& camera, std::span<const std::int32_t> values, std::int32_t pixels,
             float* out) {
  ConvertToFloatData(values, static_cast<std::size_t>(pixels), ConversionOf(camera),
                     camera.library.Frames(), std::span(out, values.size()));
}

// --- Images so far ------------------------------------------------------------

// Copies the images that have arrived: the newest one, or in a series every
// one so far into its frame. The last copy's status; ST_SUCCESS when none.
template <class T>
TarvoStatus CopyNewImages(Camera& camera, std::int32_t pixels, std::span<T> out) {
  Micro& micro = *camera.slot.micro;
  const AcqData& acq = *camera.slot.settings;
  std::int32_t total = 0;
  micro.GetTotalNumberImagesAcquired(total);
  if (!IsSeries(acq)) return CopyImage(micro, out, total);
  TarvoStatus status = ST_SUCCESS;
  const std::int32_t count = std::min(total, acq.NumberKinetics);
  for (std::int32_t image = 1; image <= count; ++image) {
    status = CopyImage(micro, FrameOf(out, image - 1, pixels), image);
  }
  return status;
}

// The frame of GetNewData and GetAllDMAData: the guard, the array, and under
// the API lock the pixels of one image, which `copy` is handed.
template <class Copy>
TarvoStatus WithImagesSoFar(const void* array, Copy&& copy) {
  return WithCamera(Needs::kControllerAnyState, Lock::kApi, [&](Camera& camera) -> TarvoStatus {
    if (array == nullptr) return ST_ARG1_INVALID;
    if (!HasReadoutAreas(camera)) return ST_NOT_INITIALIZED;
    std::optional<std::int32_t> pixels = PreparedImagePixels(camera);
    if (!pixels) return ST_ARG2_INVALID;
    return copy(camera, *pixels);
  });
}

template <class T>
TarvoStatus GetNewImages(T* array, std::uint32_t size) {
  return WithImagesSoFar(array, [&](Camera& camera, std::int32_t pixels) {
    const std::int64_t frames =
        IsSeries(*camera.slot.settings) ? camera.slot.settings->NumberKinetics : 1;
    if (!HoldsFrames(size, frames, pixels)) return ST_ARG2_INVALID;
    return CopyNewImages(camera, pixels, std::span(array, size));
  });
}

// The images of the DMA block: one, a series, or a block of the ring modes.
std::int32_t DmaFrames(const Camera& camera) {
  const AcqData& acq = *camera.slot.settings;
  if (IsSeries(acq)) return acq.NumberKinetics;
  if (acq_mode::IsRing(acq.AcqMode)) return camera.slot.micro->dma.ImagesPerDma;
  return 1;
}

}  // namespace

std::size_t AcquiredDataWorkValues(Camera& camera, std::uint32_t size) {
  std::optional<AcquiredLayout> layout = PlanAcquiredData(camera, size);
  if (!layout) return size;
  return std::max<std::size_t>(WorkValues<std::int32_t>(*layout, camera.library.Filter().Get()),
                               size);
}

TarvoStatus ReadAcquiredData(Camera& camera, std::uint32_t size, std::span<std::int32_t> area) {
  return WithAcquiredLayout(camera, size, [&](const AcquiredLayout& layout) {
    const FilterSettings filter = camera.library.Filter().Get();
    if (area.size() < std::max<std::size_t>(WorkValues<std::int32_t>(layout, filter), size))
      return ST_ERROR;
    return ReadAcquisition(camera, layout, filter, area);
  });
}

}  // namespace tarvo

using namespace tarvo;

extern "C" {

TarvoStatus TARVO_CALL GetAcquiredData(int32_t* array, uint32_t size) {
  return WithAcquiredData(array, size, [&](Camera& camera, const AcquiredLayout& layout) {
    return CopyAcquiredFrames(camera, layout, std::span(array, size));
  });
}

TarvoStatus TARVO_CALL GetAcquiredData16(uint16_t* array, uint32_t size) {
  return WithAcquiredData(array, size, [&](Camera& camera, const AcquiredLayout& layout) {
    return CopyAcquiredFrames(camera, layout, std::span(array, size));
  });
}

TarvoStatus TARVO_CALL GetAcquiredFloatData(float* array, uint32_t size) {
  return WithAcquiredData(array, size, [&](Camera& camera, const AcquiredLayout& layout) {
    std::vector<std::int32_t> values(size);
    TarvoStatus status = CopyAcquiredFrames(camera, layout, std::span(values));
    if (status == ST_SUCCESS) ToFloat(camera, values, layout.pixels, array);
    return status;
  });
}

TarvoStatus TARVO_CALL GetNewData(int32_t* array, uint32_t size) {
  return GetNewImages(array, size);
}

TarvoStatus TARVO_CALL GetNewData16(uint16_t* array, uint32_t size) {
  return GetNewImages(array, size);
}

TarvoStatus TARVO_CALL GetNewFloatData(float* array, uint32_t size) {
  return WithImagesSoFar(array, [&](Camera& camera, std::int32_t pixels) {
    const std::int64_t frames =
        IsSeries(*camera.slot.settings) ? camera.slot.settings->NumberKinetics : 1;
    if (!HoldsFrames(size, frames, pixels)) return ST_ARG2_INVALID;
    std::vector<std::int32_t> values(size);
    TarvoStatus status = CopyNewImages(camera, pixels, std::span(values));
    if (status == ST_SUCCESS) ToFloat(camera, values, pixels, array);
    return status;
  });
}

TarvoStatus TARVO_CALL GetAllDMAData(int32_t* array, uint32_t size) {
  return WithImagesSoFar(array, [&](Camera& camera, std::int32_t pixels) {
    const std::int32_t frames = DmaFrames(camera);
    if (!HoldsFrames(size, frames, pixels)) return ST_ARG2_INVALID;
    std::span<std::int32_t> out(array, size);
    TarvoStatus status = ST_SUCCESS;
    for (std::int32_t image = 1; image <= frames; ++image) {
      status = camera.slot.micro->GetAllDMAData(FrameOf(out, image - 1, pixels), image);
    }
    return status;
  });
}

}  // extern "C"
