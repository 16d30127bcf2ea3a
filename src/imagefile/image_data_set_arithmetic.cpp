// Element-wise arithmetic of TTarvoImage. Every operation takes its frames
// through leases, so each frame is given back also when an operation stops.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>

#include "imagefile/frame_lease.h"
#include "imagefile/image_data_set.h"

namespace tarvo {

namespace {

using FrameWork = std::function<bool(std::span<float>)>;
using PairWork = std::function<void(float&, float)>;

// Runs `work` on frame n, or on every frame when n is 0; false when n is out
// of range, a frame cannot be taken or the work refuses.
bool ForFrames(TTarvoImage& image, std::int32_t n, const FrameWork& work) {
  // Frames are numbered from 1. With n 0 on an image of no frames the loop below runs from 1 to 0,
  // so nothing is done and the answer is true.
  if (n < 0 || n > image.GetNumberImages()) return false;
  const std::int32_t first = n == 0 ? 1 : n;
  const std::int32_t last = n == 0 ? image.GetNumberImages() : n;
  for (std::int32_t f = first; f <= last; ++f) {
    FrameWriteLease frame(image, f);
    // The first failure ends the loop. Frames already worked on keep their new values, so false
    // can mean a partly changed image.
    if (frame.pixels().empty() || !work(frame.pixels())) return false;
  }
  return true;
}

bool ForEachPixel(TTarvoImage& image, std::int32_t n, const std::function<float(float)>& fn) {
  return ForFrames(image, n, [&](std::span<float> pixels) {
    std::ranges::transform(pixels, pixels.begin(), fn);
    return true;
  });
}

// Frame i of `target` op= frame j of `source`.
bool CombineFrames(TTarvoImage& target, std::int32_t i, const TTarvoImage& source, std::int32_t j,
                   const PairWork& op) {
  FrameWriteLease to(target, i);
  FrameReadLease from(source, j);
  if (to.pixels().empty() || from.pixels().size() != to.pixels().size()) return false;
  for (std::size_t k = 0; k < to.pixels().size(); ++k) op(to.pixels()[k], from.pixels()[k]);
  return true;
}

// Combines frame 1 with frame 1, frame 2 with frame 2 and so on. Without `strict` only the total
// length and the number of frames must agree, so images of different shape can be paired value by
// value in storage order. Such a mismatch is found before any pixel changes; a frame that fails
// later leaves the earlier ones combined.
bool CombineImages(TTarvoImage& target, const TTarvoImage& source, bool strict,
                   const PairWork& op) {
  const bool fits = strict ? target.SameLayout(source)
                           : target.GetTotalLength() == source.GetTotalLength() &&
                                 target.GetNumberImages() == source.GetNumberImages();
  if (!fits) return false;
  for (std::int32_t f = 1; f <= target.GetNumberImages(); ++f) {
    if (!CombineFrames(target, f, source, f, op)) return false;
  }
  return true;
}

// Both numbers must name one real frame: 0 does not stand for every frame here, as it does in
// ForFrames. They are tested before any lease is taken.
bool CombineOneFrame(TTarvoImage& target, std::int32_t i, const TTarvoImage& source, std::int32_t j,
                     bool strict, const PairWork& op) {
  const bool fits = strict ? target.SameFrameLayout(source)
                           : target.GetPixelsPerFrame() == source.GetPixelsPerFrame();
  if (!fits || i < 1 || i > target.GetNumberImages() || j < 1 || j > source.GetNumberImages()) {
    return false;
  }
  return CombineFrames(target, i, source, j, op);
}

// The pixels of sub-image s (0: the whole frame), or of its binned row r when
// r >= 1, inside `frame`.
std::span<float> PartOf(const TTarvoImage& image, std::span<float> frame, std::int32_t s,
                        std::int32_t r) {
  if (s == 0) return frame;
  const SubImage& area = image.GetSubImage(s);
  const auto count = static_cast<std::size_t>(WholeBinPixelCount(area));
  const std::size_t offset = image.GetSubImageOffset(s);
  // A sub-image that would reach past the frame yields an empty span, so nothing is written
  // outside the leased pixels.
  if (offset + count > frame.size()) return {};
  std::span<float> part = frame.subspan(offset, count);
  if (r < 1) return part;
  const auto width = static_cast<std::size_t>(PixelsPerRow(area));
  // Rows count from 1: with a width of 100, row 3 is the values 200 to 299 of the sub-image.
  return part.subspan(static_cast<std::size_t>(r - 1) * width, width);
}

bool ApplyFunction(TTarvoImage& image, std::int32_t r, std::int32_t s, std::int32_t n,
                   float (*fn)(float)) {
  if (s < 0 || s > image.GetNumberSubImages()) return false;
  // s is tested first, so GetSubImage is not asked for sub-image 0 here. An r below 1 skips this
  // test and selects the whole part.
  if (r >= 1 && (s < 1 || r > BinnedRows(image.GetSubImage(s)))) return false;
  return ForFrames(image, n, [&](std::span<float> frame) {
    std::span<float> part = PartOf(image, frame, s, r);
    std::ranges::transform(part, part.begin(), fn);
    return true;
  });
}

// NaN fails both comparisons, and 0, negative values, FLT_MAX and the infinities each fail one.
// LnOf, Log10Of and SqrtOf turn all of these into 0, so they yield no NaN or infinity.
bool IsLogArgument(float v) { return v > 0.0f && v < FLT_MAX; }
float LnOf(float v) { return IsLogArgument(v) ? std::log(v) : 0.0f; }
float Log10Of(float v) { return IsLogArgument(v) ? std::log10(v) : 0.0f; }
float SqrtOf(float v) { return IsLogArgument(v) ? std::sqrt(v) : 0.0f; }
float ExpOf(float v) { return std::exp(v); }
// The fraction of the exponent is dropped towards 0 before the power is taken: 2.7 gives 100 and
// -1.5 gives 0.1.
float Pow10Of(float v) { return std::pow(10.0f, std::trunc(v)); }

}  // namespace

bool TTarvoImage::AddConstant(float c, std::int32_t n) {
  return ForEachPixel(*this, n, [c](float v) { return v + c; });
}

bool TTarvoImage::SubtractConstant(float c, std::int32_t n) {
  return ForEachPixel(*this, n, [c](float v) { return v - c; });
}

bool TTarvoImage::MultiplyConstant(float c, std::int32_t n) {
  return ForEachPixel(*this, n, [c](float v) { return v * c; });
}

bool TTarvoImage::DivideConstant(float c, std::int32_t n) {
  return ForEachPixel(*this, n, [c](float v) { return v / c; });
}

// A pixel equal to 0 ends the work with false. Pixels before it are already replaced: with c 6,
// the values 2, 3, 0, 1 become 3, 2, 0, 1.
bool TTarvoImage::DivideInto(float c, std::int32_t n) {
  return ForFrames(*this, n, [c](std::span<float> pixels) {
    for (float& v : pixels) {
      if (v == 0.0f) return false;
      v = c / v;
    }
    return true;
  });
}

bool TTarvoImage::AddImage(TTarvoImage& other, bool strict) {
  return CombineImages(*this, other, strict, [](float& a, float b) { a += b; });
}

bool TTarvoImage::SubtractImage(TTarvoImage& other, bool strict) {
  return CombineImages(*this, other, strict, [](float& a, float b) { a -= b; });
}

bool TTarvoImage::MultiplyImage(TTarvoImage& other, bool strict) {
  return CombineImages(*this, other, strict, [](float& a, float b) { a *= b; });
}

bool TTarvoImage::DivideImage(TTarvoImage& other, bool strict) {
  return CombineImages(*this, other, strict, [](float& a, float b) { a /= b; });
}

bool TTarvoImage::AddFrame(std::int32_t i, TTarvoImage& other, std::int32_t j, bool strict) {
  return CombineOneFrame(*this, i, other, j, strict, [](float& a, float b) { a += b; });
}

bool TTarvoImage::SubtractFrame(std::int32_t i, TTarvoImage& other, std::int32_t j, bool strict) {
  return CombineOneFrame(*this, i, other, j, strict, [](float& a, float b) { a -= b; });
}

bool TTarvoImage::MultiplyFrame(std::int32_t i, TTarvoImage& other, std::int32_t j, bool strict) {
  return CombineOneFrame(*this, i, other, j, strict, [](float& a, float b) { a *= b; });
}

bool TTarvoImage::DivideFrame(std::int32_t i, TTarvoImage& other, std::int32_t j, bool strict) {
  return CombineOneFrame(*this, i, other, j, strict, [](float& a, float b) { a /= b; });
}

// From the last frame down, so that every sum uses frames not yet changed.
bool TTarvoImage::RunningSum(float x, bool noDivide) {
  // Rounds to a whole number of frames: 2.4 gives 2 and 2.5 gives 3.
  const float rounded = std::trunc(x + 0.5f);
  // The first test is a negation so that NaN is refused too. Both bounds are tested on the float,
  // so the cast below sees only values that fit.
  if (!(rounded >= 1.0f) || rounded >= static_cast<float>(numberImages_)) return false;
  const auto k = static_cast<std::int32_t>(rounded);
  // With k 3 and five frames, frame 5 becomes 5 + 4 + 3, frame 4 becomes 4 + 3 + 2 and frame 3
  // becomes 3 + 2 + 1. Frames 1 and 2 have too few frames below them and stay as they are.
  for (std::int32_t f = numberImages_; f >= k; --f) {
    for (std::int32_t m = f - 1; m >= f - k + 1; --m) {
      if (!CombineFrames(*this, f, *this, m, [](float& a, float b) { a += b; })) return false;
    }
    // Frame f can be divided at once, since the passes still to come read only lower frames.
    if (!noDivide && !DivideConstant(x, f)) return false;
  }
  return true;
}

bool TTarvoImage::Ln(std::int32_t s, std::int32_t n) { return ApplyFunction(*this, 0, s, n, LnOf); }
bool TTarvoImage::Log10(std::int32_t s, std::int32_t n) {
  return ApplyFunction(*this, 0, s, n, Log10Of);
}
bool TTarvoImage::Sqrt(std::int32_t s, std::int32_t n) {
  return ApplyFunction(*this, 0, s, n, SqrtOf);
}
bool TTarvoImage::Exp(std::int32_t s, std::int32_t n) {
  return ApplyFunction(*this, 0, s, n, ExpOf);
}
bool TTarvoImage::Pow10(std::int32_t s, std::int32_t n) {
  return ApplyFunction(*this, 0, s, n, Pow10Of);
}

// The row versions act on one row of one frame. Their tests keep out 0, which ApplyFunction would
// take as the whole sub-image for r, the whole frame for s or every frame for n.
bool TTarvoImage::LnRow(std::int32_t r, std::int32_t s, std::int32_t n) {
  return r >= 1 && s >= 1 && n >= 1 && ApplyFunction(*this, r, s, n, LnOf);
}
bool TTarvoImage::Log10Row(std::int32_t r, std::int32_t s, std::int32_t n) {
  return r >= 1 && s >= 1 && n >= 1 && ApplyFunction(*this, r, s, n, Log10Of);
}
bool TTarvoImage::SqrtRow(std::int32_t r, std::int32_t s, std::int32_t n) {
  return r >= 1 && s >= 1 && n >= 1 && ApplyFunction(*this, r, s, n, SqrtOf);
}
bool TTarvoImage::ExpRow(std::int32_t r, std::int32_t s, std::int32_t n) {
  return r >= 1 && s >= 1 && n >= 1 && ApplyFunction(*this, r, s, n, ExpOf);
}
bool TTarvoImage::Pow10Row(std::int32_t r, std::int32_t s, std::int32_t n) {
  return r >= 1 && s >= 1 && n >= 1 && ApplyFunction(*this, r, s, n, Pow10Of);
}

void TTarvoImage::Clear() {
  ForEachPixel(*this, 0, [](float) { return 0.0f; });
}

// n 0 is refused here, because ForEachPixel would clear every frame.
bool TTarvoImage::ClearFrame(std::int32_t n) {
  return n >= 1 && ForEachPixel(*this, n, [](float) { return 0.0f; });
}

}  // namespace tarvo
