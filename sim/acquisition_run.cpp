// The card's thread: exposures, read-outs and their hand-over to the driver.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <utility>

#include "acquisition_engine.h"
#include "frame_timing.h"
#include "scene.h"
#include "sensor.h"
#include "time_scale.h"

namespace tarvo::sim {
namespace {

constexpr std::size_t kBlockDoneEvent = 1;
constexpr std::size_t kLastBlockDoneEvent = 2;
// No single wait of the card lasts longer, whatever it was sent.
constexpr double kLongestWaitSeconds = 1e6;

// One image: its exposures (fast kinetics: the sub-exposures of one series),
// read out through the table.
class ImageFormer {
 public:
  explicit ImageFormer(const AcquisitionPlan& plan)
      : plan_(plan), sensor_(plan.geometry), scene_(plan.scene, plan.geometry, plan.seed) {}

  std::vector<std::uint32_t> NextReadOut() {
    const AcquisitionBlock& words = plan_.block;
    if (words[block::kAcquisitionMode] != kModeFastKinetics) {
      sensor_.ExposeAll(scene_, ++exposures_);
      return sensor_.ReadOut(plan_.table);
    }
    // The top rows are exposed; each series is shifted down under the mask.
    auto rows = static_cast<std::int32_t>(words[block::kFastKineticsRows]);
    std::uint32_t series = std::max<std::uint32_t>(words[block::kFastKineticsSeries], 1);
    for (std::uint32_t s = 0; s < series; ++s) {
      sensor_.Expose(scene_, ++exposures_, plan_.geometry.height - rows + 1, rows);
      sensor_.ShiftDown(rows);
    }
    return sensor_.ReadOut(plan_.table);
  }

  std::uint32_t exposures() const { return exposures_; }

 private:
  const AcquisitionPlan& plan_;
  Sensor sensor_;
  SceneCharge scene_;
  std::uint32_t exposures_ = 0;
};

void AddInto(std::vector<std::uint32_t>& sum, const std::vector<std::uint32_t>& pixels) {
  if (sum.size() != pixels.size()) {
    sum = pixels;
    return;
  }
  std::transform(sum.begin(), sum.end(), pixels.begin(), sum.begin(), std::plus<>());
}

}  // namespace

void AcquisitionEngine::Run(AcquisitionPlan plan) {
  if (plan.head != nullptr) {
    RunOnHead(std::move(plan));
    return;
  }
  const FrameTiming timing = TimingOf(plan);
  const std::uint32_t images = plan.block[block::kImages];
  const std::uint32_t accumulations =
      plan.block[block::kAcquisitionMode] == kModeFastKinetics
          ? 1
          : std::max<std::uint32_t>(plan.block[block::kAccumulations], 1);
  ImageFormer former(plan);
  std::vector<std::uint32_t> sum;

  for (std::uint32_t image = 1; image <= images && image != 0; ++image) {
    if (!WaitUntilReleased(image)) return;
    for (std::uint32_t a = 1; a <= accumulations; ++a) {
      double gap = a > 1 ? timing.accumulate_gap : image > 1 ? timing.kinetic_gap : 0.0;
      if (!Pause(timing.exposure + timing.readout + gap)) return;
      std::vector<std::uint32_t> pixels = former.NextReadOut();
      if (a == 1) sum.clear();
      AddInto(sum, pixels);
      if (!Deliver({former.exposures(), a, a == accumulations, sum})) return;
    }
  }
  std::lock_guard lock(mutex_);
  card_running_ = false;
}

// A card held after some images waits until the hold is lifted or raised.
bool AcquisitionEngine::WaitUntilReleased(std::uint32_t image) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return stop_ || hold_after_ == 0 || image <= hold_after_; });
  return !stop_;
}

bool AcquisitionEngine::Pause(double seconds) {
  double scaled = std::clamp(seconds * TimeScale(), 0.0, kLongestWaitSeconds);
  auto until = std::chrono::steady_clock::now() +
               std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                   std::chrono::duration<double>(scaled));
  std::unique_lock lock(mutex_);
  changed_.wait_until(lock, until, [&] { return stop_; });
  return !stop_;
}

// Answers false when the card is to stop: it was stopped, or the last image is in.
bool AcquisitionEngine::Deliver(const ReadOut& readout) {
  std::lock_guard lock(mutex_);
  if (stop_) return false;
  exposures_ = readout.exposures;
  ++readouts_;
  if (!armed_) {
    if (readout.image_complete) ++images_lost_;
    return true;
  }
  if (readout.image_complete) {
    StoreImage(readout.pixels);
    ++information_.images_done;
    information_.total_images = information_.images_done;
    information_.accumulations_done = 0;
  } else {
    information_.accumulations_done = readout.accumulation;
  }
  bool last = readout.image_complete && !RunsUntilAborted() &&
              information_.images_done >= ImagesToDeliver();
  // The driver is idle before the host learns of the last image.
  if (last) armed_ = false;
  if (++readouts_in_block_ >= images_per_dma_ || last) {
    readouts_in_block_ = 0;
    ++transfers_;
    ++blocks_signalled_;
    SetEvent(last ? kLastBlockDoneEvent : kBlockDoneEvent);
    if (host_ != nullptr && user_event_ != 0) host_->set_event(user_event_);
  }
  PostDueNotification();
  if (last) card_running_ = false;
  return !last;
}

// Image n goes to slot (n - 1) modulo the images the buffer holds.
void AcquisitionEngine::StoreImage(const std::vector<std::uint32_t>& pixels) {
  std::uint32_t width = buffer_.pixels == 0 ? 0 : buffer_.bytes / buffer_.pixels;
  std::size_t slots = pixels.empty() ? 0 : buffer_.pixels / pixels.size();
  void* memory = slots == 0 || host_ == nullptr
                     ? nullptr
                     : host_->resolve_address(buffer_.address, buffer_.bytes);
  if (memory == nullptr) {
    ++images_lost_;
    return;
  }
  std::size_t slot = information_.images_done % slots;
  auto* target = static_cast<std::uint8_t*>(memory) + slot * pixels.size() * width;
  if (width == 4) {
    std::memcpy(target, pixels.data(), pixels.size() * 4);
  } else {
    for (std::size_t i = 0; i < pixels.size(); ++i) {
      auto low = static_cast<std::uint16_t>(pixels[i]);
      std::memcpy(target + 2 * i, &low, 2);
    }
  }
  ++images_delivered_;
}

}  // namespace tarvo::sim
