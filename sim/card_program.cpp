#include "card_program.h"

#include <algorithm>

#include "accessories/zpt/sim_zpt.h"
#include "card_replies.h"

namespace tarvo::sim {
namespace {

constexpr std::uint32_t kParameterBlockBytes = 24;
// I2C device addresses have seven bits; a burst read moves at most the USB image
// of the largest head record.
constexpr std::uint32_t kLastI2CAddress = 0x7F;
constexpr std::uint32_t kLongestI2CRead = 16 * 255;

// Text words arrive with the first byte of each whole word in its most significant
// position; a final partial word arrives as stored, its first byte lowest.
std::vector<std::uint8_t> TextBytes(std::span<const std::uint32_t> words, std::uint32_t size) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(size);
  for (std::uint32_t i = 0; i < size; ++i) {
    std::uint32_t word = words[i / 4];
    bool whole = i / 4 < size / 4;
    unsigned shift = whole ? 24 - 8 * (i % 4) : 8 * (i % 4);
    bytes.push_back(static_cast<std::uint8_t>(word >> shift));
  }
  return bytes;
}

// Other blocks arrive as stored in memory: four bytes in order make one
// little-endian word.
std::vector<std::uint8_t> StoredBytes(std::span<const std::uint32_t> words, std::uint32_t size) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(size);
  for (std::uint32_t i = 0; i < size; ++i) {
    bytes.push_back(static_cast<std::uint8_t>(words[i / 4] >> (8 * (i % 4))));
  }
  return bytes;
}

bool FpgaImageValid(std::span<const std::uint8_t> image, const FpgaHeader& header) {
  if (header.length < kFpgaHeaderBytes || header.length > image.size()) return false;
  if ((header.length + 3) / 4 * 4 != image.size()) return false;
  return Digest(image.subspan(kFpgaHeaderBytes, header.length - kFpgaHeaderBytes)) == header.digest;
}

}  // namespace

Response CardProgram::Execute(const CommandWords& command, std::span<const std::uint32_t> data,
                              bool checksum_ok) {
  std::uint32_t code = command[0];
  switch (code) {
    case cmd::kLoadText:
      return LoadText(command, data, checksum_ok);
    case cmd::kLoadData:
      return LoadData(command, data, checksum_ok);
    case cmd::kLoadFpga:
      return LoadFpga(command, data, checksum_ok);
    case cmd::kHardwareVersion:
      return Answer(Accept(code, options_.hardware_version[0], options_.hardware_version[1]));
    case cmd::kFirmwareVersion:
      return FirmwareVersion();
    default:
      break;
  }
  if (!Running()) return Refuse(code, refusal::kNotAvailable);
  if (DataPhaseOf(command).present && !checksum_ok) return Refuse(code, refusal::kBadDataBlock);
  return Dispatch(command, data);
}

bool CardProgram::Running() const { return options_.card_type == 1 || identity_.has_value(); }

Response CardProgram::Dispatch(const CommandWords& command, std::span<const std::uint32_t> data) {
  std::uint32_t code = command[0];
  switch (code) {
    case cmd::kSetCooler:
      return SetCooler(command);
    case cmd::kReadCooler:
      return ReadCooler();
    case cmd::kParameterBlock:
      return StoreParameterBlock(command, data);
    case cmd::kControllerMode:
      controller_mode_ = command[1];
      return Answer(Accept(code));
    case cmd::kCoolerRamp:
      cooler_ramp_ = {command[1], command[2]};
      return Answer(Accept(code));
    case cmd::kAcquisitionBlock:
      return StoreAcquisitionBlock(command, data);
    case cmd::kRowTable:
      return StoreRowTable(command, data);
    case cmd::kGateFlag:
      gate_flag_ = command[1];
      return Answer(Accept(code));
    case cmd::kStartAcquisition:
      return StartAcquisition(command);
    case cmd::kInAuxPort:
    case cmd::kOutAuxPort:
      return AuxPort(command);
    case cmd::kShutterWord:
      return StoreShutterWord(command);
    case cmd::kCommand23:
    case cmd::kBaselineClamp:
    case cmd::kPciMode:
      return StoreSetting(command);
    case cmd::kAbortAcquisition:
      return AbortAcquisition(command);
    case cmd::kI2CWrite:
    case cmd::kI2CRead:
    case cmd::kI2CBurstWrite:
    case cmd::kI2CBurstRead:
    case cmd::kI2CReset:
      return I2CTransfer(command, data);
    case cmd::kTimedTransfer:
    case cmd::kTimedMove:
      return TimedAccessoryCommand(command, data);
    default:
      return Refuse(code, refusal::kNotAvailable);
  }
}

Response CardProgram::LoadText(const CommandWords& command, std::span<const std::uint32_t> data,
                               bool checksum_ok) {
  // A new text replaces the running program; it runs once its data section confirms it.
  identity_.reset();
  text_.clear();
  text_bytes_ = command[1];
  if (!checksum_ok || command[1] == 0) return Refuse(command[0], refusal::kBadSection);
  text_ = TextBytes(data, command[1]);
  return Answer(Accept(command[0]));
}

Response CardProgram::LoadData(const CommandWords& command, std::span<const std::uint32_t> data,
                               bool checksum_ok) {
  if (!checksum_ok) return Refuse(command[0], refusal::kBadSection);
  std::vector<std::uint8_t> bytes = StoredBytes(data, command[1]);
  data_bytes_ = command[1];
  std::optional<ProgramIdentity> identity = ReadIdentity(bytes);
  if (identity && !text_.empty() && identity->text_size == text_.size() &&
      identity->text_digest == Digest(text_)) {
    identity_ = identity;
  }
  return Answer(Accept(command[0]));
}

Response CardProgram::LoadFpga(const CommandWords& command, std::span<const std::uint32_t> data,
                               bool checksum_ok) {
  fpga_variant_.reset();
  fpga_bytes_ = command[1];
  if (!checksum_ok) return Answer(Accept(command[0], kFpgaRefused));
  std::vector<std::uint8_t> image = StoredBytes(data, command[1]);
  std::optional<FpgaHeader> header = ReadFpgaHeader(image);
  if (!header || !FpgaImageValid(image, *header)) return Answer(Accept(command[0], kFpgaRefused));
  fpga_variant_ = header->variant;
  return Answer(Accept(command[0], kFpgaConfigured));
}

Response CardProgram::FirmwareVersion() const {
  if (options_.card_type == 1)
    return Answer(Accept(cmd::kFirmwareVersion, options_.builtin_firmware));
  if (!identity_) return Answer(Accept(cmd::kFirmwareVersion));
  std::uint32_t firmware = (identity_->eprom_version << 16) | (identity_->program_version & 0xFFFF);
  return Answer(Accept(cmd::kFirmwareVersion, firmware, identity_->build));
}

Response CardProgram::SetCooler(const CommandWords& command) {
  if (command[1] > kCoolerMaxCode && command[1] != kCoolerOff) {
    return Refuse(command[0], refusal::kNotAvailable);
  }
  cooler_code_ = command[1];
  return Answer(Accept(command[0]));
}

Response CardProgram::ReadCooler() {
  std::uint32_t target = cooler_code_ == kCoolerOff ? kAmbientReading : cooler_code_;
  if (cooler_reading_ < target) {
    cooler_reading_ = std::min(target, cooler_reading_ + kCoolerStep);
  } else {
    cooler_reading_ = std::max(target, cooler_reading_ - std::min(cooler_reading_, kCoolerStep));
  }
  return Answer(Accept(cmd::kReadCooler, cooler_reading_));
}

Response CardProgram::StoreParameterBlock(const CommandWords& command,
                                          std::span<const std::uint32_t> data) {
  if (command[1] != kParameterBlockBytes) return Refuse(command[0], refusal::kNotAvailable);
  std::array<std::int32_t, 6> block{};
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::int32_t>(data[i]);
  parameter_block_ = block;
  return Answer(Accept(command[0]));
}

// The card's I2C bus carries the head's chips, when its profile has a head, and
// the accessories attached to it; a transfer that no chip acknowledges is
// refused. A burst write first confirms that its bytes arrived, then reports the
// bus's answer.
Response CardProgram::I2CTransfer(const CommandWords& command,
                                  std::span<const std::uint32_t> data) {
  const std::uint32_t code = command[0];
  if (code == cmd::kI2CReset) return Answer(Accept(code));
  const auto device = static_cast<std::uint8_t>(command[1]);
  const auto byte = [](std::uint32_t word) { return static_cast<std::uint8_t>(word); };
  // Whether a chip took the transfer: the head's first, then an accessory's;
  // nothing answers an address beyond seven bits.
  const auto on_bus = [&](auto&& on_head, auto&& on_accessory) {
    if (command[1] > kLastI2CAddress) return false;
    const bool head_took =
        head_.With([&](SimHead* head) { return head != nullptr && on_head(*head); });
    return head_took || (accessories_.Answers(device) && on_accessory());
  };
  switch (code) {
    case cmd::kI2CWrite: {
      const std::uint8_t reg = byte(command[2]);
      const std::uint8_t value = byte(command[3]);
      const bool acknowledged =
          on_bus([&](SimHead& head) { return head.Write(device, reg, value); },
                 [&] { return accessories_.Write(device, reg, value); });
      return acknowledged ? Answer(Accept(code)) : Refuse(code, refusal::kNoAcknowledge);
    }
    case cmd::kI2CRead: {
      const std::uint8_t reg = byte(command[2]);
      std::uint8_t value = 0;
      const auto take = [&](std::optional<std::uint8_t> read) {
        value = read.value_or(0);
        return read.has_value();
      };
      const bool acknowledged = on_bus([&](SimHead& head) { return take(head.Read(device, reg)); },
                                       [&] { return take(accessories_.Read(device, reg)); });
      return acknowledged ? Answer(Accept(code, value)) : Refuse(code, refusal::kNoAcknowledge);
    }
    case cmd::kI2CBurstWrite: {
      std::vector<std::uint8_t> bytes(data.size());
      std::transform(data.begin(), data.end(), bytes.begin(), byte);
      const bool acknowledged =
          on_bus([&](SimHead& head) { return head.BurstWrite(device, bytes); },
                 [&] { return accessories_.BurstWrite(device, bytes); });
      const ReplyWords bus =
          acknowledged ? Accept(code) : ReplyWords{code, refusal::kNoAcknowledge, 0};
      return {{Accept(code), bus}, {}};
    }
    default: {  // burst read
      if (command[2] > kLongestI2CRead) return Refuse(code, refusal::kNoAcknowledge);
      std::vector<std::uint8_t> bytes(command[2]);
      const bool acknowledged = on_bus([&](SimHead& head) { return head.BurstRead(device, bytes); },
                                       [&] { return accessories_.BurstRead(device, bytes); });
      if (!acknowledged) return Refuse(code, refusal::kNoAcknowledge);
      return {{Accept(code)}, std::vector<std::uint32_t>(bytes.begin(), bytes.end())};
    }
  }
}

void CardProgram::Restart() {
  text_.clear();
  identity_.reset();
  fpga_variant_.reset();
  parameter_block_.reset();
  controller_mode_.reset();
  cooler_code_ = kCoolerOff;
  cooler_ramp_ = {};
  aux_outputs_ = {};
  shutter_ = {};
  baseline_clamp_ = 0;
  pci_mode_ = {};
  ForgetAcquisition();
}

void CardProgram::Report(TarvoSimCardState& state) const {
  state.program_running = Running() ? 1 : 0;
  if (options_.card_type == 1) {
    state.program_firmware = options_.builtin_firmware;
  } else if (identity_) {
    state.program_firmware =
        (identity_->eprom_version << 16) | (identity_->program_version & 0xFFFF);
    state.program_build = identity_->build;
  }
  state.fpga_loaded = fpga_variant_.has_value() ? 1 : 0;
  state.fpga_variant = fpga_variant_.value_or(0);
  state.text_bytes = text_bytes_;
  state.data_bytes = data_bytes_;
  state.fpga_bytes = fpga_bytes_;
  state.parameter_block_set = parameter_block_.has_value() ? 1 : 0;
  if (parameter_block_)
    std::copy(parameter_block_->begin(), parameter_block_->end(), state.parameter_block);
  state.controller_mode_set = controller_mode_.has_value() ? 1 : 0;
  state.controller_mode = controller_mode_.value_or(0);
  state.cooler_code = cooler_code_;
  state.cooler_reading = cooler_reading_;
  state.cooler_ramp[0] = cooler_ramp_[0];
  state.cooler_ramp[1] = cooler_ramp_[1];
  std::copy(aux_outputs_.begin(), aux_outputs_.end(), state.aux_outputs);
  std::copy(shutter_.begin(), shutter_.end(), state.shutter);
  state.baseline_clamp = baseline_clamp_;
  std::copy(pci_mode_.begin(), pci_mode_.end(), state.pci_mode);
}

// The camera-bus spectrograph's timed moves and transfers: the program writes
// the port bytes to the accessory bus step by step, then posts a second reply
// that tells whether every write was acknowledged.
Response CardProgram::TimedAccessoryCommand(const CommandWords& command,
                                            std::span<const std::uint32_t> data) {
  const std::uint32_t code = command[0];
  if (command[1] == 0 || command[1] > kLastI2CAddress) {
    return Refuse(code, refusal::kNoAcknowledge);
  }
  const auto device = static_cast<std::uint8_t>(command[1]);
  const bool done = code == cmd::kTimedMove ? RunTimedMove(accessories_, device, data)
                                            : RunTimedTransfer(accessories_, device, data);
  const ReplyWords second = done ? Accept(code) : ReplyWords{code, refusal::kNoAcknowledge, 0};
  return {{Accept(code), second}, {}};
}

}  // namespace tarvo::sim
