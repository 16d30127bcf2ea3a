// The driver's device control calls on one card: blocks in, replies out.
#pragma once

#include <cstdint>
#include <span>

#include "card.h"
#include "platform/driver_module.h"

namespace tarvo::sim {

struct ControlCall {
  std::uint32_t code;
  std::span<const std::uint8_t> in;
  std::span<std::uint8_t> out;
  std::uint32_t* returned;  // may be null
};

// Serves one call on `card`, the card numbered `card_number` (from 0). Answers as
// tarvo_driver_control does: 1 done, 0 failed, -1 a code the driver does not know.
int ServeControl(Card& card, int card_number, const ControlCall& call, const TarvoDriverHost& host);

class Blocks;
// The acquisition's control calls (control_acquisition.cpp); answers as ServeControl.
int ServeAcquisitionControl(Card& card, const ControlCall& call, Blocks& blocks,
                            const TarvoDriverHost& host);

}  // namespace tarvo::sim
