// The head logic (0x70): its registers, the loading of the sequencer's memory,
// and the program's run (sim_head.h).
#include <algorithm>
#include <limits>

#include "head_registers.h"
#include "sim_head.h"

namespace tarvo::sim {
namespace {

namespace reg = head_register;

constexpr std::uint32_t kMaxPixel = std::numeric_limits<std::uint32_t>::max();

}  // namespace

void SimHead::Listener::Pixel(std::uint64_t charge) {
  if (pixels == nullptr) return;
  pixels->push_back(static_cast<std::uint32_t>(std::min<std::uint64_t>(charge, kMaxPixel)));
}

void SimHead::Listener::Exposure(std::uint32_t, std::uint64_t, std::uint64_t) {}

bool SimHead::LogicWrite(std::span<const std::uint8_t> bytes) {
  if (download_armed_) return DownloadBytes(bytes);
  logic_pointer_ = bytes[0];
  bool acknowledged = true;
  for (std::uint8_t value : bytes.subspan(1)) {
    acknowledged = LogicRegisterWritten(logic_pointer_++, value) && acknowledged;
  }
  return acknowledged;
}

// Download bytes arrive only while the sequencer stands still, and no more than
// the memory holds.
bool SimHead::DownloadBytes(std::span<const std::uint8_t> bytes) {
  download_armed_ = false;
  if (running_ || download_.size() + bytes.size() > sequencer::kImageBytes) return false;
  download_.insert(download_.end(), bytes.begin(), bytes.end());
  if (download_.size() == sequencer::kImageBytes) {
    memory_.LoadImage(download_);
    download_.clear();
    program_loaded_ = true;
    ++block_downloads_;
  }
  return true;
}

bool SimHead::CanCommit() const {
  return (logic_registers_[reg::kLoadMode] & reg::kRunBit) != 0 && !running_;
}

// The latch of a pattern word or of an instruction of loop block 1 to 5 goes
// to the next place in its memory.
bool SimHead::CommitWord() {
  if (!CanCommit()) return false;
  std::array<std::uint8_t, sequencer::kWordBytes> word{};
  std::copy_n(logic_registers_.begin() + reg::kPatternLatch, word.size(), word.begin());
  if (!memory_.WritePatternWord(next_word_, word)) return false;
  ++next_word_;
  ++word_commits_;
  return true;
}

bool SimHead::CommitInstruction(std::size_t block) {
  if (!CanCommit()) return false;
  std::array<std::uint8_t, sequencer::kInstructionBytes> instruction{};
  std::copy_n(logic_registers_.begin() + reg::kInstructionPorts[block].latch, instruction.size(),
              instruction.begin());
  const int loop_block = static_cast<int>(block) + 1;
  if (!memory_.WriteInstruction(loop_block, next_instruction_[block], instruction)) return false;
  ++next_instruction_[block];
  ++instruction_commits_;
  if (loop_block == sequencer::kLoopBlocks) program_loaded_ = true;
  return true;
}

// Answers whether the head took the write: commits outside load mode are refused.
bool SimHead::LogicRegisterWritten(std::uint8_t number, std::uint8_t value) {
  logic_registers_[number] = value;
  if (intensifier_) intensifier_->LogicWritten(number, logic_registers_);
  const bool set = (value & reg::kRunBit) != 0;
  if (number == reg::kPatternCommit) return CommitWord();
  for (std::size_t block = 0; block < reg::kInstructionPorts.size(); ++block) {
    if (number == reg::kInstructionPorts[block].strobe) return CommitInstruction(block);
  }
  switch (number) {
    case reg::kLoadMode:
      if (set) {
        next_word_ = 0;
        next_instruction_.fill(0);
      }
      break;
    case reg::kArmDownload:
      download_armed_ = true;
      break;
    case reg::kSequencerRun:
      if (!set) {
        StopProgram();
      } else if (!running_) {
        running_ = true;
        StartProgram();
      }
      break;
    case reg::kStartLine:
      if (set && running_) StartProgram();
      break;
    case reg::kOutputSelect:
      sensor_.SelectOutput(value == 0 ? SensorOutput::kElectronMultiplying
                                      : SensorOutput::kConventional);
      break;
    default:
      break;
  }
  return true;
}

// The program starts over; the exposures it took so far still count.
void SimHead::StartProgram() {
  if (!program_loaded_) return;
  if (started_in_acquisition_ && sequencer_->Exposures() != 0) {
    listener_.first_exposure += sequencer_->Exposures();
    LightSensor();
  }
  sequencer_->Start();
  started_in_acquisition_ = true;
}

void SimHead::StopProgram() {
  running_ = false;
  download_.clear();
  download_armed_ = false;
  sequencer_->Stop();
}

void SimHead::SetScene(SceneLight scene) {
  scene_ = std::move(scene);
  LightSensor();
}

// The sequencer counts the exposures of its program's run; the scene sees those
// of the acquisition. Without earlier runs the sensor calls the scene directly.
// On the intensified head the light passes the intensifier's gate.
void SimHead::LightSensor() {
  const std::uint32_t earlier = listener_.first_exposure;
  SceneLight light = scene_;
  if (scene_ && earlier != 0) {
    light = [scene = scene_, earlier](std::int32_t x, std::int32_t y, std::uint32_t k) {
      return scene(x, y, k + earlier);
    };
  }
  if (light && intensifier_) {
    light = [light = std::move(light), gate = intensifier_.get(), earlier](
                std::int32_t x, std::int32_t y, std::uint32_t k) {
      return gate->Pass(light(x, y, k), k + earlier);
    };
  }
  sensor_.SetScene(std::move(light));
}

void SimHead::BeginAcquisition() {
  sensor_.Clear();
  if (intensifier_) intensifier_->BeginAcquisition();
  listener_.first_exposure = 0;
  LightSensor();
  started_in_acquisition_ = false;
  if (running_) StartProgram();
}

HeadReadOut SimHead::ReadPixels(std::size_t count) {
  HeadReadOut readout;
  if (running_ && program_loaded_ && started_in_acquisition_) {
    listener_.pixels = &readout.pixels;
    readout.state = sequencer_->Run({.pixels = count});
    listener_.pixels = nullptr;
  }
  readout.clock = sequencer_->Clock();
  readout.exposures = listener_.first_exposure + sequencer_->Exposures();
  if (!started_in_acquisition_) readout.exposures = 0;
  return readout;
}

void SimHead::Trigger() { sequencer_->Trigger(); }

bool SimHead::Running() const {
  const SequencerState state = sequencer_->State();
  return running_ && program_loaded_ &&
         (state == SequencerState::kRunning || state == SequencerState::kWaitingForTrigger);
}

const std::string& SimHead::FaultText() const { return sequencer_->FaultText(); }

}  // namespace tarvo::sim
