// The per-image processing chain of a running acquisition (see micro.h and
// image_processing.h). Nothing in the library runs it.
#include <algorithm>
#include <bit>
#include <limits>
#include <mutex>
#include <optional>
#include <utility>

#include "controller/image_processing.h"
#include "controller/micro.h"
#include "imagefile/frame_lease.h"
#include "imagefile/sub_image.h"
#include "settings/acquisition_modes.h"

namespace tarvo {
namespace {

constexpr std::int32_t kBackgroundAcquisition = 1;

// The data types whose values stay the counts after the dud-column repair.
bool KeepsCounts(std::int32_t dataType) {
  return dataType == 0 || dataType == processing_type::kCounts ||
         dataType == processing_type::kUnprocessed;
}

// Modes whose newest image is taken from its ring slot.
bool TakesNewestRingSlot(std::int32_t acqMode) {
  return acqMode == acq_mode::kNone || acq_mode::IsRing(acqMode);
}

}  // namespace

// Values of one processed image: the fast-kinetics frames of an image count
// as one.
std::int32_t Micro::ProcessedPixels() const {
  const AcquisitionSetup& a = acquisition;
  std::int64_t pixels = std::max(a.PixelsPerImage, 0);
  if (a.AcqMode == acq_mode::kFastKinetics && a.VirtualChip == 0) {
    pixels *= std::max(a.FKNumberSeries, 0);
  }
  return static_cast<std::int32_t>(
      std::min<std::int64_t>(pixels, std::numeric_limits<std::int32_t>::max()));
}

// The words of image `frame` (from 0), or of the newest ring slot, without
// the photon-counting row that leads it; nothing when the buffer does not
// hold it whole.
std::vector<std::uint32_t> Micro::AcquiredWords(std::int32_t frame) const {
  std::lock_guard lock(records_.ImageBufferLock);
  const std::vector<std::uint32_t>& buffer =
      buffers.DeviceBackgroundEnabled != 0 ? DeviceBackgroundBuffer : buffers.Acquisition;
  const auto images = static_cast<std::uint64_t>(std::max(buffers.BufferImageCount, 0));
  std::uint64_t slot = static_cast<std::uint64_t>(std::max(frame, 0));
  if (TakesNewestRingSlot(acquisition.AcqMode)) {
    const std::uint32_t total = records_.TotalImagesAcquired;
    if (total == 0 || images == 0) return {};
    slot = (total - 1) % images;
  } else if (slot >= images) {
    return {};
  }
  const auto stride = static_cast<std::uint64_t>(std::max(buffers.BufferImageSize, 0));
  const std::uint64_t start = slot * stride + LeadingWords();
  const auto count = static_cast<std::uint64_t>(ProcessedPixels());
  if (start > buffer.size() || buffer.size() - start < count) return {};
  const auto first = buffer.begin() + static_cast<std::ptrdiff_t>(start);
  return {first, first + static_cast<std::ptrdiff_t>(count)};
}

// Frame `target` (from 1) of the image data set from acquired words.
void Micro::ConvertIntoDataSet(std::span<const std::uint32_t> words, std::int32_t target,
                               float scale) {
  FrameWriteLease lease(*dataSets.Image, target);
  OrientFrame(words, PixelsPerRow(acquisition.Area), acquisition.FlipFlags, scale, lease.pixels());
}

void Micro::CopyImageToDataSet(std::int32_t frame, bool scale) {
  if (!dataSets.Image) return;
  const std::vector<std::uint32_t> words = AcquiredWords(frame);
  if (words.empty()) return;
  float factor = 1.0f;
  if (scale && processing.AccumulationsDone > 0) {
    factor = static_cast<float>(acquisition.NumberAccumulations) /
             static_cast<float>(processing.AccumulationsDone);
  }
  ConvertIntoDataSet(words, acquisition.AccumulateSingleFrame != 0 ? 1 : frame + 1, factor);
}

void Micro::ProcessImageData(std::int32_t frame, bool partial) {
  if (!dataSets.Image) return;
  FrameWriteLease lease(*dataSets.Image, acquisition.AccumulateSingleFrame != 0 ? 1 : frame + 1);
  std::span<float> values = lease.pixels();
  values = values.first(std::min(values.size(), static_cast<std::size_t>(ProcessedPixels())));
  RepairDudColumns(values, acquisition.Area, acquisition.DudColumns);
  if (acquisition.BinnedProcessing != 0) {
    const std::int64_t bins = std::int64_t{acquisition.Area.HBin} * acquisition.Area.VBin;
    if (bins > 1) values = values.first(values.size() / static_cast<std::size_t>(bins));
  }
  if (KeepsCounts(acquisition.DataType)) return;
  if (dataSets.Raw) {
    FrameWriteLease raw(*dataSets.Raw, frame + 1);
    const std::size_t count = std::min(values.size(), raw.pixels().size());
    std::copy_n(values.begin(), count, raw.pixels().begin());
  }
  float backgroundScale = 1.0f;
  if (partial && acquisition.NumberAccumulations > 0) {
    backgroundScale = static_cast<float>(processing.AccumulationsDone) /
                      static_cast<float>(acquisition.NumberAccumulations);
  }
  ApplyCorrections(values, backgroundScale);
}

// Background, reference mean and data type over `values`.
void Micro::ApplyCorrections(std::span<float> values, float backgroundScale) {
  if (dataSets.Background) {
    FrameReadLease background(*dataSets.Background, 1);
    SubtractBackground(values, background.pixels(), backgroundScale);
  }
  ProcessingFrames frames;
  std::optional<FrameReadLease> reference;
  if (dataSets.Reference) {
    reference.emplace(*dataSets.Reference, 1);
    frames.reference = reference->pixels();
    dataSets.ReferenceMean =
        MeanOf(frames.reference.first(std::min(frames.reference.size(), values.size())));
  }
  std::optional<FrameReadLease> calibration;
  if (dataSets.Calibration && dataSets.CalibrationPixels > 0) {
    calibration.emplace(*dataSets.Calibration, 1);
    const std::span<const float> pixels = calibration->pixels();
    frames.calibration =
        pixels.first(std::min(pixels.size(), static_cast<std::size_t>(dataSets.CalibrationPixels)));
  }
  frames.calibrationScale = dataSets.CalibrationScale;
  frames.referenceMean = dataSets.ReferenceMean;
  frames.exposureTime = acquisition.ExposureTime;
  ConvertByDataType(acquisition.DataType, values, frames);
}

void Micro::ConvertFrameInPlace(std::span<std::uint32_t> buffer) {
  const std::size_t count =
      std::min(buffer.size(), static_cast<std::size_t>(std::max(acquisition.PixelsPerImage, 0)));
  std::vector<float> values(count);
  OrientFrame(buffer.first(count), PixelsPerRow(acquisition.Area), acquisition.FlipFlags, 1.0f,
              values);
  RepairDudColumns(values, acquisition.Area, acquisition.DudColumns);
  if (acquisition.DataType != 0 && acquisition.DataType != processing_type::kCounts) {
    ApplyCorrections(values, 1.0f);
  }
  std::transform(values.begin(), values.end(), buffer.begin(),
                 [](float value) { return std::bit_cast<std::uint32_t>(value); });
}

// --- The chain ------------------------------------------------------------------

void Micro::ProcessNewImages(std::uint32_t imagesDone, std::uint32_t accumulationsDone) {
  if (!acquisition.Acquiring) return;
  processing.ImagesDone = imagesDone;
  processing.AccumulationsDone = accumulationsDone;
  if (acq_mode::IsRing(acquisition.AcqMode) || spool.SpoolActive != 0) {
    if (imagesDone > processing.ImagesProcessed) {
      ProcessOneImage(0, false);
      processing.ImagesProcessed = imagesDone;
    }
    return;
  }
  const auto images = static_cast<std::uint32_t>(std::max(acquisition.NumberImages, 1));
  while (processing.ImagesProcessed < std::min(imagesDone, images)) {
    ProcessOneImage(static_cast<std::int32_t>(processing.ImagesProcessed), false);
    ++processing.ImagesProcessed;
  }
  if (processing.ImagesProcessed >= images) {
    FinishProcessing();
    return;
  }
  const bool inProgress =
      accumulationsDone > 0 &&
      accumulationsDone < static_cast<std::uint32_t>(std::max(acquisition.NumberAccumulations, 0));
  if (inProgress) ProcessOneImage(static_cast<std::int32_t>(processing.ImagesProcessed), true);
}

// A partial image is scaled up to the whole accumulation when converted, and
// then processed as a whole one.
void Micro::ProcessOneImage(std::int32_t frame, bool partial) {
  if (acquisition.Operation == operation::kHostAccumulation && acquisition.HostAccumulation != 0) {
    if (!partial) AccumulateOnHost(frame);
    return;
  }
  CopyImageToDataSet(frame, partial);
  ProcessImageData(frame, false);
}

void Micro::AccumulateOnHost(std::int32_t frame) {
  if (!dataSets.Image) return;
  std::vector<std::uint32_t> words = AcquiredWords(frame);
  if (words.empty()) return;
  std::vector<std::int32_t> image(words.size());
  std::transform(words.begin(), words.end(), image.begin(),
                 [](std::uint32_t word) { return std::bit_cast<std::int32_t>(word); });
  if (frame > 0 && dataSets.AccumulationFrame.size() == image.size()) {
    RejectSpikes(dataSets.AccumulationFrame, image);
  }
  dataSets.AccumulationFrame = image;
  std::transform(image.begin(), image.end(), words.begin(),
                 [](std::int32_t value) { return std::bit_cast<std::uint32_t>(value); });
  ConvertIntoDataSet(words, 1, 1.0f);
  ProcessImageData(0, false);

  FrameWriteLease lease(*dataSets.Image, 1);
  std::vector<float>& sum = dataSets.AccumulationSum;
  if (sum.size() != lease.pixels().size()) sum.assign(lease.pixels().size(), 0.0f);
  for (std::size_t i = 0; i < sum.size(); ++i) {
    sum[i] += lease.pixels()[i];
    lease.pixels()[i] = sum[i];
  }
}

void Micro::SetBackgroundDataSet(std::unique_ptr<TTarvoImage> set) {
  dataSets.Background = std::move(set);
}

void Micro::SetReferenceDataSet(std::unique_ptr<TTarvoImage> set) {
  dataSets.Reference = std::move(set);
}

void Micro::SetCalibrationDataSet(std::unique_ptr<TTarvoImage> set, std::int32_t pixels) {
  dataSets.Calibration = std::move(set);
  dataSets.CalibrationPixels = pixels;
}

void Micro::SetRawDataSet(std::unique_ptr<TTarvoImage> set) { dataSets.Raw = std::move(set); }

void Micro::SetCalibrationScale(float scale) {
  dataSets.CalibrationScale = scale < 0.0f ? 1.0f : scale;
}

bool Micro::CheckAcquisitionComplete() {
  const bool complete = IsAcquisitionComplete();
  device_->Reserved34();
  return complete;
}

void Micro::FinishProcessing() {
  {
    const std::lock_guard<std::mutex> lock(transferLock_);  // see RestartTransfer
    transferArmed_ = false;
  }
  device_->StopAcquisition();
  acquisition.Acquiring = false;
  if (acquisition.HostAccumulation != 0) {
    if (acquisition.AcquisitionType == kBackgroundAcquisition && dataSets.Image) {
      FrameWriteLease lease(*dataSets.Image, 1);
      for (float& value : lease.pixels()) value /= 2.0f;
    }
    dataSets.AccumulationFrame = {};
    dataSets.AccumulationSum = {};
  }
  // SetMessageWindow keeps no client window, so the finish is posted nowhere.
  // One finished acquisition is taken off the count, which never goes below
  // 0 though the device threads may set it meanwhile.
  std::int32_t complete = records_.AcquisitionComplete.load();
  while (complete > 0 &&
         !records_.AcquisitionComplete.compare_exchange_weak(complete, complete - 1)) {
  }
}

}  // namespace tarvo
