// The float form of acquired counts, by data type, with the process's
// background and reference frames.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "api/float_conversion.h"
#include "api/reference_frames.h"

namespace tarvo {
namespace {

// Two frames of two pixels. The background is {4, 5}; the reference {3, 0}
// (mean 1.5), so d = value - background is {6, 15} and {26, 35}.
const std::vector<std::int32_t> kValues{10, 20, 30, 40};
const std::vector<std::int32_t> kBackground{4, 5};
const std::vector<std::int32_t> kReference{3, 0};

// One conversion and its result. The two flags say whether a background and a reference frame are
// stored beforehand; leaving one out tests what a data type falls back to.
struct Case {
  std::string name;
  std::int32_t dataType;
  bool background;
  bool reference;
  // In milliseconds for an ordinary acquisition and in microseconds for fast kinetics, going by
  // the expected rates: 10 counts in 0.5 give 10 / 0.5 x 1000 = 20000 per second, or 10 / 0.5 x
  // 1000000 = 2e7.
  float exposure;
  bool fastKinetics;
  std::vector<float> expected;
};

// The same two background and reference values serve both frames, so the third value is corrected
// with the first pixel's background: 30 - 4 = 26. The second pixel's reference is 0, which makes
// its result 0 in each type that divides by the reference. Flatfielding scales by the reference
// mean: 1.5 x 6 / 3 = 3. Corrected counts per second subtract first: (10 - 4) / 0.5 x 1000 =
// 12000.
std::vector<Case> Cases() {
  // The decimal logarithm of 2, not a logarithm to base 2. Absorbance is minus the decimal
  // logarithm of d / reference, so 6 / 3 = 2 gives -log2, and attenuation gives 10 x log2.
  const float log2 = std::log10(2.0f);
  return {
      {"CountsStayCounts", 1, true, true, 0.5f, false, {10, 20, 30, 40}},
      {"BackgroundCorrected", 2, true, false, 0, false, {6, 15, 26, 35}},
      {"BackgroundCorrectedWithoutBackgroundStaysCounts",
       2,
       false,
       false,
       0,
       false,
       {10, 20, 30, 40}},
      // (1 - d / r) x 100, and 0 where the reference is 0.
      {"Absorptance", 3, true, true, 0, false, {-100, 0, (1 - 26.0f / 3) * 100, 0}},
      {"Reflectance", 4, true, true, 0, false, {200, 0, 2600.0f / 3, 0}},
      {"Transmittance", 5, true, true, 0, false, {200, 0, 2600.0f / 3, 0}},
      // r = d / reference: 2 and 26 / 3.
      {"AbsorbanceUnits", 6, true, true, 0, false, {-log2, 0, std::log10(3.0f / 26), 0}},
      {"AbsorptionCoefficient",
       7,
       true,
       true,
       0,
       false,
       {std::log(0.5f), 0, std::log(3.0f / 26), 0}},
      {"Attenuation", 8, true, true, 0, false, {10 * log2, 0, 10 * std::log10(26.0f / 3), 0}},
      {"ReferenceTypeWithoutReferenceStaysCounts", 4, true, false, 0, false, {10, 20, 30, 40}},
      // Without a background the reference types take d as the value itself.
      {"ReflectanceWithoutBackground", 4, false, true, 0, false, {1000.0f / 3, 0, 1000, 0}},
      {"Log10",
       10,
       false,
       false,
       0,
       false,
       {1, std::log10(20.0f), std::log10(30.0f), std::log10(40.0f)}},
      {"Flatfielded", 16, true, true, 0, false, {1.5f * 6 / 3, 0, 1.5f * 26 / 3, 0}},
      {"CountsPerSecond", 17, false, false, 0.5f, false, {20000, 40000, 60000, 80000}},
      {"CountsPerSecondInFastKinetics", 17, false, false, 0.5f, true, {2e7f, 4e7f, 6e7f, 8e7f}},
      {"CountsPerSecondWithoutExposure", 17, false, false, 0, false, {0, 0, 0, 0}},
      {"CorrectedCountsPerSecond", 18, true, false, 0.5f, false, {12000, 30000, 52000, 70000}},
      {"CorrectedCountsPerSecondWithoutBackgroundStaysCounts",
       18,
       false,
       false,
       0.5f,
       false,
       {10, 20, 30, 40}},
  };
}

// GoogleTest finds this by its name and argument type and uses it to print a parameter; without it
// a failure would show the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class FloatConversionByType : public ::testing::TestWithParam<Case> {};

TEST_P(FloatConversionByType, ConvertsEveryValue) {
  const Case& c = GetParam();
  ReferenceFrames frames;
  // Frames that are not stored stay unset, which is how the cases without a background or a
  // reference reach the fallback.
  if (c.background) frames.SetBackground(kBackground);
  if (c.reference) frames.SetReference(kReference);
  FloatConversion conversion;
  conversion.dataType = c.dataType;
  conversion.exposureTime = c.exposure;
  conversion.fastKinetics = c.fastKinetics;
  std::vector<float> out(kValues.size());
  ConvertToFloatData(kValues, 2, conversion, frames, out);
  // The comparison allows a few units in the last place, since the expected values are computed by
  // other steps than the conversion's and may round differently.
  for (std::size_t i = 0; i < out.size(); ++i) EXPECT_FLOAT_EQ(out[i], c.expected[i]) << i;
}

// The names become parts of test names, so each must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(DataTypes, FloatConversionByType, ::testing::ValuesIn(Cases()),
                         [](const auto& testInfo) { return testInfo.param.name; });

// Counts of zero or less have no finite real logarithm; they must give 0 and not minus infinity or
// NaN. The output starts at 1 so that the zeros have to be written.
TEST(FloatConversion, LogarithmOfNothingIsZero) {
  ReferenceFrames frames;
  FloatConversion conversion;
  conversion.dataType = kLog10;
  const std::vector<std::int32_t> values{0, -5};
  std::vector<float> out(2, 1.0f);
  ConvertToFloatData(values, 2, conversion, frames, out);
  EXPECT_EQ(out, (std::vector<float>{0.0f, 0.0f}));
}

// The values come back as counts although background correction is asked for. Correcting them with
// the frame just stored would turn the first frame into 0, 0.
TEST(FloatConversion, BackgroundAcquisitionStoresItsFirstFrame) {
  ReferenceFrames frames;
  FloatConversion conversion;
  conversion.acquisitionType = kBackgroundAcquisition;
  conversion.dataType = kBackgroundCorrected;
  std::vector<float> out(kValues.size());
  ConvertToFloatData(kValues, 2, conversion, frames, out);
  EXPECT_EQ(out, (std::vector<float>{10, 20, 30, 40}));
  std::vector<std::int32_t> stored(2);
  ASSERT_TRUE(frames.CopyBackground(stored));
  EXPECT_EQ(stored, (std::vector<std::int32_t>{10, 20}));
}

// The output stays raw counts; only the stored copy is corrected: 10 - 4 = 6 and 20 - 5 = 15, with
// mean 21 / 2 = 10.5.
TEST(FloatConversion, ReferenceAcquisitionStoresItsFirstFrameLessTheBackground) {
  ReferenceFrames frames;
  frames.SetBackground(kBackground);
  FloatConversion conversion;
  conversion.acquisitionType = kReferenceAcquisition;
  std::vector<float> out(kValues.size());
  ConvertToFloatData(kValues, 2, conversion, frames, out);
  EXPECT_EQ(out, (std::vector<float>{10, 20, 30, 40}));
  ReferenceFrames::Snapshot stored = frames.Take();
  EXPECT_EQ(stored.reference, (std::vector<std::int32_t>{6, 15}));
  EXPECT_FLOAT_EQ(stored.referenceMean, 10.5f);
}

// With nothing stored, a copy of size 3 succeeds and overwrites the sevens with zeros. Once two
// values are stored, the same size is refused.
TEST(ReferenceFrames, BackgroundComesBackOnlyAtItsOwnSize) {
  ReferenceFrames frames;
  std::vector<std::int32_t> out(3, 7);
  ASSERT_TRUE(frames.CopyBackground(out));  // none stored: zeros
  EXPECT_EQ(out, (std::vector<std::int32_t>{0, 0, 0}));
  frames.SetBackground(kBackground);
  EXPECT_FALSE(frames.CopyBackground(out));
  std::vector<std::int32_t> two(2);
  ASSERT_TRUE(frames.CopyBackground(two));
  EXPECT_EQ(two, kBackground);
  frames.Clear();
  EXPECT_EQ(frames.BackgroundSize(), 0u);
}

}  // namespace
}  // namespace tarvo
