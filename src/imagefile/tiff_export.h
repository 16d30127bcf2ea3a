// TExportTIFF: one frame of a data set as a single-page TIFF file of 8-bit
// grey, 16-bit grey or 8-bit palette samples (layout in tiff_layout.h).
//
// The page covers a region: sub-image 1 of the data set, or one the caller
// gives. A data set read out as an image (ReadPattern 4) gives one sample per
// binned pixel of sub-image 1 inside the region, whole bins only; any other
// gives one sample per detector column and row of the region, a binned row
// repeated over the detector rows it covers. Rows run from the region's top
// row down.
//
// Values are scaled linearly between a minimum and a maximum: the frame's own
// over the region, 0..65535, or the caller's. At or below the minimum a
// sample is the lowest, at or above the maximum the highest; in between the
// integer part of (v - min) x scale / (max - min), the factor worked out once
// per row in single precision. Grey samples span 0..255 or 0..65535; palette
// indices span 28..227, the colour map holding all 256 colours.
#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>
#include <ostream>
#include <string>
#include <vector>

#include "imagefile/gundle_image.h"
#include "imagefile/palette_file.h"
#include "imagefile/tiff_layout.h"

namespace tarvo {

enum class TiffType : std::int32_t { kGrey8 = 0, kGrey16 = 1, kPalette8 = 2 };
enum class TiffScaleMode : std::int32_t { kFrameRange = 0, kFullRange = 1, kGivenRange = 2 };
// Any region mode other than kGivenRegion means sub-image 1.
inline constexpr std::int32_t kTiffGivenRegion = 1;

// The process-wide TIFF settings: the type, scale mode and region mode of the
// last page made, and the page mode (1, one page for the given frame). Each
// field is atomic, so exports of different cameras may make pages at once.
struct TiffExportSettings {
  std::atomic<std::int32_t> type{2};
  std::atomic<std::int32_t> scaleMode{2};
  std::atomic<std::int32_t> regionMode{1};
  std::atomic<std::int32_t> pageMode{1};
};

struct TiffRequest {
  float minimum = 0.0f;  // with TiffScaleMode::kGivenRange
  float maximum = 0.0f;
  std::int32_t frame = 1;  // from 1
  DetectorRect region;     // with kTiffGivenRegion: left, top, right, bottom
  TiffType type = TiffType::kGrey8;
  TiffScaleMode scaleMode = TiffScaleMode::kFrameRange;
  std::int32_t regionMode = 0;
};

// Maps values to samples between a minimum and a maximum.
class TiffSampleScale {
 public:
  TiffSampleScale(TiffType type, float minimum, float maximum);
  // A value at or below the minimum (or not a number) gives the lowest
  // sample, one at or above the maximum the highest, the others
  // low + (value - minimum) x span / (maximum - minimum), rounded down.
  // Inline and without branches: a page calls it once per sample.
  std::uint32_t Sample(float value) const {
    const bool above = value > minimum_;
    const bool top = value >= maximum_;
    // Only a value strictly inside the range is scaled; the others are
    // replaced first, so that the conversion always sees a sample in range.
    const float inside = above & !top ? value : minimum_;
    const float scaled = (inside - minimum_) * factor_;
    const float bounded = scaled < spanValue_ ? scaled : spanValue_;
    const std::uint32_t sample =
        low_ + static_cast<std::uint32_t>(static_cast<std::int32_t>(bounded));
    const std::uint32_t capped = top ? low_ + span_ : sample;
    return above ? capped : low_;
  }

 private:
  float minimum_;
  float maximum_;
  float factor_;
  std::uint32_t low_;
  std::uint32_t span_;
  float spanValue_;
};

class TExportTIFF {
 public:
  // Works out the page of `request` over `image` (not kept beyond the
  // object's life) and records the request's modes in `settings`, the page
  // mode as 1. The palette is used by palette pages only.
  TExportTIFF(const TGundleImage& image, const TiffRequest& request, const Palette& palette,
              TiffExportSettings& settings);

  // Whether the page can be written: it holds samples, its sides fit the
  // directory's 16-bit fields and the file stays below 4 GiB.
  bool CanWrite() const { return layout_.has_value(); }
  // Writes the file; call only when CanWrite().
  void Write(std::ostream& out) const;

  const TiffPageShape& Shape() const { return shape_; }

 private:
  // Which values of the data set form the page.
  struct Source {
    bool binned = false;          // rows of sub-image 1, else detector rows
    std::int32_t firstRow = 0;    // binned: the page's bottom binned row (from 0)
    std::int32_t topRow = 0;      // detector rows: the page's top row
    std::int32_t firstValue = 0;  // index of the page's first sample in a row
  };

  void PlacePage(const DetectorRect& region);
  void FindRange(const TiffRequest& request, const DetectorRect& region);
  // The values of page row p (0 at the top), one per sample; 0 where the
  // data set holds none.
  std::vector<float> PageRow(std::uint32_t p) const;
  // Appends the samples of `values` to `bytes`; `samples` is room to form
  // them in, kept from row to row.
  void AppendRow(const std::vector<float>& values, std::vector<std::uint16_t>& samples,
                 std::string& bytes) const;

  const TGundleImage& image_;
  Palette palette_;
  TiffType type_;
  std::int32_t frame_;
  Source source_;
  TiffPageShape shape_;
  float minimum_ = 0.0f;
  float maximum_ = 0.0f;
  std::string software_ = "Tarvo Technology";
  std::string dateTime_;
  std::optional<TiffPageLayout> layout_;
};

// The DateTime text of a page: the calendar time as local time,
// "YYYY:MM:DD HH:MM:SS".
std::string TiffDateTime(std::time_t when);

}  // namespace tarvo
