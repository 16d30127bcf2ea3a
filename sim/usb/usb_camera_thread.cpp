// The camera's thread: it draws the head's pixels into the image memory while
// the camera takes images, at the pace of the head's clock.
//
// It draws an image's pixels in one go, so that a restart of the head's program
// that the host sends while it waits for them to be due (the keep-alive) falls
// between two images.
#include <algorithm>
#include <chrono>

#include "time_scale.h"
#include "usb_camera.h"

namespace tarvo::sim::usb {
namespace {

using Clock = std::chrono::steady_clock;

constexpr double kSequencerClockSeconds = 25e-9;
// No single wait lasts longer, whatever the head was sent.
constexpr double kLongestWaitSeconds = 1e6;

Clock::duration WaitOf(std::uint64_t clocks) {
  const double seconds = std::min(
      static_cast<double>(clocks) * kSequencerClockSeconds * TimeScale(), kLongestWaitSeconds);
  return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

}  // namespace

bool UsbCamera::CanDraw() const {
  return Present() && chip_.program() == CpuProgram::kFirmware && firmware_.taking_images() &&
         head_ != nullptr && head_->Running() && images_.HasRoom() &&
         images_.PixelsToComplete() > 0 &&
         (hold_after_ == 0 || images_.images_of_count() < hold_after_);
}

void UsbCamera::Run() {
  std::unique_lock lock(mutex_);
  Clock::time_point due = Clock::now();
  std::uint64_t drawn_clock = 0;  // of the head's program, at the last draw
  std::uint32_t starts = firmware_.program_starts();
  while (!stop_) {
    if (!CanDraw()) {
      changed_.wait(lock);
      continue;
    }
    if (firmware_.program_starts() != starts) {
      starts = firmware_.program_starts();
      drawn_clock = 0;
    }
    const SimHead* head = head_.get();
    const std::uint32_t stops = firmware_.image_stops();
    const std::uint64_t changes = changes_;
    HeadReadOut out = head_->ReadPixels(images_.PixelsToComplete());
    const std::uint64_t clocks = out.clock >= drawn_clock ? out.clock - drawn_clock : out.clock;
    drawn_clock = out.clock;

    // The pixels are there once the head's clock has run for them.
    due = std::max(due, Clock::now()) + WaitOf(clocks);
    const auto interrupted = [&] {
      return stop_ || head_.get() != head || firmware_.image_stops() != stops;
    };
    changed_.wait_until(lock, due, interrupted);
    changed_.wait(lock, [&] { return interrupted() || Present(); });
    if (interrupted()) continue;
    images_.AddPixels(out.pixels);
    changed_.notify_all();
    // Waiting for the trigger, ended or faulted: nothing more until something changes.
    if (out.pixels.empty() && out.state != SequencerState::kRunning) {
      changed_.wait(lock, [&] { return stop_ || changes_ != changes; });
    }
  }
}

}  // namespace tarvo::sim::usb
