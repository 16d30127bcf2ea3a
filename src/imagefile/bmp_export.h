// The bitmaps of a saved acquisition: one 8-bit palette bitmap (bmp_file.h)
// per frame, of the acquisition's first sub-image.
//
// Frame k (from 0) of the acquired integers starts at k x the pixels per
// frame; the first sub-image starts each frame, its binned rows bottom first,
// so row r of the bitmap starts r x its width after the frame. Only whole bins
// are pixels. Limits of 0 and 0 mean the smallest and largest value of frame 1
// (all its sub-images).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "imagefile/bmp_file.h"
#include "imagefile/image_data_set.h"
#include "imagefile/palette_file.h"

namespace tarvo {

// What the bitmaps are made of: the data set's geometry and the integers it
// was filled from, frame after frame.
struct BitmapFrames {
  SubImage area;  // the first sub-image
  std::uint32_t pixelsPerFrame = 0;
  std::int32_t frames = 0;
  std::span<const std::int32_t> acquired;

  // Of a data set filled from `acquired`.
  static BitmapFrames Of(const TTarvoImage& dataSet, std::span<const std::int32_t> acquired);
  BitmapSize Size() const;
  // The bitmap's values of frame k (from 0); empty when the integers do not
  // hold that frame's area.
  std::span<const std::int32_t> FrameArea(std::int32_t k) const;
};

// The limits themselves, or with 0 and 0 the extremes of frame 1.
BitmapLimits ResolveLimits(BitmapLimits limits, const BitmapFrames& frames);

// The file of frame k (from 0): `path` itself for a single frame; with
// several, the path with k in three digits ("%03d") appended to the file name
// before its extension (run.bmp gives run000.bmp, run001.bmp, ...). Only a
// dot in the file's own name starts an extension.
std::string BitmapFrameFileName(std::string_view path, std::int32_t k, std::int32_t frames);

// The bitmap file of frame k (from 0); nothing when the integers do not hold
// the frame or it has no pixel to show.
std::optional<std::vector<std::uint8_t>> EncodeFrameBitmap(const BitmapFrames& frames,
                                                           std::int32_t k, const BitmapScale& scale,
                                                           const Palette& palette);
// Whether frame k has a bitmap, and that bitmap handed to `sink` piece after
// piece (StreamBitmap); false, and nothing handed over, where
// EncodeFrameBitmap gives nothing.
bool HasFrameBitmap(const BitmapFrames& frames, std::int32_t k);
bool StreamFrameBitmap(const BitmapFrames& frames, std::int32_t k, const BitmapScale& scale,
                       const Palette& palette, const BitmapSink& sink);

}  // namespace tarvo
