// The delay-generator exports that measure: the integrate-on-chip pulses of an
// exposure, and the search for an optical pulse with the gate (GetDDGPulse),
// which runs single full-vertical-binning scans through the other exports.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <vector>

#include "api/camera_settings.h"
#include "api/guard.h"
#include "controller/micro.h"
#include "platform/clock.h"
#include "settings/acq_data.h"
#include "settings/acquisition_modes.h"
#include "tarvo.h"

using namespace tarvo;

namespace {

constexpr double kFvbRowSeconds = 16e-6;   // shifting one row in full vertical binning
constexpr std::int32_t kPulseSeen = 2000;  // counts that show the pulse
constexpr std::int32_t kGainStep = 25;
constexpr std::int32_t kHighestSearchGain = 225;
constexpr std::uint32_t kGainSettleMs = 100;
// The longest wait for the image of a running scan before its status is looked
// at again; the wait ends as soon as the image arrives.
constexpr std::uint32_t kScanWaitMs = 100;
constexpr double kT0Ns = 64.0;  // the generator's t0 during the search
constexpr double kT0Ps = 64000.0;
constexpr float kFineStepPs = 1000.0f;
constexpr double kSmallestWindowPs = 1.0;  // halving stops below this

// What the search changes, put back however it ends.
class SearchState {
 public:
  explicit SearchState(Camera& camera)
      : camera_(camera),
        gain_(camera.settings().Gain),
        readMode_(camera.settings().ReadMode),
        acqMode_(camera.settings().AcqMode) {}
  ~SearchState() {
    SetReadMode(readMode_);
    SetAcquisitionMode(acqMode_);
    SendGain(gain_);
  }
  SearchState(const SearchState&) = delete;
  SearchState& operator=(const SearchState&) = delete;

  // Gain := gain, sent under the API lock.
  void SendGain(std::int32_t gain) {
    std::lock_guard held(camera_.slot.apiLock);
    camera_.settings().Gain = gain;
    camera_.slot.micro->SetGain(gain);
    MarkSettingsChanged(camera_);
  }

 private:
  Camera& camera_;
  std::int32_t gain_;
  std::int32_t readMode_;
  std::int32_t acqMode_;
};

// One scan with the gate (64 ns, delay, width): its brightest pixel (0 when
// all are below 0) in `peak`, or the status that ended it. It blocks on the
// camera's acquisition event while the scan runs.
TarvoStatus Scan(Camera& camera, double delay, double width, std::vector<std::int32_t>& pixels,
                 std::int32_t& peak) {
  SetDDGTimes(kT0Ns, delay, width);
  if (TarvoStatus status = StartAcquisition(); status != ST_SUCCESS) return status;
  for (;;) {
    std::int32_t state = 0;
    if (TarvoStatus status = GetStatus(&state); status != ST_SUCCESS) return status;
    if (state == static_cast<std::int32_t>(ST_IDLE)) break;
    if (state != static_cast<std::int32_t>(ST_ACQUIRING)) return static_cast<TarvoStatus>(state);
    camera.slot.acquisitionEvent.Wait(kScanWaitMs);
  }
  const auto size = static_cast<std::uint32_t>(pixels.size());
  if (TarvoStatus status = GetAcquiredData(pixels.data(), size); status != ST_SUCCESS) {
    return status;
  }
  peak = std::max(0, *std::max_element(pixels.begin(), pixels.end()));
  return ST_SUCCESS;
}

struct Window {
  double start = 0.0;
  double width = 0.0;
};

// Halves the window towards the brighter half until it is no wider than the
// resolution; raises the gain while neither half shows the pulse.
TarvoStatus NarrowWindow(Camera& camera, SearchState& state, double resolution, Window& window,
                         std::vector<std::int32_t>& pixels, double* outDelay, double* outWidth) {
  int halvings = 0;
  while (resolution < window.width && window.width >= kSmallestWindowPs) {
    const double half = window.width / 2;
    std::int32_t pa = 0;
    std::int32_t pb = 0;
    if (TarvoStatus s = Scan(camera, window.start, half, pixels, pa); s != ST_SUCCESS) return s;
    if (TarvoStatus s = Scan(camera, window.start + half, window.width - half, pixels, pb);
        s != ST_SUCCESS) {
      return s;
    }
    if (pa < kPulseSeen && pb < kPulseSeen) {
      const std::int32_t gain = camera.settings().Gain;
      if (gain < kHighestSearchGain) {
        state.SendGain(gain + kGainStep);
        platform::SleepMs(kGainSettleMs);
        continue;
      }
      if (halvings == 0) {
        *outWidth = window.width;
        *outDelay = resolution;
        return ST_ARG2_INVALID;
      }
      break;
    }
    if (pa < pb) {
      window.start = std::trunc(window.start + half);
      window.width -= half;
    } else {
      window.width = half;
    }
    ++halvings;
  }
  return ST_SUCCESS;
}

// Steps the gate through the window 1000 ps at a time (as a 32-bit float, so
// the walk also ends where a step no longer moves it) and keeps the brightest.
TarvoStatus FineScan(Camera& camera, const Window& window, std::vector<std::int32_t>& pixels,
                     double& bestDelay, double& bestWidth) {
  std::int32_t best = 0;
  const double end = window.start + window.width;
  for (float d = static_cast<float>(window.start); d < end;) {
    std::int32_t peak = 0;
    if (TarvoStatus s = Scan(camera, d, window.width, pixels, peak); s != ST_SUCCESS) return s;
    if (peak > best) {
      best = peak;
      bestDelay = std::trunc(double{d});
      bestWidth = std::trunc(window.width);
    }
    const float next = d + kFineStepPs;
    if (!(next > d)) break;
    d = next;
  }
  return ST_SUCCESS;
}

}  // namespace

TarvoStatus TARVO_CALL GetDDGIOCPulses(int32_t* pulses) {
  return WithCamera(Needs::kController, Lock::kApi, [&](Camera& camera) {
    if (pulses == nullptr) return ST_ARG1_INVALID;
    float exposure = 0.0f;
    float accumulate = 0.0f;
    float kinetic = 0.0f;
    if (TarvoStatus s = GetAcquisitionTimings(&exposure, &accumulate, &kinetic); s != ST_SUCCESS) {
      return s;
    }
    const AcqData& s = camera.settings();
    const double lost = s.ReadMode == read_mode::kFullVerticalBinning
                            ? s.DetectorHeight * kFvbRowSeconds
                            : double{s.Shutter.ClosingTime()};
    const float frequency = static_cast<float>(s.DDGIOCFrequency);
    const double count = std::trunc((exposure - lost) * frequency + 0.5);
    *pulses = std::isfinite(count) && std::fabs(count) < 2147483647.0
                  ? static_cast<std::int32_t>(count)
                  : 0;
    return ST_SUCCESS;
  });
}

TarvoStatus TARVO_CALL GetDDGPulse(double window, double resolution, double* delay, double* width) {
  return WithCamera(Needs::kController, Lock::kNone, [&](Camera& camera) {
    if (!std::isfinite(window)) return ST_ARG1_INVALID;
    if (!std::isfinite(resolution)) return ST_ARG2_INVALID;
    if (delay == nullptr) return ST_ARG3_INVALID;
    if (width == nullptr) return ST_ARG4_INVALID;
    SearchState state(camera);
    state.SendGain(0);
    platform::SleepMs(kGainSettleMs);
    if (TarvoStatus s = SetReadMode(read_mode::kFullVerticalBinning); s != ST_SUCCESS) return s;
    if (TarvoStatus s = SetAcquisitionMode(acq_mode::kSingleScan); s != ST_SUCCESS) return s;
    const AcqData& s = camera.settings();
    const std::int32_t count = s.FVBHBin > 0 ? s.DetectorWidth / s.FVBHBin : 0;
    if (count <= 0) return ST_ERROR;
    std::vector<std::int32_t> pixels(static_cast<std::size_t>(count));

    Window search{0.0, window};
    if (TarvoStatus r = NarrowWindow(camera, state, resolution, search, pixels, delay, width);
        r != ST_SUCCESS) {
      return r;
    }
    if (search.width < resolution) search.width = resolution;
    double bestDelay = 0.0;
    double bestWidth = 0.0;
    if (TarvoStatus r = FineScan(camera, search, pixels, bestDelay, bestWidth); r != ST_SUCCESS)
      return r;
    *width = bestWidth;
    *delay = bestDelay < kT0Ps ? 0.0 : bestDelay - kT0Ps;
    return ST_SUCCESS;
  });
}
