// The card's thread on a sequencer head: the head makes the pixels by running
// the program it was sent, and the card takes each read-out's pixels (as many as
// the row-event table reads) from it, adds the accumulations of an image and
// hands them to the driver, as it does with the pixels it forms itself.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>

#include "acquisition_engine.h"
#include "head_slot.h"
#include "scene.h"
#include "sequencer.h"

namespace tarvo::sim {
namespace {

constexpr double kHeadClockSeconds = 25e-9;

// Keeps the first charge of a run that is not 0.
class FirstCharge final : public SequencerListener {
 public:
  void Pixel(std::uint64_t charge) override {
    if (charge_ == 0) charge_ = charge;
  }
  void Exposure(std::uint32_t, std::uint64_t, std::uint64_t) override {}
  std::uint64_t charge() const { return charge_; }

 private:
  std::uint64_t charge_ = 0;
};

// The rows of the image area below the exposed rows of fast kinetics, which the
// program says by the rows it passes before it reads the first exposure: a dry
// run of the head's program on a sensor of its shape, on which the first
// exposure leaves in column 1 of each image row the row's number, shows where
// the read-out starts. A binned row holds the sum of its `vbin` rows.
std::int32_t FastKineticsOffset(const SimHead& head, std::uint64_t pixels, std::uint32_t vbin) {
  constexpr int kMostRuns = 8;  // triggers and pauses of the dry run
  ClockedSensor probe(head.sensor_geometry());
  probe.SetScene([](std::int32_t x, std::int32_t y, std::uint32_t k) -> std::uint32_t {
    return x == 1 && k == 1 ? static_cast<std::uint32_t>(y) : 0;
  });
  FirstCharge first;
  Sequencer dry(head.memory(), probe, first);
  dry.Start();
  for (int run = 0; run < kMostRuns && first.charge() == 0; ++run) {
    const SequencerState state = dry.Run({.pixels = pixels});
    if (state == SequencerState::kWaitingForTrigger) {
      dry.Trigger();
    } else if (state != SequencerState::kRunning) {
      break;
    }
  }
  const std::uint64_t v = std::max<std::uint32_t>(vbin, 1);
  const std::uint64_t spread = v * (v - 1) / 2;  // rows 0 .. v - 1 above the lowest
  if (first.charge() <= spread) return 0;
  return std::max(static_cast<std::int32_t>((first.charge() - spread) / v) - 1, 0);
}

// The light on the head's sensor. In fast kinetics the mask leaves only the
// exposed rows open, those at the offset that the program reads them from,
// and the scene counts them from 1.
SceneLight HeadLight(const AcquisitionPlan& plan) {
  auto scene = std::make_shared<SceneCharge>(plan.scene, plan.geometry, plan.seed);
  if (plan.block[block::kAcquisitionMode] != kModeFastKinetics) {
    return [scene](std::int32_t x, std::int32_t y, std::uint32_t k) { return scene->At(x, y, k); };
  }
  const auto rows = static_cast<std::int32_t>(plan.block[block::kFastKineticsRows]);
  const std::uint32_t vbin = plan.table.groups.empty() ? 1 : plan.table.groups.front().vbin;
  const std::int32_t offset = plan.head->With([&](SimHead* head) {
    return head == nullptr ? 0 : FastKineticsOffset(*head, plan.table.Pixels(), vbin);
  });
  return [scene, rows, offset](std::int32_t x, std::int32_t y, std::uint32_t k) -> std::uint32_t {
    const std::int32_t exposed = y - offset;
    return exposed >= 1 && exposed <= rows ? scene->At(x, exposed, k) : 0;
  };
}

// One read-out of `count` pixels. A program waiting for the trigger gets it at
// once; one that ends, stops or faults first leaves the read-out short.
HeadReadOut TakeReadOut(HeadSlot& slot, std::size_t count) {
  return slot.With([&](SimHead* head) {
    HeadReadOut readout;
    while (head != nullptr && readout.pixels.size() < count) {
      HeadReadOut part = head->ReadPixels(count - readout.pixels.size());
      readout.pixels.insert(readout.pixels.end(), part.pixels.begin(), part.pixels.end());
      readout.state = part.state;
      readout.clock = part.clock;
      readout.exposures = part.exposures;
      if (part.state != SequencerState::kWaitingForTrigger) break;
      head->Trigger();
    }
    return readout;
  });
}

}  // namespace

void AcquisitionEngine::RunOnHead(AcquisitionPlan plan) {
  HeadSlot& slot = *plan.head;
  const std::uint32_t images = plan.block[block::kImages];
  const std::uint32_t accumulations =
      plan.block[block::kAcquisitionMode] == kModeFastKinetics
          ? 1
          : std::max<std::uint32_t>(plan.block[block::kAccumulations], 1);
  const std::size_t pixels = plan.table.Pixels();
  const SceneLight light = HeadLight(plan);
  slot.With([&](SimHead* head) {
    if (head == nullptr) return;
    head->SetScene(light);
    head->BeginAcquisition();
  });

  std::uint64_t clock = 0;
  std::vector<std::uint32_t> sum;
  for (std::uint32_t image = 1; image <= images && image != 0; ++image) {
    if (!WaitUntilReleased(image)) return;
    for (std::uint32_t a = 1; a <= accumulations; ++a) {
      HeadReadOut readout = TakeReadOut(slot, pixels);
      // A head that makes no more pixels leaves the card waiting, as it would
      // the hardware's, until the host aborts.
      if (readout.pixels.size() < pixels) {
        std::lock_guard lock(mutex_);
        card_running_ = false;
        return;
      }
      // A program started again counts its clock from 0.
      const std::uint64_t elapsed = readout.clock >= clock ? readout.clock - clock : readout.clock;
      clock = readout.clock;
      if (!Pause(static_cast<double>(elapsed) * kHeadClockSeconds)) return;
      if (a == 1) {
        sum = std::move(readout.pixels);
      } else {
        std::transform(sum.begin(), sum.end(), readout.pixels.begin(), sum.begin(), std::plus<>());
      }
      if (!Deliver({readout.exposures, a, a == accumulations, sum})) return;
    }
  }
  std::lock_guard lock(mutex_);
  card_running_ = false;
}

}  // namespace tarvo::sim
