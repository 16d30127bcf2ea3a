// Downloading the compiled sequencer program and pattern memory to the head's
// sequencer device, register by register or as one block, and remembering
// what the head was given so that unchanged texts are not sent again.
//
// The sent-text copies live in the camera's pattern store; a copy is taken
// only once its text has reached the head, so a failed download is repeated
// by the next one. A compiled text always holds its end line, so an empty
// copy never matches one. The debug switch keeps the texts off the head, and
// so out of the copies; only the instructions that an exposure change alters
// still go.
#include <algorithm>
#include <string>

#include "controller/head_program_text.h"
#include "controller/micro.h"
#include "device/camera_description.h"
#include "device/head_registers.h"
#include "device/usb_camera_types.h"
#include "patterns/pattern_store.h"
#include "platform/ini_file.h"
#include "platform/path.h"

namespace tarvo {
namespace {

// [System] Debug bit that keeps the sequencer texts off the head.
constexpr std::int32_t kDebugNoDownload = 4;
constexpr std::size_t kFirmwareNameCapacity = 261;
constexpr float kFirmwareStartMs = 3000.0f;
// The instructions of loop block 1 that an exposure change alters.
constexpr std::size_t kQuickInstructions = 4;
constexpr std::uint8_t kEmControlDownload = 4;
constexpr std::uint8_t kEmControlRun = 5;
constexpr std::uint8_t kPryzmRestartA = 0x49;
constexpr std::uint8_t kPryzmRestartB = 0x59;
constexpr std::size_t kPatternWordsAtMost = 512;
constexpr std::size_t kTrailingZeroWords = 4;

bool Ok(TarvoStatus status) { return status == ST_SUCCESS; }

// Keeps the first failure.
void Note(TarvoStatus& first, TarvoStatus status) {
  if (Ok(first) && !Ok(status)) first = status;
}

bool SameTexts(const PatternStore& store) {
  return store.SentProgramTexts == store.ProgramTexts &&
         store.SentPatternMemoryText == store.PatternMemoryText;
}

void RememberBlock(PatternStore& store, std::size_t block) {
  if (store.SentProgramTexts.size() < store.ProgramTexts.size()) {
    store.SentProgramTexts.resize(store.ProgramTexts.size());
  }
  store.SentProgramTexts[block] = store.ProgramTexts[block];
}

void ForgetSentTexts(PatternStore& store) {
  store.SentProgramTexts.clear();
  store.SentPatternMemoryText.reset();
}

}  // namespace

void Micro::AttachPatterns(PatternStore& store, CompileContext& context) {
  head_.Store = &store;
  head_.Context = &context;
  head_.Timing = std::make_unique<tarvo::SequencerProgramTiming>(store);
}

SequencerTiming* Micro::SequencerProgramTiming() {
  if (identity.I2CSequencerFlag == 0) return nullptr;
  return head_.Timing.get();
}

void Micro::FreeCompiledPatterns() {
  if (head_.Store != nullptr) FreePatternData(*head_.Store);
}

bool Micro::IsGalethCamera() {
  if (!identity.IsUsb) return false;
  std::int32_t type = 0;
  GetUsbCameraType(type);
  return IsGalethType(type);
}

bool Micro::DownloadSwitchedOff() {
  const std::int32_t debug = platform::ReadIniInt("System", "Debug", 0, identity.IniPath);
  return (debug & kDebugNoDownload) != 0;
}

TarvoStatus Micro::ProgramHeadRegisters(bool full) {
  PatternStore* store = head_.Store;
  // Texts of a build that failed are not the settings' own.
  if (store == nullptr || store->ProgramTexts.empty() || store->LastBuild != ProgramBuild::kBuilt)
    return ST_SUCCESS;
  if (SameTexts(*store)) return ST_SUCCESS;

  TarvoStatus status = ST_SUCCESS;
  if (identity.IsUsb || identity.EngineVersion > 100) {
    status = ProgramHeadRegistersUsb();
  } else {
    const std::uint8_t on[] = {head::kDownloadMode, 1};
    status = I2CBurstWrite(head::kSequencerDevice, on);
    if (!Ok(status)) return status;
    auto write = [&](std::int32_t reg, std::uint8_t value) {
      Note(status, I2CWrite(head::kSequencerDevice, reg, value));
    };
    write(head::kDownloadHold, 1);
    write(head::kDownloadSelect, 1);
    write(head::kSequencerRun, 0);
    write(head::kSequencerControl, 0);
    Note(status, WritePatternMemory());
    const head::LoopBlockRegisters& first = head::kLoopBlockRegisters[0];
    if (full) {
      Note(status, WriteHeadRegisterRanges(1, first.First, first.Strobe));
    } else {
      // An exposure change alters only these instructions: they go to the head
      // whether or not it holds the text, and whatever the debug switch says.
      auto lines = ParseSequencerText(store->ProgramTexts[0], kInstructionBytes);
      if (!lines) {
        Note(status, ST_INVALID_MODE);  // the rest of the download still ends it properly
      } else {
        lines->resize(std::min(lines->size(), kQuickInstructions));
        for (const auto& line : *lines) {
          for (std::size_t i = 0; i < line.size(); ++i)
            write(first.First + static_cast<std::int32_t>(i), line[i]);
          write(first.Strobe, 0);
        }
      }
    }
    for (int block = 2; block <= static_cast<int>(kLoopBlocksSent); ++block) {
      const head::LoopBlockRegisters& r = head::kLoopBlockRegisters[block - 1];
      Note(status, WriteHeadRegisterRanges(block, r.First, r.Strobe));
    }
    write(head::kSequencerControl, 0);
    write(head::kSequencerRun, 0);
    write(head::kSequencerRun, 1);
    write(head::kSequencerRun, 1);
    write(head::kDownloadSelect, 0);
  }
  if (Ok(status)) {
    if (!DownloadSwitchedOff()) store->SentProgramTexts = store->ProgramTexts;
  } else if (status != ST_INVALID_MODE) {
    // The head may be left between two programs: give it everything again.
    ForgetSentTexts(*store);
  }
  return status;
}

TarvoStatus Micro::WriteHeadRegisterRanges(int block, std::int32_t first, std::int32_t strobe) {
  PatternStore* store = head_.Store;
  if (DownloadSwitchedOff() || store == nullptr || store->ProgramTexts.empty()) return ST_SUCCESS;
  const auto index = static_cast<std::size_t>(block - 1);
  if (index >= store->ProgramTexts.size()) return ST_SUCCESS;
  const std::string& text = store->ProgramTexts[index];
  if (index < store->SentProgramTexts.size() && store->SentProgramTexts[index] == text)
    return ST_SUCCESS;
  auto lines = ParseSequencerText(text, kInstructionBytes);
  if (!lines || lines->size() * kInstructionBytes > kLoopBlockBytes) return ST_INVALID_MODE;
  for (const auto& line : *lines) {
    for (std::size_t i = 0; i < line.size(); ++i) {
      TarvoStatus status =
          I2CWrite(head::kSequencerDevice, first + static_cast<std::int32_t>(i), line[i]);
      if (!Ok(status)) return status;
    }
    TarvoStatus status = I2CWrite(head::kSequencerDevice, strobe, 0);
    if (!Ok(status)) return status;
  }
  RememberBlock(*store, index);
  return ST_SUCCESS;
}

TarvoStatus Micro::WritePatternMemory() {
  PatternStore* store = head_.Store;
  if (DownloadSwitchedOff() || store == nullptr || !store->PatternMemoryText) return ST_SUCCESS;
  if (store->SentPatternMemoryText == store->PatternMemoryText) return ST_SUCCESS;
  auto words = ParseSequencerText(*store->PatternMemoryText, kPatternWordBytes);
  if (!words || words->size() > kPatternWordsAtMost) return ST_INVALID_MODE;
  // Four zero words follow the last one; a memory without words is cleared.
  const std::size_t count = words->empty()
                                ? kPatternWordsAtMost
                                : std::min(words->size() + kTrailingZeroWords, kPatternWordsAtMost);
  words->resize(count, std::vector<std::uint8_t>(kPatternWordBytes, 0));
  for (const auto& word : *words) {
    for (std::size_t i = 0; i < word.size(); ++i) {
      TarvoStatus status = I2CWrite(
          head::kSequencerDevice, head::kPatternWordFirst + static_cast<std::int32_t>(i), word[i]);
      if (!Ok(status)) return status;
    }
    TarvoStatus status = I2CWrite(head::kSequencerDevice, head::kPatternCommit, 0);
    if (!Ok(status)) return status;
  }
  store->SentPatternMemoryText = store->PatternMemoryText;
  return ST_SUCCESS;
}

TarvoStatus Micro::ProgramHeadRegistersUsb() {
  PatternStore* store = head_.Store;
  if (DownloadSwitchedOff() || store == nullptr || store->ProgramTexts.empty()) return ST_SUCCESS;
  const std::string firmware = platform::ReadIniString("System", "Firmware", "ERROR",
                                                       kFirmwareNameCapacity, identity.IniPath);
  if (firmware.find("ERROR") == std::string::npos && !IsFirmwareRunning(0)) {
    LoadUsbFirmware(firmware, platform::DriveAndDirectory(identity.IniPath));
    DelayMs(kFirmwareStartMs);
  }
  auto image =
      BuildDownloadImage(store->PatternMemoryText.value_or(std::string{}), store->ProgramTexts);
  if (!image) return ST_INVALID_MODE;

  TarvoStatus status = I2CWrite(head::kSequencerDevice, head::kSequencerRun, 0);
  if (identity.IsUsb) {
    Note(status, I2CWrite(head::kSequencerDevice, head::kEmControl, kEmControlDownload));
    ResetHead();
    // A program that did not arrive whole is reported, and sent again next time.
    if (!device_->WriteHeadData(*image, {})) Note(status, ST_DRIVER_IO_FAILED);
    Note(status, I2CWrite(head::kSequencerDevice, head::kEmControl, kEmControlRun));
  } else {
    Note(status, I2CWrite(head::kSequencerDevice, head::kBlockDownloadStart, 0));
    Note(status, I2CBurstWrite(head::kSequencerDevice, *image));
  }
  if (DescriptionIsUsbPryzm(identity.Description)) {
    I2CWrite(head::kSequencerDevice, head::kUsbPryzmControl, kPryzmRestartA);
    I2CWrite(head::kSequencerDevice, head::kUsbPryzmControl, kPryzmRestartB);
  }
  Note(status, I2CWrite(head::kSequencerDevice, head::kSequencerRun, 1));
  if (Ok(status)) store->SentPatternMemoryText = store->PatternMemoryText;
  return status;
}

}  // namespace tarvo
