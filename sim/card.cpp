#include "card.h"

#include <utility>

#include "driver_codes.h"

namespace tarvo::sim {
namespace {

// Doorbell register values written by the host.
constexpr std::uint32_t kDoorbellRelease = 0;
constexpr std::uint32_t kDoorbellAcknowledge = 1;
constexpr std::uint32_t kDoorbellRing = 3;
constexpr std::uint32_t kDoorbellBit = 1;

// Bus addresses of the DMA buffers: a window of 128 MiB per card, two buffers in it.
constexpr std::uint32_t kDmaWindowBase = 0x40000000;
constexpr std::uint32_t kDmaWindowBytes = 0x08000000;
constexpr std::uint32_t kDmaSecondBuffer = 0x04000000;

}  // namespace

Card::Card(std::string profile, const TarvoSimCardOptions& options)
    : profile_(std::move(profile)),
      head_(profile_),
      program_(options, acquisition_, head_, accessories_) {}

std::optional<std::uint32_t> Card::ReadRegister(std::uint32_t reg) {
  switch (reg) {
    case reg::kMailboxStatus:
      return link_.Status();
    case reg::kInterruptMask:
      return interrupt_mask_;
    case reg::kControl:
      return control_;
    case reg::kDoorbell:
      if (!type1()) return std::nullopt;
      return doorbell_ ? kDoorbellBit : 0;
    default:
      return std::nullopt;
  }
}

bool Card::WriteRegister(std::uint32_t reg, std::uint32_t value) {
  switch (reg) {
    case reg::kMailboxStatus:
      mailbox_interrupts_ = value;
      return true;
    case reg::kInterruptMask:
      interrupt_mask_ = value;
      return true;
    case reg::kControl:
      WriteControl(value);
      return true;
    case reg::kDoorbell:
      if (!type1()) return false;
      WriteDoorbell(value);
      return true;
    default:
      return false;
  }
}

// The reset lines act when they are raised.
void Card::WriteControl(std::uint32_t value) {
  std::uint32_t raised = value & ~control_;
  control_ = value;
  if ((value & kControlMailboxReset) == kControlMailboxReset && (raised & kControlMailboxReset)) {
    link_.Reset();
    doorbell_ = false;
    if (value & kControlProcessorReset) {
      program_.Restart();
      ++card_resets_;
    } else {
      ++reset_pulses_;
    }
  }
}

void Card::WriteDoorbell(std::uint32_t value) {
  switch (value) {
    case kDoorbellRing:
      if (link_.Take()) doorbell_ = true;
      break;
    case kDoorbellAcknowledge:
      doorbell_ = false;
      break;
    case kDoorbellRelease:
      doorbell_ = link_.IncomingWaiting();
      break;
    default:
      break;
  }
}

void Card::WriteMailbox(int mailbox, std::uint32_t value) {
  link_.WriteOutgoing(mailbox, value);
  if (mailbox == 1 && !type1()) link_.Take();
}

std::optional<std::array<std::uint32_t, 2>> Card::MapDma(std::uint32_t bytes, int card_number) {
  if (bytes == 0 || bytes > options().dma_size_bytes || bytes > kDmaSecondBuffer) {
    return std::nullopt;
  }
  for (std::vector<std::uint8_t>& buffer : dma_) buffer.assign(bytes, 0);
  std::uint32_t base = kDmaWindowBase + static_cast<std::uint32_t>(card_number) * kDmaWindowBytes;
  std::array<std::uint32_t, 2> addresses{base, base + kDmaSecondBuffer};
  acquisition_.SetDmaPair(addresses);
  return addresses;
}

void Card::UnmapDma() {
  for (std::vector<std::uint8_t>& buffer : dma_) buffer = {};
  acquisition_.SetDmaPair({0, 0});
}

void Card::Close() {
  open_ = false;
  acquisition_.Detach();
}

void Card::SetFault(int fault, bool on) {
  if (fault == TARVO_SIM_FAULT_STUCK_MAILBOX) link_.SetStuck(on);
  if (fault == TARVO_SIM_FAULT_SILENT) link_.SetSilent(on);
}

void Card::FailControl(std::uint32_t code, std::uint32_t nth) {
  if (nth == 0) {
    fail_from_call_.erase(code);
  } else {
    fail_from_call_[code] = ControlCalls(code) + nth;
  }
}

void Card::FailControlOnce(std::uint32_t code, std::uint32_t nth) {
  if (nth == 0) {
    fail_only_call_.erase(code);
  } else {
    fail_only_call_[code] = ControlCalls(code) + nth;
  }
}

bool Card::CountControlCall(std::uint32_t code) {
  std::uint32_t call = ++control_calls_[code];
  auto once = fail_only_call_.find(code);
  if (once != fail_only_call_.end() && call == once->second) return false;
  auto failure = fail_from_call_.find(code);
  return failure == fail_from_call_.end() || call < failure->second;
}

std::vector<std::uint32_t> Card::ControlCodes() const {
  std::vector<std::uint32_t> codes;
  for (const auto& [code, calls] : control_calls_) codes.push_back(code);
  return codes;
}

std::uint32_t Card::ControlCalls(std::uint32_t code) const {
  auto calls = control_calls_.find(code);
  return calls == control_calls_.end() ? 0 : calls->second;
}

TarvoSimCardState Card::State() const {
  TarvoSimCardState state{};
  program_.Report(state);
  state.open = open_ ? 1 : 0;
  state.card_resets = card_resets_;
  state.reset_pulses = reset_pulses_;
  state.commands = static_cast<std::uint32_t>(link_.log().size());
  return state;
}

TarvoSimAcquisitionState Card::AcquisitionState() {
  TarvoSimAcquisitionState state{};
  acquisition_.Report(state);
  program_.Report(state);
  return state;
}

}  // namespace tarvo::sim
