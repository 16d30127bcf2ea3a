#include "control_calls.h"

#include <array>
#include <initializer_list>

#include "driver_codes.h"

namespace tarvo::sim {
namespace {

constexpr std::uint32_t kAcquisitionIdle = 0;
constexpr std::size_t kEventBlockWords = 15;  // events 0-3, the count 10, events 0-9
constexpr std::size_t kFirstEventWord = 5;

// PCI location of card n: bus 1, slot and device n + 1, function 0.
constexpr std::uint32_t kPciBus = 1;

void StoreWord(std::uint8_t* bytes, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The little-endian words of one call's blocks.
class Blocks {
 public:
  explicit Blocks(const ControlCall& call) : call_(call) {
    if (call_.returned != nullptr) *call_.returned = 0;
  }

  bool Has(std::size_t words) const { return call_.in.size() >= 4 * words; }
  std::uint32_t In(std::size_t index) const {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value |= std::uint32_t{call_.in[4 * index + i]} << (8 * i);
    return value;
  }

  // Writes the reply; fails when the caller's output block is too small for it.
  int Reply(std::initializer_list<std::uint32_t> words) {
    if (call_.out.size() < 4 * words.size()) return kControlFailed;
    std::uint8_t* next = call_.out.data();
    for (std::uint32_t word : words) {
      StoreWord(next, word);
      next += 4;
    }
    if (call_.returned != nullptr) *call_.returned = static_cast<std::uint32_t>(4 * words.size());
    return kControlDone;
  }
  int Status(std::uint32_t value = 0) { return Reply({kDriverSuccess, value}); }

  std::span<std::uint8_t> out() const { return call_.out; }

 private:
  const ControlCall& call_;
};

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
  StoreWord(static_cast<std::uint8_t*>(result), value);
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

int RegisterEvents(Card& card, Blocks& blocks) {
  if (!blocks.Has(kEventBlockWords)) return kControlFailed;
  std::array<std::uint32_t, 10> events{};
  for (std::size_t i = 0; i < events.size(); ++i) events[i] = blocks.In(kFirstEventWord + i);
  card.RegisterEvents(events);
  return blocks.Status();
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
    case control::kRegisterEvents:
      return RegisterEvents(card, blocks);
    case control::kControllerMode:
      return StoreMode(blocks, &Card::SetDriverControllerMode, card);
    case control::kTriggerMode:
      return StoreMode(blocks, &Card::SetTriggerMode, card);
    case control::kDriverVersion:
      return blocks.Status(card.options().driver_version);
    case control::kCardType:
      return blocks.Status(card.options().card_type);
    case control::kAcquisitionStatus:
      return blocks.Status(kAcquisitionIdle);
    case control::kPciLocation:
      return blocks.Reply({kPciBus, number + 1, (number + 1) << 16});
    case control::kFrameInformation:
      return blocks.Reply({kDriverSuccess, 0, 0, 0});
    case control::kClose:
    case control::kReset:
    case control::kOpenCheck:
    case control::kAbortAcquisition:
    case control::kNotification:
      return blocks.Status();
    default:
      return kControlUnknown;
  }
}

}  // namespace tarvo::sim
