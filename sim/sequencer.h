// A simulated head's clock sequencer: it runs the programs in a SequencerMemory
// (sequencer_format.h) on a ClockedSensor and counts the clocks they take.
//
// Whatever a pattern or block does when run once, it does again on every repeat,
// so a target that leaves the charge alone (no action line, the same levels in
// every word, no wait for the trigger) is not run pass by pass: its repeats cost
// one multiplication. An exposure of hours therefore runs at once, while every
// pixel that is read out is clocked through the sensor.
//
// The sequencer runs only inside Run(), on the caller's thread; one thread uses
// it at a time.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "sequencer_memory.h"
#include "sequencer_sensor.h"

namespace tarvo::sim {

class SequencerListener {
 public:
  virtual ~SequencerListener() = default;
  // A converted pixel, in the order the program converts them.
  virtual void Pixel(std::uint64_t charge) = 0;
  // Exposure k (from 1 since the start) lit the sensor from clock `start` to
  // clock `end`: the clocks of the words that had the exposing line set.
  virtual void Exposure(std::uint32_t k, std::uint64_t start, std::uint64_t end) = 0;
};

enum class SequencerState {
  kStopped,            // never started, or stopped
  kRunning,            // started; Run() goes on
  kWaitingForTrigger,  // at an instruction that waits for the external trigger
  kFinished,           // the program came to its end
  kFault,              // the program ran off the memory; see FaultText()
};

struct RunLimits {
  static constexpr std::uint64_t kNoLimit = std::numeric_limits<std::uint64_t>::max();
  // Run() returns at the first point at or after this clock where it can
  // pause: between two passes of an instruction.
  std::uint64_t until_clock = kNoLimit;
  // ... or once it has converted this many pixels in this call.
  std::uint64_t pixels = kNoLimit;
};

class Sequencer {
 public:
  // All three must outlive the sequencer.
  Sequencer(const SequencerMemory& memory, ClockedSensor& sensor, SequencerListener& listener);

  // Starts the program from the block of loop block 5 at instruction 0, with the
  // clock and the exposure count at 0. The sensor keeps its charge.
  void Start();
  void Stop();
  // The external trigger: lets a waiting instruction start, `waited` clocks
  // later than it began to wait. A trigger while nothing waits is lost.
  void Trigger(std::uint64_t waited = 0);

  // Runs until the program ends, waits, faults or reaches a limit.
  SequencerState Run(const RunLimits& limits = {});

  SequencerState State() const { return state_; }
  std::uint64_t Clock() const { return clock_; }
  std::uint32_t Exposures() const { return exposures_; }
  bool ShutterOpen() const { return shutter_open_; }
  const std::string& FaultText() const { return fault_; }

 private:
  // What one run of a pattern or block does.
  struct Span {
    bool known = false;
    bool fault = false;
    bool idle = false;         // leaves the charge alone and holds `levels` throughout
    std::uint64_t levels = 0;  // of the first word
    std::uint64_t clocks = 0;  // of one run, saturated
  };
  // Where the program is in one loop block.
  struct Cursor {
    int loop_block = 0;
    int index = 0;  // the instruction being run
    std::uint32_t passes_left = 0;
    bool begun = false;  // its passes are counted
  };

  const Span& PatternSpan(std::uint32_t address);
  const Span& BlockSpan(int loop_block, std::uint32_t start);
  const Span& TargetSpan(int loop_block, std::uint32_t address);
  void ForgetSpansIfStale();

  // One step of the program at the innermost cursor; false when it must pause.
  bool Step(const RunLimits& limits, std::uint64_t& pixels);
  void SkipIdlePasses(Cursor& cursor, const Span& span, const RunLimits& limits);
  void RunPattern(std::uint32_t address, std::uint64_t& pixels);
  void SetLevels(std::uint64_t levels);
  void Fail(std::string text);

  const SequencerMemory& memory_;
  ClockedSensor& sensor_;
  SequencerListener& listener_;

  SequencerState state_ = SequencerState::kStopped;
  std::vector<Cursor> cursors_;  // loop block 5 first
  std::uint64_t clock_ = 0;
  std::uint32_t exposures_ = 0;
  std::uint64_t exposure_start_ = 0;
  bool exposing_ = false;
  bool shutter_open_ = false;
  bool triggered_ = false;
  std::string fault_;

  std::uint64_t spans_generation_ = 0;
  std::array<Span, sequencer::kPatternWords> pattern_spans_{};
  std::array<std::array<Span, sequencer::kProgramDepth>, sequencer::kLoopBlocks> block_spans_{};
};

}  // namespace tarvo::sim
