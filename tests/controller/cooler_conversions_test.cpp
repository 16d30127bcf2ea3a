// The cooler's conversions and ramp steps, against values worked out by hand
// from the converters' characteristics.
#include <gtest/gtest.h>

#include "controller/cooler_conversions.h"
#include "controller/cooler_ramp.h"

namespace tarvo::test {
namespace {

constexpr std::int32_t kOff = -999;
using Family = SequencerCoolerFamily;

TEST(CoolerConversions, ControllerCodesSpanTheRangeFromTopToBottom) {
  // Range [-80, 20]: code = (20 - T) x 255 / 100, truncated.
  const struct {
    std::int32_t celsius, code;
  } cases[] = {{20, 0}, {-80, 255}, {-30, 127}, {0, 51}, {-79, 252}};
  for (const auto& c : cases) EXPECT_EQ(ControllerDacCode(c.celsius, 20, -80), c.code) << c.celsius;
  EXPECT_EQ(ControllerDacCode(5, 5, 5), 0);  // an empty range divides by nothing
}

TEST(CoolerConversions, ControllerReadingsSpanTheRangeFromTopToBottom) {
  // T = 20 - 100 x r / 255.
  EXPECT_FLOAT_EQ(ControllerTemperature(0, 20, -80), 20.0f);
  EXPECT_FLOAT_EQ(ControllerTemperature(255, 20, -80), -80.0f);
  EXPECT_FLOAT_EQ(ControllerTemperature(128, 20, -80), -30.196078f);
  EXPECT_FLOAT_EQ(ControllerTemperature(200, 20, -80), -58.431373f);
  EXPECT_FLOAT_EQ(ControllerTemperature(77, 5, 5), 5.0f);
}

TEST(CoolerConversions, SequencerHeadCodesFollowTheirFamilysLineAndSaturate) {
  const struct {
    Family family;
    std::int32_t celsius;
    std::int8_t offset;
    std::uint8_t code;
  } cases[] = {
      // (26.54 - (T - offset)) / 0.649 + 3.5, truncated
      {Family::kStandard, -20, 0, 75},    // 75.21
      {Family::kStandard, 0, 0, 44},      // 44.39
      {Family::kStandard, -80, 0, 167},   // 167.66
      {Family::kStandard, -20, 5, 82},    // 82.91
      {Family::kStandard, 30, 0, 0},      // -1.83: the off end, not 255
      {Family::kStandard, 80, 0, 0},      // -78.87
      {Family::kStandard, -200, 0, 255},  // 352.56: the cold end, not 96
      // T x -3.3889 + 154.72, truncated; the offset is not used
      {Family::kDexbox, 0, 0, 154},
      {Family::kDexbox, 0, 9, 154},
      {Family::kDexbox, -20, 0, 222},  // 222.498
      {Family::kDexbox, 10, 0, 120},   // 120.831
      {Family::kDexbox, -40, 0, 255},  // 290.276
      {Family::kDexbox, 50, 0, 0},     // -14.725
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SequencerDacCode(c.family, c.celsius, c.offset), c.code)
        << c.celsius << " offset " << int{c.offset};
  }
}

TEST(CoolerConversions, SequencerHeadReadingsFollowTheirFamilysLineWithTheOffset) {
  // b x -0.649 + 26.54 + offset
  EXPECT_FLOAT_EQ(SequencerTemperature(Family::kStandard, 100, 0), -38.36f);
  EXPECT_FLOAT_EQ(SequencerTemperature(Family::kStandard, 100, -3), -41.36f);
  EXPECT_FLOAT_EQ(SequencerTemperature(Family::kStandard, 0, 0), 26.54f);
  EXPECT_FLOAT_EQ(SequencerTemperature(Family::kStandard, 255, 0), -138.955f);
  // offset + (b - 154.72) / -3.3889
  EXPECT_FLOAT_EQ(SequencerTemperature(Family::kDexbox, 154, 0), 0.21245832f);
  EXPECT_FLOAT_EQ(SequencerTemperature(Family::kDexbox, 154, 2), 2.2124583f);
  EXPECT_FLOAT_EQ(SequencerTemperature(Family::kDexbox, 222, 0), -19.85305f);
}

TEST(CoolerRamp, HeadColderThanIdleIsWarmedInsteadOfSwitchedOff) {
  EXPECT_EQ(RampTarget(kOff, -50.0f, -20), 20);
  EXPECT_EQ(RampTarget(kOff, -20.0f, -20), kOff);
  EXPECT_EQ(RampTarget(kOff, -12.4f, -20), kOff);
  EXPECT_EQ(RampTarget(-70, -50.0f, -20), -70);
}

TEST(CoolerRamp, StepsAreLimitedAndTruncatedTowardZero) {
  const struct {
    std::int32_t target;
    float current;
    std::int32_t limit, setPoint;
  } cases[] = {
      {-80, -50.042f, 10, -60},  // trunc(-60.042)
      {20, -50.042f, 10, -40},   // trunc(-40.042)
      {-55, -50.042f, 10, -55},  // 4.958 apart: within the limit
      {-61, -50.5f, 10, -61},    // trunc(-10.5) = -10: not beyond the limit
      {-62, -50.5f, 10, -60},    // trunc(-11.5) = -11: one step, trunc(-60.5)
      {-80, -50.042f, 5, -55},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RampStep(c.target, c.current, c.limit), c.setPoint)
        << c.target << " from " << c.current;
  }
}

}  // namespace
}  // namespace tarvo::test
