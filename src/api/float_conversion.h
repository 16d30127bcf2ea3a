// The float form of acquired data: counts, or counts corrected by the process's
// background and reference frames, as the data type chosen by SetDataType asks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "api/reference_frames.h"

namespace tarvo {

// Data types that the conversion computes; every other one keeps the counts.
enum FloatDataType : std::int32_t {
  kBackgroundCorrected = 2,        // value - background
  kAbsorptance = 3,                // (1 - d / reference) x 100
  kReflectance = 4,                // d x 100 / reference
  kTransmittance = 5,              // the same
  kAbsorbanceUnits = 6,            // log10(1 / r), r = d / reference
  kAbsorptionCoefficient = 7,      // ln(1 / r)
  kAttenuation = 8,                // 10 x log10(r)
  kLog10 = 10,                     // log10(value)
  kFlatfielded = 16,               // reference mean x d / reference
  kCountsPerSecond = 17,           // value / t, scaled
  kCorrectedCountsPerSecond = 18,  // d / t, scaled
};

// Acquisition types.
enum AcquisitionKind : std::int32_t {
  kDataAcquisition = 0,
  kBackgroundAcquisition = 1,
  kReferenceAcquisition = 2,
};

struct FloatConversion {
  std::int32_t acquisitionType = kDataAcquisition;
  std::int32_t dataType = 1;
  float exposureTime = 0.0f;  // seconds: the timing model's exposure result
  bool fastKinetics = false;  // the acquisition mode is 4
};

// Converts `values`, frames of `pixels` values each, into `out` (as long as
// `values`). Here d is a value less the background value of its pixel (the
// value itself when no background of `pixels` values is stored), and the
// reference-based types need a reference of `pixels` values; a type whose
// frame is missing keeps the counts. A background acquisition stores its first
// frame as the background; a reference acquisition its first frame, less the
// background, as the reference; both keep the counts. Where a reference value
// is 0, or a time is not above 0, the result is 0.
void ConvertToFloatData(std::span<const std::int32_t> values, std::size_t pixels,
                        const FloatConversion& conversion, ReferenceFrames& frames,
                        std::span<float> out);

}  // namespace tarvo
