#include "imagefile/gundle_image.h"

#include <ctime>

namespace tarvo {

namespace {

// Values of Header.ReadPattern.
constexpr std::uint8_t kFullVerticalBinning = 0;
constexpr std::uint8_t kMultiTrack = 1;
constexpr std::uint8_t kRandomTrack = 2;
constexpr std::uint8_t kSingleTrack = 3;
constexpr std::uint8_t kImage = 4;

constexpr std::uint8_t kKineticSeriesMode = 3;
constexpr std::int32_t kGatedOperation = 5;
constexpr std::uint8_t kInternalTrigger = 0;
constexpr std::uint8_t kExternalStartTrigger = 6;  // the frames still follow the kinetic cycle
constexpr float kShortestCycle = 1e-8f;

// The read pattern of a data set as its sub-images show it: tracks for
// several, an image for none; for one, an image, tracks or a random track when
// it has several binned rows, else full vertical binning, a single track or a
// random track.
std::uint8_t DeriveReadPattern(const TTarvoImage& image, std::int32_t detectorWidth,
                               std::int32_t detectorHeight) {
  if (image.GetNumberSubImages() >= 2) return kMultiTrack;
  if (image.GetNumberSubImages() == 0) return kImage;
  const SubImage& area = image.GetSubImage(1);
  if (BinnedRows(area) >= 2) {
    if (area.Left == 1) return area.Bottom == 1 ? kImage : kMultiTrack;
    return kRandomTrack;
  }
  if (area.Right == detectorWidth && area.Left == 1) {
    return area.Top == detectorHeight && area.Bottom == 1 ? kFullVerticalBinning : kSingleTrack;
  }
  return kRandomTrack;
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
  Header.Mode = GetNumberImages() >= 2 ? kKineticSeriesMode : 0;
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
  if (Header.Operation == kGatedOperation && Header.GateStep != 0.0f) {
    return t * Header.GateStep + Header.GateDelay;
  }
  if (Header.TriggerSource != kInternalTrigger && Header.TriggerSource != kExternalStartTrigger) {
    return -1.0f;
  }
  return Header.KineticCycleTime >= kShortestCycle ? t * Header.KineticCycleTime : -1.0f;
}

}  // namespace tarvo
