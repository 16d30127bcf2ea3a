// The reader's arithmetic of the run-till-abort ring.
#include <gtest/gtest.h>

#include "controller/ring_counters.h"

namespace tarvo::test {
namespace {

TEST(RingCounters, NewImagesAreThoseAfterTheNewestReadThatTheRingHolds) {
  struct Case {
    std::uint32_t acquired, length, newestRead;
    NewImageRange range;
  };
  const Case cases[] = {
      {7, 10, 0, {1, 7, true}},     // none read yet
      {7, 10, 7, {7, 7, false}},    // all read
      {0, 10, 0, {0, 0, false}},    // before any image
      {25, 10, 0, {16, 25, true}},  // the ring overwrote 1 to 15
      {25, 10, 20, {21, 25, true}},
      {10, 10, 0, {1, 10, true}},  // a full ring, nothing lost
      // All twelve read: nothing is new, although the first one read was
      // long before the ring's length.
      {12, 10, 12, {12, 12, false}},
  };
  for (const Case& c : cases) {
    const NewImageRange range = NewImages(c.acquired, c.length, c.newestRead);
    EXPECT_EQ(range.First, c.range.First) << c.acquired << " " << c.newestRead;
    EXPECT_EQ(range.Last, c.range.Last) << c.acquired << " " << c.newestRead;
    EXPECT_EQ(range.Any, c.range.Any) << c.acquired << " " << c.newestRead;
  }
}

TEST(RingCounters, ASlotHoldsItsImageUntilTheDeviceComesBackToIt) {
  // Ring of 10 slots, 25 images acquired: images 16 to 25 are there.
  EXPECT_TRUE(RingHoldsImage(16, 25, 25, 10, 0));
  EXPECT_TRUE(RingHoldsImage(25, 25, 25, 10, 0));
  EXPECT_FALSE(RingHoldsImage(15, 25, 25, 10, 0));  // overwritten by 25
  EXPECT_FALSE(RingHoldsImage(26, 25, 25, 10, 0));  // not there yet
  EXPECT_FALSE(RingHoldsImage(0, 25, 25, 10, 0));
  // While the device writes a block of 3 beyond the 25, it fills the slots of 16 to 18.
  EXPECT_FALSE(RingHoldsImage(18, 25, 25, 10, 3));
  EXPECT_TRUE(RingHoldsImage(19, 25, 25, 10, 3));
  // Spooled images are available later than they are written: with 20 taken
  // and 26 written, 17 to 20 can be read.
  EXPECT_FALSE(RingHoldsImage(16, 20, 26, 10, 0));
  EXPECT_TRUE(RingHoldsImage(17, 20, 26, 10, 0));
  EXPECT_TRUE(RingHoldsImage(20, 20, 26, 10, 0));
  EXPECT_FALSE(RingHoldsImage(21, 20, 26, 10, 0));
}

}  // namespace
}  // namespace tarvo::test
