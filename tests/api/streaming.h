// Long acquisitions: a head small enough that its images come fast, read as
// a client that keeps up reads them, each batch of new images as it comes.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "api/acquisition_fixture.h"
#include "api/sequencer_head_fixture.h"
#include "sim_control.h"
#include "tarvo.h"

namespace tarvo::test {

inline constexpr std::int32_t kSmallWidth = 16;
inline constexpr std::int32_t kSmallHeight = 8;

class SmallSequencerHeadCamera : public SequencerHeadCamera {
 protected:
  // Attaches pci-em with a kSmallWidth x kSmallHeight sensor, without starting
  // it; the head's record tells the library the size.
  void AttachSmallSequencerHead() {
    AttachSequencerHead();
    TarvoSimHeadOptions options;
    tarvo_sim_default_head_options(&options);
    options.width = kSmallWidth;
    options.height = kSmallHeight;
    ASSERT_EQ(tarvo_sim_set_head(0, &options), 1);
  }
};

// Images `first` to `last`, `imagePixels` pixels each, one after the other.
using ImageBatch =
    std::function<void(std::int32_t first, std::int32_t last, const std::vector<int32_t>& pixels)>;

// Reads images 1 to `count` of the running acquisition with GetImages and
// hands each batch to `take`. Fails the test when an image is skipped or
// offered again, when GetImages fails or answers another range, when `take`
// fails, or when the images stop before `limit` has passed (a watchdog then
// cancels the wait). Call it under ASSERT_NO_FATAL_FAILURE.
inline void StreamImages(std::int32_t count, std::size_t imagePixels, std::chrono::seconds limit,
                         const ImageBatch& take) {
  std::vector<int32_t> batch;
  WaitWatchdog watchdog(limit);
  std::int32_t next = 1;
  while (next <= count && !watchdog.Fired()) {
    int32_t first = 0, last = 0;
    if (GetNumberNewImages(&first, &last) == ST_NO_NEW_DATA) {
      WaitForAcquisition();
      continue;
    }
    ASSERT_EQ(first, next) << "an image was skipped or offered again";
    batch.assign(static_cast<std::size_t>(last - first + 1) * imagePixels, 0);
    int32_t validFirst = 0, validLast = 0;
    ASSERT_EQ(GetImages(first, last, batch.data(), static_cast<uint32_t>(batch.size()), &validFirst,
                        &validLast),
              ST_SUCCESS);
    ASSERT_EQ(validFirst, first);
    ASSERT_EQ(validLast, last);
    take(first, last, batch);
    if (testing::Test::HasFatalFailure()) return;
    next = last + 1;
  }
  ASSERT_FALSE(watchdog.Fired()) << "images stopped at " << next;
}

}  // namespace tarvo::test
