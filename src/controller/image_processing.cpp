#include "controller/image_processing.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <numeric>
#include <optional>

namespace tarvo {

namespace {

constexpr float kLargest = FLT_MAX;  // values from here on are no number

std::size_t Index(std::int64_t row, std::int64_t width, std::int64_t column) {
  return static_cast<std::size_t>(row * width + column);
}

// Where pixel (row r, column c) of a frame of `rows` x `width` goes.
std::size_t OrientedIndex(const FlipFlags& flags, std::int64_t r, std::int64_t c, std::int64_t rows,
                          std::int64_t width) {
  const bool transpose = flags[2] != 0 && flags[3] == 0;
  const bool antiTranspose = flags[3] != 0 && flags[2] == 0;
  if (transpose) return Index(c, rows, r);
  if (antiTranspose) return Index(width - 1 - c, rows, rows - 1 - r);
  const std::int64_t row = flags[1] != 0 ? rows - 1 - r : r;
  const std::int64_t column = flags[0] != 0 ? width - 1 - c : c;
  return Index(row, width, column);
}

// The nearest binned column from `u` in steps of `direction` that holds no
// dud column, or nothing when there is none inside the row.
std::optional<std::int32_t> NearestGoodColumn(const ReadoutArea& area, std::int32_t width,
                                              std::span<const std::int32_t> dudColumns,
                                              std::int32_t u, std::int32_t direction) {
  for (std::int32_t k = u + direction; k >= 0 && k < width; k += direction) {
    if (!IsColumnInList(dudColumns, area.Left + k * area.HBin, area.HBin)) return k;
  }
  return std::nullopt;
}

// The logarithmic types of q = v / r: 0 outside 0 < q < kLargest.
float FromRatio(std::int32_t type, float v, float r) {
  if (r == 0.0f) return 0.0f;
  const float q = v / r;
  if (!(q > 0.0f && q < kLargest)) return 0.0f;
  switch (type) {
    case processing_type::kAbsorbanceUnits:
      return std::log10(1.0f / q);
    case processing_type::kAbsorptionCoefficient:
      return std::log(1.0f / q);
    default:  // kAttenuation
      return 10.0f * std::log10(q);
  }
}

// A value of a reference-based type; nothing for another type.
std::optional<float> WithReference(std::int32_t type, float v, float r, float c,
                                   const ProcessingFrames& frames) {
  using namespace processing_type;
  switch (type) {
    case kAbsorptance:
      return r == 0.0f ? 0.0f : (1.0f - v / r) * 100.0f;
    case kReflectance:
    case kTransmittance:
      return r == 0.0f ? 0.0f : v * 100.0f / r;
    case kAbsorbanceUnits:
    case kAbsorptionCoefficient:
    case kAttenuation:
      return FromRatio(type, v, r);
    case kTimesReference:
    case kTimesReferenceToo:
      return v * r;
    case kFlatfielded:
      return r == 0.0f ? 0.0f : frames.referenceMean * v / r;
    default:
      break;
  }
  if (type >= kFirstCalibrated && type <= kLastCalibrated) {
    const float divisor = r * frames.calibrationScale;
    return divisor == 0.0f ? 0.0f : v * c / divisor;
  }
  return std::nullopt;
}

bool IsCalibrated(std::int32_t type) {
  return type >= processing_type::kFirstCalibrated && type <= processing_type::kLastCalibrated;
}

}  // namespace

bool IsColumnInList(std::span<const std::int32_t> list, std::int32_t start, std::int32_t width) {
  const std::int64_t end = std::int64_t{start} + width;
  return std::any_of(list.begin(), list.end(),
                     [&](std::int32_t column) { return column >= start && column < end; });
}

void OrientFrame(std::span<const std::uint32_t> words, std::int32_t width, const FlipFlags& flags,
                 float scale, std::span<float> out) {
  const std::size_t count = std::min(words.size(), out.size());
  const auto toFloat = [scale](std::uint32_t word) {
    return static_cast<float>(std::bit_cast<std::int32_t>(word)) * scale;
  };
  const std::int64_t rows = width > 0 ? static_cast<std::int64_t>(count) / width : 0;
  const std::size_t oriented = static_cast<std::size_t>(rows * std::max(width, 0));
  for (std::int64_t r = 0; r < rows; ++r) {
    for (std::int64_t c = 0; c < width; ++c) {
      out[OrientedIndex(flags, r, c, rows, width)] = toFloat(words[Index(r, width, c)]);
    }
  }
  for (std::size_t i = oriented; i < count; ++i) out[i] = toFloat(words[i]);
}

void RepairDudColumns(std::span<float> frame, const ReadoutArea& area,
                      std::span<const std::int32_t> dudColumns) {
  if (area.HBin < 1 || area.Right < area.Left) return;
  const std::int32_t width = (area.Right - area.Left + 1) / area.HBin;
  if (width < 1) return;
  const std::size_t rows = frame.size() / static_cast<std::size_t>(width);
  for (std::int32_t u = 0; u < width; ++u) {
    if (!IsColumnInList(dudColumns, area.Left + u * area.HBin, area.HBin)) continue;
    const std::optional<std::int32_t> left = NearestGoodColumn(area, width, dudColumns, u, -1);
    const std::optional<std::int32_t> right = NearestGoodColumn(area, width, dudColumns, u, +1);
    if (!left && !right) continue;
    for (std::size_t row = 0; row < rows; ++row) {
      std::span<float> pixels =
          frame.subspan(row * static_cast<std::size_t>(width), static_cast<std::size_t>(width));
      if (!left) {
        pixels[u] = pixels[*right];
      } else if (!right) {
        pixels[u] = pixels[*left];
      } else {
        pixels[u] = (pixels[*left] + pixels[*right]) / 2.0f;
      }
    }
  }
}

void SubtractBackground(std::span<float> values, std::span<const float> background, float scale) {
  const std::size_t count = std::min(values.size(), background.size());
  for (std::size_t i = 0; i < count; ++i) values[i] -= background[i] * scale;
}

float MeanOf(std::span<const float> values) {
  if (values.empty()) return 0.0f;
  const double sum = std::accumulate(values.begin(), values.end(), 0.0);
  return static_cast<float>(sum / static_cast<double>(values.size()));
}

void ConvertByDataType(std::int32_t dataType, std::span<float> values,
                       const ProcessingFrames& frames) {
  using namespace processing_type;
  if (dataType == kLog10) {
    for (float& v : values) v = v > 0.0f && v < kLargest ? std::log10(v) : 0.0f;
    return;
  }
  if (dataType == kCountsPerSecond || dataType == kCorrectedCountsPerSecond) {
    const float t = frames.exposureTime;
    for (float& v : values) v = t <= 0.0f || v >= kLargest ? 0.0f : v / t;
    return;
  }
  if (frames.reference.empty()) return;
  if (IsCalibrated(dataType) && frames.calibration.empty()) return;
  const std::size_t count = std::min(values.size(), frames.reference.size());
  for (std::size_t i = 0; i < count; ++i) {
    const float c =
        frames.calibration.empty() ? 0.0f : frames.calibration[i % frames.calibration.size()];
    const std::optional<float> converted =
        WithReference(dataType, values[i], frames.reference[i], c, frames);
    if (!converted) return;  // a type that the reference does not change
    values[i] = *converted;
  }
}

}  // namespace tarvo
