#include "sequencer.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

namespace tarvo::sim {
namespace {

constexpr std::uint64_t kMaxClock = std::numeric_limits<std::uint64_t>::max();

std::uint64_t SaturatingAdd(std::uint64_t a, std::uint64_t b) {
  return a > kMaxClock - b ? kMaxClock : a + b;
}

std::uint64_t SaturatingMultiply(std::uint64_t a, std::uint64_t b) {
  if (a != 0 && b > kMaxClock / a) return kMaxClock;
  return a * b;
}

std::uint64_t WordClocks(std::uint64_t word) {
  return sequencer::kDwellClocks[(word >> sequencer::kDwellShift) & sequencer::kDwellMask] + 1u;
}

}  // namespace

Sequencer::Sequencer(const SequencerMemory& memory, ClockedSensor& sensor,
                     SequencerListener& listener)
    : memory_(memory), sensor_(sensor), listener_(listener) {}

void Sequencer::Start() {
  ForgetSpansIfStale();
  cursors_.assign(1, Cursor{sequencer::kLoopBlocks, 0});
  clock_ = 0;
  exposures_ = 0;
  exposing_ = false;
  shutter_open_ = false;
  triggered_ = false;
  fault_.clear();
  state_ = SequencerState::kRunning;
}

void Sequencer::Stop() {
  cursors_.clear();
  state_ = SequencerState::kStopped;
}

void Sequencer::Trigger(std::uint64_t waited) {
  if (state_ != SequencerState::kWaitingForTrigger) return;
  clock_ = SaturatingAdd(clock_, waited);
  triggered_ = true;
  state_ = SequencerState::kRunning;
}

SequencerState Sequencer::Run(const RunLimits& limits) {
  ForgetSpansIfStale();
  std::uint64_t pixels = 0;
  while (state_ == SequencerState::kRunning && Step(limits, pixels)) {
  }
  return state_;
}

bool Sequencer::Step(const RunLimits& limits, std::uint64_t& pixels) {
  if (cursors_.empty()) {
    state_ = SequencerState::kFinished;
    return false;
  }
  if (clock_ >= limits.until_clock || pixels >= limits.pixels) return false;
  if (clock_ == kMaxClock) {
    Fail("the program runs longer than the clock counts");
    return false;
  }
  Cursor& cursor = cursors_.back();
  const SequencerInstruction instruction = memory_.Instruction(cursor.loop_block, cursor.index);
  if (!cursor.begun) {
    if (instruction.wait_for_trigger && !triggered_) {
      state_ = SequencerState::kWaitingForTrigger;
      return false;
    }
    triggered_ = false;
    cursor.begun = true;
    cursor.passes_left = instruction.repeats;
  }
  if (cursor.passes_left == 0) {
    if (instruction.last_in_block) {
      cursors_.pop_back();
    } else if (cursor.index + 1 == sequencer::kProgramDepth) {
      Fail(fmt::format("loop block {} runs past its last instruction", cursor.loop_block));
    } else {
      ++cursor.index;
      cursor.begun = false;
    }
    return true;
  }
  const Span& span = TargetSpan(cursor.loop_block, instruction.address);
  if (span.fault) {
    Fail(fmt::format("instruction {} of loop block {} runs off the memory", cursor.index,
                     cursor.loop_block));
    return false;
  }
  if (span.idle) {
    SkipIdlePasses(cursor, span, limits);
    return true;
  }
  --cursor.passes_left;
  if (cursor.loop_block == 1) {
    RunPattern(instruction.address, pixels);
  } else {
    const int below = cursor.loop_block - 1;
    cursors_.push_back(Cursor{below, static_cast<int>(instruction.address)});
  }
  return true;
}

void Sequencer::SkipIdlePasses(Cursor& cursor, const Span& span, const RunLimits& limits) {
  std::uint64_t passes = cursor.passes_left;
  if (limits.until_clock != RunLimits::kNoLimit) {
    // As many passes as reach the limit, and at least one.
    const std::uint64_t remaining = limits.until_clock - clock_;
    const std::uint64_t reaching = remaining / span.clocks + (remaining % span.clocks != 0 ? 1 : 0);
    passes = std::min(passes, std::max<std::uint64_t>(1, reaching));
  }
  SetLevels(span.levels);
  clock_ = SaturatingAdd(clock_, SaturatingMultiply(passes, span.clocks));
  cursor.passes_left -= static_cast<std::uint32_t>(passes);
}

void Sequencer::RunPattern(std::uint32_t address, std::uint64_t& pixels) {
  for (std::uint32_t at = address;; ++at) {
    const std::uint64_t word = memory_.PatternWord(static_cast<int>(at));
    SetLevels(word & sequencer::line::kLevels);
    if (const std::optional<std::uint64_t> charge = sensor_.Clock(word)) {
      listener_.Pixel(*charge);
      ++pixels;
    }
    clock_ = SaturatingAdd(clock_, WordClocks(word));
    if ((word & sequencer::kLastWord) != 0) return;  // the span saw the mark before the end
  }
}

void Sequencer::SetLevels(std::uint64_t levels) {
  shutter_open_ = (levels & sequencer::line::kShutterOpen) != 0;
  const bool exposing = (levels & sequencer::line::kExposing) != 0;
  if (exposing == exposing_) return;
  exposing_ = exposing;
  if (exposing) {
    exposure_start_ = clock_;
    return;
  }
  ++exposures_;
  sensor_.Expose(exposures_);
  listener_.Exposure(exposures_, exposure_start_, clock_);
}

void Sequencer::Fail(std::string text) {
  fault_ = std::move(text);
  cursors_.clear();
  state_ = SequencerState::kFault;
}

const Sequencer::Span& Sequencer::TargetSpan(int loop_block, std::uint32_t address) {
  return loop_block == 1 ? PatternSpan(address) : BlockSpan(loop_block - 1, address);
}

const Sequencer::Span& Sequencer::PatternSpan(std::uint32_t address) {
  Span& span = pattern_spans_[address % sequencer::kPatternWords];
  if (span.known) return span;
  span = Span{.known = true, .idle = true};
  span.levels = memory_.PatternWord(static_cast<int>(address)) & sequencer::line::kLevels;
  for (std::uint32_t at = address;; ++at) {
    if (at >= sequencer::kPatternWords) {
      span.fault = true;
      return span;
    }
    const std::uint64_t word = memory_.PatternWord(static_cast<int>(at));
    if ((word & sequencer::line::kActions) != 0 ||
        (word & sequencer::line::kLevels) != span.levels) {
      span.idle = false;
    }
    span.clocks = SaturatingAdd(span.clocks, WordClocks(word));
    if ((word & sequencer::kLastWord) != 0) return span;
  }
}

// The spans of the loop block below are all a block's span needs, so filling
// them cannot touch this one.
const Sequencer::Span& Sequencer::BlockSpan(int loop_block, std::uint32_t start) {
  Span& span = block_spans_[static_cast<std::size_t>(loop_block - 1)][start];
  if (span.known) return span;
  span = Span{.known = true, .idle = true};
  for (int index = static_cast<int>(start);; ++index) {
    if (index == sequencer::kProgramDepth) {
      span.fault = true;
      return span;
    }
    const SequencerInstruction instruction = memory_.Instruction(loop_block, index);
    const Span& target = TargetSpan(loop_block, instruction.address);
    if (target.fault) {
      span.fault = true;
      return span;
    }
    if (index == static_cast<int>(start)) span.levels = target.levels;
    if (!target.idle || instruction.wait_for_trigger || target.levels != span.levels) {
      span.idle = false;
    }
    span.clocks =
        SaturatingAdd(span.clocks, SaturatingMultiply(instruction.repeats, target.clocks));
    if (instruction.last_in_block) return span;
  }
}

void Sequencer::ForgetSpansIfStale() {
  if (spans_generation_ == memory_.Generation()) return;
  pattern_spans_.fill(Span{});
  for (auto& spans : block_spans_) spans.fill(Span{});
  spans_generation_ = memory_.Generation();
}

}  // namespace tarvo::sim
