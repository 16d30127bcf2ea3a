/*
 * Cuts one frame's first sub-image out of the acquired integers and passes it to the bitmap
 * writer. Callers start with BitmapFrames::Of, which copies the geometry but keeps just a view of
 * the integers, so those must outlive it. FrameArea does the range checks, and its empty span is
 * the signal that the query, encode and stream functions turn into "no bitmap".
 */
#include "imagefile/bmp_export.h"

#include <algorithm>

#include <fmt/printf.h>

#include "platform/path.h"

namespace tarvo {

BitmapFrames BitmapFrames::Of(const TTarvoImage& dataSet, std::span<const std::int32_t> acquired) {
  BitmapFrames frames;
  if (dataSet.GetNumberSubImages() > 0) frames.area = dataSet.GetSubImage(1);
  frames.pixelsPerFrame = dataSet.GetPixelsPerFrame();
  frames.frames = dataSet.GetNumberImages();
  frames.acquired = acquired;
  return frames;
}

BitmapSize BitmapFrames::Size() const { return {PixelsPerRow(area), BinnedRows(area)}; }

std::span<const std::int32_t> BitmapFrames::FrameArea(std::int32_t k) const {
  if (k < 0 || k >= frames) return {};
  // With 1000 pixels per frame and an area of 600, frame 2 covers values 2000 to 2599 and needs at
  // least 2600 integers. A 32-bit product could wrap and pass the check below.
  const std::uint64_t start = std::uint64_t{pixelsPerFrame} * static_cast<std::uint64_t>(k);
  const auto count = static_cast<std::uint64_t>(WholeBinPixelCount(area));
  if (count > pixelsPerFrame || start + count > acquired.size()) return {};
  return acquired.subspan(static_cast<std::size_t>(start), static_cast<std::size_t>(count));
}

BitmapLimits ResolveLimits(BitmapLimits limits, const BitmapFrames& frames) {
  // A pair with a single 0, such as 0 and 500, counts as given.
  if (limits.Lower != 0 || limits.Upper != 0) return limits;
  // Fewer integers than one frame are scanned as far as they go; with none the limits stay 0 and
  // 0.
  const std::size_t count = std::min<std::size_t>(frames.pixelsPerFrame, frames.acquired.size());
  if (count == 0) return limits;
  const auto [smallest, largest] = std::minmax_element(
      frames.acquired.begin(), frames.acquired.begin() + static_cast<std::ptrdiff_t>(count));
  return {*smallest, *largest};
}

std::string BitmapFrameFileName(std::string_view path, std::int32_t k, std::int32_t frames) {
  if (frames <= 1) return std::string(path);
  const platform::PathParts parts = platform::SplitPath(path);
  // Three digits are a minimum: frame 1000 of run.bmp becomes run1000.bmp.
  return parts.drive + parts.directory + parts.name + fmt::sprintf("%03d", k) + parts.extension;
}

std::optional<std::vector<std::uint8_t>> EncodeFrameBitmap(const BitmapFrames& frames,
                                                           std::int32_t k, const BitmapScale& scale,
                                                           const Palette& palette) {
  const std::span<const std::int32_t> values = frames.FrameArea(k);
  if (values.empty()) return std::nullopt;
  return EncodeBitmap(frames.Size(), values, scale, palette);
}

bool HasFrameBitmap(const BitmapFrames& frames, std::int32_t k) {
  // A frame out of range has an area of 0 values, which BitmapImageBytes refuses.
  return BitmapImageBytes(frames.Size(), frames.FrameArea(k).size()).has_value();
}

bool StreamFrameBitmap(const BitmapFrames& frames, std::int32_t k, const BitmapScale& scale,
                       const Palette& palette, const BitmapSink& sink) {
  const std::span<const std::int32_t> values = frames.FrameArea(k);
  if (values.empty()) return false;
  return StreamBitmap(frames.Size(), values, scale, palette, sink);
}

}  // namespace tarvo
