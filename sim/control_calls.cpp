#include "control_calls.h"

#include <array>

#include "control_blocks.h"
#include "driver_codes.h"

namespace tarvo::sim {
namespace {

// PCI location of card n: bus 1, slot and device n + 1, function 0.
constexpr std::uint32_t kPciBus = 1;

// The word goes to the caller's result word, named by its address word.
int ReadMailbox(Card& card, Blocks& blocks, const TarvoDriverHost& host) {
  if (!blocks.Has(2)) return kControlFailed;
  std::uint32_t reg = blocks.In(0);
  if (reg < reg::kFirstIncomingMailbox || reg > reg::kFirstIncomingMailbox + 3) {
    return kControlFailed;
  }
  void* result = host.resolve_address(blocks.In(1), 4);
  if (result == nullptr) return kControlFailed;
  std::uint32_t value = card.ReadMailbox(static_cast<int>(reg - reg::kFirstIncomingMailbox + 1));
  Blocks::StoreWord(static_cast<std::uint8_t*>(result), value);
  if (blocks.out().size() >= 4) blocks.Reply({value});
  return kControlDone;
}

int WriteMailbox(Card& card, Blocks& blocks) {
  if (!blocks.Has(2) || blocks.In(0) > 3) return kControlFailed;
  card.WriteMailbox(static_cast<int>(blocks.In(0)) + 1, blocks.In(1));
  return kControlDone;
}

int ReadRegister(Card& card, Blocks& blocks) {
  if (!blocks.Has(1)) return kControlFailed;
  std::optional<std::uint32_t> value = card.ReadRegister(blocks.In(0));
  return value ? blocks.Reply({*value}) : kControlFailed;
}

int WriteRegister(Card& card, Blocks& blocks) {
  if (!blocks.Has(2)) return kControlFailed;
  return card.WriteRegister(blocks.In(0), blocks.In(1)) ? kControlDone : kControlFailed;
}

int MapDma(Card& card, int card_number, Blocks& blocks) {
  if (!blocks.Has(1)) return kControlFailed;
  std::optional<std::array<std::uint32_t, 2>> addresses = card.MapDma(blocks.In(0), card_number);
  return addresses ? blocks.Reply({(*addresses)[0], (*addresses)[1]}) : kControlFailed;
}

int StoreMode(Blocks& blocks, void (Card::*store)(std::uint32_t), Card& card) {
  if (!blocks.Has(1)) return kControlFailed;
  (card.*store)(blocks.In(0));
  return blocks.Status();
}

}  // namespace

int ServeControl(Card& card, int card_number, const ControlCall& call,
                 const TarvoDriverHost& host) {
  Blocks blocks(call);
  auto number = static_cast<std::uint32_t>(card_number);
  switch (call.code) {
    case control::kReadMailbox:
      return ReadMailbox(card, blocks, host);
    case control::kWriteMailbox:
      return WriteMailbox(card, blocks);
    case control::kReadRegister:
      return ReadRegister(card, blocks);
    case control::kWriteRegister:
      return WriteRegister(card, blocks);
    case control::kMapDmaBuffer:
      return MapDma(card, card_number, blocks);
    case control::kUnmapDmaBuffer:
      card.UnmapDma();
      return blocks.Reply({0, 0});
    case control::kControllerMode:
      return StoreMode(blocks, &Card::SetDriverControllerMode, card);
    case control::kTriggerMode:
      return StoreMode(blocks, &Card::SetTriggerMode, card);
    case control::kDriverVersion:
      return blocks.Status(card.options().driver_version);
    case control::kCardType:
      return blocks.Status(card.options().card_type);
    case control::kPciLocation:
      return blocks.Reply({kPciBus, number + 1, (number + 1) << 16});
    case control::kClose:
    case control::kReset:
    case control::kOpenCheck:
      return blocks.Status();
    default:
      return ServeAcquisitionControl(card, call, blocks, host);
  }
}

}  // namespace tarvo::sim
