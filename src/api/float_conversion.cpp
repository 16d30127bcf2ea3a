/*
 * Turns the integer counts of an acquisition into floats of the chosen data type, such as
 * background-corrected counts, rates, logarithms or ratios to a reference. Background and
 * reference acquisitions are not converted: their first frame is stored in the shared
 * ReferenceFrames for later data acquisitions to use. A background has to be stored before the
 * reference if it is to be subtracted from it. Values that a data type cannot convert for want of
 * a matching frame stay plain counts.
 */
#include "api/float_conversion.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace tarvo {
namespace {

// Used as an exclusive bound: a value equal to FLT_MAX is already rejected.
constexpr float kLargest = FLT_MAX;  // 3.4028235e38: values from here on are no number
constexpr float kCountsPerSecondScale = 1000.0f;
constexpr float kFastKineticsScale = 1000.0f;  // once more in fast kinetics

// These types need a stored reference frame; Convert leaves the count alone for them when there is
// none of the right size.
bool IsReferenceType(std::int32_t type) {
  switch (type) {
    case kAbsorptance:
    case kReflectance:
    case kTransmittance:
    case kAbsorbanceUnits:
    case kAbsorptionCoefficient:
    case kAttenuation:
    case kFlatfielded:
      return true;
    default:
      return false;
  }
}

// The logarithmic types of d / reference: 0 outside 0 < r < kLargest.
float FromRatio(std::int32_t type, float d, float reference) {
  float r = reference == 0.0f ? 0.0f : d / reference;
  // Written as a negated range so that a NaN ratio, which fails both comparisons, also gives 0 and
  // never reaches the logarithm.
  if (!(r > 0.0f && r < kLargest)) return 0.0f;
  switch (type) {
    case kAbsorbanceUnits:
      return std::log10(1.0f / r);
    case kAbsorptionCoefficient:
      return std::log(1.0f / r);
    default:  // kAttenuation
      // The ratio is not inverted here, unlike the two above. For d = 50 and reference = 100,
      // absorbance units give log10(2) = 0.301, while attenuation gives -3.01.
      return 10.0f * std::log10(r);
  }
}

float WithReference(std::int32_t type, float d, float reference, float mean) {
  switch (type) {
    case kAbsorbanceUnits:
    case kAbsorptionCoefficient:
    case kAttenuation:
      return FromRatio(type, d, reference);
    default:
      break;
  }
  // Guards the divisions below; the logarithmic types have their own zero check in FromRatio. With
  // d = 50, reference = 200 and mean = 100, absorptance is 75, flatfielded 25 and reflectance 25.
  if (reference == 0.0f) return 0.0f;
  switch (type) {
    case kAbsorptance:
      return (1.0f - d / reference) * 100.0f;
    case kFlatfielded:
      return mean * d / reference;
    default:  // kReflectance, kTransmittance
      return d * 100.0f / reference;
  }
}

// Counts per second of `counts`; the scale as the data type has always had it.
float PerSecond(float counts, const FloatConversion& conversion) {
  // A zero or negative exposure time gives 0 rather than an infinite or negative rate.
  if (conversion.exposureTime <= 0.0f || counts >= kLargest) return 0.0f;
  float scale = kCountsPerSecondScale;
  if (conversion.fastKinetics) scale *= kFastKineticsScale;
  // 100 counts at an exposureTime of 20 give 5000, or 5000000 in fast kinetics.
  return counts / conversion.exposureTime * scale;
}

// One value of a data acquisition; nothing when its data type keeps the count.
std::optional<float> Convert(float value, std::size_t pixel, const FloatConversion& conversion,
                             const ReferenceFrames::Snapshot& frames, std::size_t pixels) {
  // A frame of another size, for instance from a different read-out area, counts as absent, which
  // also keeps the pixel subscripts in range.
  const bool hasBackground = frames.background.size() == pixels;
  const bool hasReference = frames.reference.size() == pixels;
  // Without a background the reference types still work, on uncorrected counts; the two corrected
  // types below return nothing instead.
  const float background = hasBackground ? static_cast<float>(frames.background[pixel]) : 0.0f;
  const float d = value - background;
  const std::int32_t type = conversion.dataType;

  if (type == kBackgroundCorrected) return hasBackground ? std::optional(d) : std::nullopt;
  if (type == kCorrectedCountsPerSecond) {
    if (!hasBackground) return std::nullopt;
    // The limit is tested on the raw value, because subtracting the background could bring it back
    // under the bound.
    return value >= kLargest ? 0.0f : PerSecond(d, conversion);
  }
  if (type == kCountsPerSecond) return PerSecond(value, conversion);
  if (type == kLog10) return value > 0.0f && value < kLargest ? std::log10(value) : 0.0f;
  if (IsReferenceType(type) && hasReference) {
    return WithReference(type, d, static_cast<float>(frames.reference[pixel]),
                         frames.referenceMean);
  }
  return std::nullopt;
}

void StoreBackground(std::span<const std::int32_t> firstFrame, ReferenceFrames& frames) {
  frames.SetBackground(firstFrame);
}

void StoreReference(std::span<const std::int32_t> firstFrame, ReferenceFrames& frames) {
  ReferenceFrames::Snapshot stored = frames.Take();
  std::vector<std::int32_t> reference(firstFrame.begin(), firstFrame.end());
  if (stored.background.size() == reference.size()) {
    for (std::size_t i = 0; i < reference.size(); ++i) {
      // The difference of two 32-bit counts can overflow 32 bits, so it is taken in 64 bits and
      // clamped. A reference of 1100 over a background of 100 is stored as 1000, matching the
      // corrected d that Convert divides by it.
      std::int64_t d = std::int64_t{reference[i]} - stored.background[i];
      reference[i] = static_cast<std::int32_t>(std::clamp<std::int64_t>(
          d, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
    }
  }
  frames.SetReference(reference);
}

}  // namespace

void ConvertToFloatData(std::span<const std::int32_t> values, std::size_t pixels,
                        const FloatConversion& conversion, ReferenceFrames& frames,
                        std::span<float> out) {
  // Plain counts go out first, so every early return below, and each value that Convert declines,
  // still leaves usable output.
  for (std::size_t i = 0; i < values.size() && i < out.size(); ++i) {
    out[i] = static_cast<float>(values[i]);
  }
  // Less than one whole frame can be neither stored nor converted; refusing zero pixels also
  // protects the modulo below.
  if (pixels == 0 || values.size() < pixels) return;
  std::span<const std::int32_t> firstFrame = values.first(pixels);

  if (conversion.acquisitionType == kBackgroundAcquisition) {
    StoreBackground(firstFrame, frames);
    return;
  }
  if (conversion.acquisitionType == kReferenceAcquisition) {
    StoreReference(firstFrame, frames);
    return;
  }
  const ReferenceFrames::Snapshot snapshot = frames.Take();
  for (std::size_t i = 0; i < values.size() && i < out.size(); ++i) {
    // Every frame uses the same stored frames pixel by pixel: with 4 pixels, value 9 belongs to
    // pixel 1 of the third frame.
    std::optional<float> converted = Convert(out[i], i % pixels, conversion, snapshot, pixels);
    if (converted) out[i] = *converted;
  }
}

}  // namespace tarvo
