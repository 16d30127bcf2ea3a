#include "imagefile/gundle_image.h"

#include <ctime>

#include "settings/acquisition_modes.h"

namespace tarvo {

namespace {

constexpr float kShortestCycle = 1e-8f;

// The read pattern (a read mode) of a data set as its sub-images show it: tracks for
// several, an image for none; for one, an image, tracks or a random track when
// it has several binned rows, else full vertical binning, a single track or a
// random track.
std::uint8_t DeriveReadPattern(const TTarvoImage& image, std::int32_t detectorWidth,
                               std::int32_t detectorHeight) {
  if (image.GetNumberSubImages() >= 2) return read_mode::kMultiTrack;
  if (image.GetNumberSubImages() == 0) return read_mode::kImage;
  const SubImage& area = image.GetSubImage(1);
  if (BinnedRows(area) >= 2) {
    if (area.Left == 1) return area.Bottom == 1 ? read_mode::kImage : read_mode::kMultiTrack;
    return read_mode::kRandomTrack;
  }
  if (area.Right == detectorWidth && area.Left == 1) {
    return area.Top == detectorHeight && area.Bottom == 1 ? read_mode::kFullVerticalBinning
                                                          : read_mode::kSingleTrack;
  }
  return read_mode::kRandomTrack;
}

}  // namespace

TGundleImage::TGundleImage() { InitHeader(); }

TGundleImage::TGundleImage(ImageFormat format, std::span<const SubImage> subImages,
                           std::int32_t numberImages, bool spooled, bool allocate)
    : TCalibImage(format, subImages, numberImages, spooled, allocate) {
  InitHeader();
}

TGundleImage::TGundleImage(const TCalibImage& image) : TCalibImage(image) { InitHeader(); }

TGundleImage::TGundleImage(const TGundleImage& other, PixelsOnly)
    : TCalibImage(static_cast<const TTarvoImage&>(other)) {
  InitHeader();
  Header.ReadPattern = other.Header.ReadPattern;
  Header.Type = other.Header.Type;
  Header.Active = other.Header.Active;
  Header.StructureVersion = other.Header.StructureVersion;
}

void TGundleImage::InitHeader() {
  Header = GundleHeader();
  const ImageFormat format = GetImageFormat();
  Header.DetectorFormatX = format.Right - format.Left + 1;
  Header.DetectorFormatZ = format.Top - format.Bottom + 1;
  Header.NoPoints = Header.DetectorFormatX;
  Header.Mode = GetNumberImages() >= 2 ? acq_mode::kKineticSeries : 0;
  Header.ReadPattern = DeriveReadPattern(*this, Header.DetectorFormatX, Header.DetectorFormatZ);
  Header.AcqTime = static_cast<std::int32_t>(std::time(nullptr));
  headModel_ = "Unknown";
  filename_.clear();
}

void TGundleImage::CopyHeader(const TGundleImage& other) {
  const std::int32_t ownSpareInt1 = Header.SpareInt1;
  Header = other.Header;
  Header.SpareInt1 = ownSpareInt1;
  headModel_ = other.headModel_;
  Quillbay = other.Quillbay;
}

float TGundleImage::GetFrameTime(std::int32_t n) const {
  if (n < 1 || n > GetNumberImages()) return -1.0f;
  const auto t = static_cast<float>(n - 1);
  if (Header.Operation == operation::kGated && Header.GateStep != 0.0f) {
    return t * Header.GateStep + Header.GateDelay;
  }
  // After an external start the frames still follow the kinetic cycle.
  if (Header.TriggerSource != trigger_mode::kInternal &&
      Header.TriggerSource != trigger_mode::kExternalStart) {
    return -1.0f;
  }
  return Header.KineticCycleTime >= kShortestCycle ? t * Header.KineticCycleTime : -1.0f;
}

}  // namespace tarvo
