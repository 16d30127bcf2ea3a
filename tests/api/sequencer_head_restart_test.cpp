// A run till abort on a sequencer head outlasts one start of the card: the card
// is asked for 65000 images, and the device re-arms it and restarts the head's
// sequencer after every 61750. A small head (16 x 8) makes the images fast
// enough to read well past both numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "api/sequencer_head_fixture.h"
#include "api/streaming.h"

namespace tarvo::test {
namespace {

constexpr std::int32_t kImagesPerRestart = 61750;
// The card stops by itself after this many images of one start.
constexpr std::int32_t kImagesPerCardStart = 65000;
constexpr std::int32_t kImagesToRead = kImagesPerCardStart + 1000;
// The ramp repeats after this many exposures.
constexpr std::int32_t kRampPeriod = 251;

const RampArea kSmallSensor{1, kSmallWidth, 1, kSmallHeight};

class SmallSequencerHead : public SmallSequencerHeadCamera {
 protected:
  void SetUp() override {
    SimulatedCamera::SetUp();
    ASSERT_NO_FATAL_FAILURE(AttachSmallSequencerHead());
    ASSERT_EQ(Initialize(ConfigDir().c_str()), ST_SUCCESS);
  }

  static TarvoSimAcquisitionState CardAcquisition() {
    TarvoSimAcquisitionState state{};
    EXPECT_EQ(tarvo_sim_acquisition_state(0, &state), 1);
    return state;
  }
};

// The ramp's images of exposures 1 to 251; exposure k looks like k + 251.
class RampExposures {
 public:
  RampExposures() {
    for (std::int32_t k = 1; k <= kRampPeriod; ++k)
      images_.push_back(RampImage({kSmallSensor}, k, k));
  }

  // The exposure (1 to 251) that `image` is, if it is one.
  std::optional<std::int32_t> Of(const std::int32_t* image) const {
    for (std::size_t k = 0; k < images_.size(); ++k) {
      if (std::equal(images_[k].begin(), images_[k].end(), image)) {
        return static_cast<std::int32_t>(k) + 1;
      }
    }
    return std::nullopt;
  }

 private:
  std::vector<std::vector<std::int64_t>> images_;
};

// How far image n's exposure lags behind n, modulo the ramp's period: 0 until
// the card is restarted, then the number of the last image before the restart.
std::int32_t Lag(std::int32_t n, std::int32_t exposure) {
  return ((n - exposure) % kRampPeriod + kRampPeriod) % kRampPeriod;
}

TEST_F(SmallSequencerHead, RunTillAbortGoesOnPastTheRestartOfTheHead) {
  int32_t width = 0, height = 0;
  ASSERT_EQ(GetDetector(&width, &height), ST_SUCCESS);
  ASSERT_EQ(width, kSmallWidth);
  ASSERT_EQ(height, kSmallHeight);
  UseImage(kSmallSensor);
  ASSERT_EQ(SetAcquisitionMode(5), ST_SUCCESS);
  ASSERT_EQ(SetExposureTime(0.0f), ST_SUCCESS);
  int32_t ring = 0;
  ASSERT_EQ(GetSizeOfCircularBuffer(&ring), ST_SUCCESS);
  ASSERT_GT(ring, kImagesToRead);  // a client that falls behind loses nothing

  const RampExposures exposures;
  const auto n = static_cast<std::size_t>(kSmallSensor.Pixels());
  std::optional<std::int32_t> restartedAfter;  // the last image of the first start
  auto check = [&](std::int32_t first, std::int32_t last, const std::vector<int32_t>& batch) {
    for (std::int32_t image = first; image <= last; ++image) {
      const std::optional<std::int32_t> k =
          exposures.Of(batch.data() + static_cast<std::size_t>(image - first) * n);
      ASSERT_TRUE(k.has_value()) << "image " << image << " is no exposure of the ramp";
      const std::int32_t lag = Lag(image, *k);
      if (image <= kImagesPerRestart) {
        ASSERT_EQ(lag, 0) << "image " << image << " before the restart";
      } else if (!restartedAfter && lag != 0) {
        // The first image of the second start is its first exposure.
        ASSERT_EQ(*k, 1) << "image " << image;
        restartedAfter = image - 1;
      } else {
        ASSERT_EQ(lag, restartedAfter ? Lag(*restartedAfter, 0) : 0) << "image " << image;
      }
    }
  };
  ASSERT_EQ(StartAcquisition(), ST_SUCCESS);
  ASSERT_NO_FATAL_FAILURE(StreamImages(kImagesToRead, n, std::chrono::seconds(300), check));
  // The card was started again once, and the images went on past what its
  // first start could make.
  EXPECT_EQ(CardAcquisition().card_starts, 2u);
  int32_t total = 0;
  ASSERT_EQ(GetTotalNumberImagesAcquired(&total), ST_SUCCESS);
  EXPECT_GE(total, kImagesToRead);

  EXPECT_EQ(AbortAcquisition(), ST_SUCCESS);
  int32_t status = 0;
  ASSERT_EQ(GetStatus(&status), ST_SUCCESS);
  EXPECT_EQ(status, static_cast<int32_t>(ST_IDLE));
  const TarvoSimAcquisitionState card = CardAcquisition();
  EXPECT_EQ(card.card_running, 0);
  EXPECT_EQ(card.driver_acquiring, 0);
  const std::uint32_t delivered = card.images_delivered;
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(CardAcquisition().images_delivered, delivered);
}

}  // namespace
}  // namespace tarvo::test
