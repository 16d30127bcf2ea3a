// The temperature monitor's judgement of a head's cooler, reading by reading.
#include <gtest/gtest.h>

#include <optional>

#include "api/cooler_watch.h"

namespace tarvo {
namespace {

constexpr std::int32_t kSetPoint = -40;

// Feeds readings as the monitor does: the drift check, then the count.
std::optional<TarvoStatus> Read(CoolerWatch& watch, float reading) {
  watch.CheckDrift(reading, kSetPoint);
  return watch.CountReading(reading, kSetPoint);
}

TEST(CoolerWatch, StableAtThe25thReadingCountedFromTheFirstWithinTheBand) {
  CoolerWatch watch;
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(Read(watch, -30.0f));  // still cooling
  for (int reading = 1; reading < 25; ++reading) {
    EXPECT_FALSE(Read(watch, -41.0f)) << reading;
  }
  EXPECT_EQ(Read(watch, -41.0f), ST_TEMP_STABILIZED);
  // The next decision comes 25 readings later.
  for (int reading = 1; reading < 25; ++reading) EXPECT_FALSE(Read(watch, -39.0f));
  EXPECT_EQ(Read(watch, -39.0f), ST_TEMP_STABILIZED);
}

TEST(CoolerWatch, DecisionOutsideTheBandIsNotReached) {
  CoolerWatch watch;
  EXPECT_FALSE(Read(watch, -40.0f));
  for (int reading = 2; reading < 25; ++reading) EXPECT_FALSE(Read(watch, -40.0f));
  // 2.5 degrees away is outside the band.
  EXPECT_EQ(Read(watch, -37.5f), ST_TEMP_NOT_REACHED);
}

TEST(CoolerWatch, SetPointIsResentWhenReachedAndAfterTwelveReadingsAway) {
  CoolerWatch watch;
  for (int reading = 1; reading <= 12; ++reading) {
    EXPECT_FALSE(watch.CheckDrift(-20.0f, kSetPoint)) << reading;
  }
  EXPECT_TRUE(watch.CheckDrift(-20.0f, kSetPoint));  // the 13th reading away
  EXPECT_FALSE(watch.CheckDrift(-20.0f, kSetPoint));
  EXPECT_TRUE(watch.CheckDrift(-38.0f, kSetPoint));  // within the band
  EXPECT_TRUE(watch.TargetReached());
}

TEST(CoolerWatch, RestartWaitsForTheSetPointAgain) {
  CoolerWatch watch;
  for (int reading = 1; reading < 20; ++reading) Read(watch, -40.0f);
  watch.Restart();
  EXPECT_FALSE(watch.TargetReached());
  EXPECT_FALSE(watch.CountReading(-40.0f, kSetPoint));
  for (int reading = 1; reading < 25; ++reading) EXPECT_FALSE(Read(watch, -40.0f));
  EXPECT_EQ(Read(watch, -40.0f), ST_TEMP_STABILIZED);
}

}  // namespace
}  // namespace tarvo
