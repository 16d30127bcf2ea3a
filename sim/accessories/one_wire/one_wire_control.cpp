// The control functions of one_wire_sim_control.h.
#include <algorithm>
#include <memory>
#include <vector>

#include "accessories/accessory_bus.h"
#include "accessories/one_wire/one_wire_sim_control.h"
#include "accessories/one_wire/sim_one_wire_bridge.h"

using tarvo::sim::AccessoryBus;
using tarvo::sim::SimOneWireBridge;
using tarvo::sim::SimOneWireChip;

namespace {

constexpr int kFirstAddress = 0x01;
constexpr int kLastAddress = 0x7F;

// Runs `action` on the card's first bridge; false without one.
template <class Action>
bool OnBridge(int card, Action&& action) {
  bool done = false;
  tarvo::sim::WithAccessories(card, [&](AccessoryBus& bus) {
    if (SimOneWireBridge* bridge = bus.Find<SimOneWireBridge>()) done = action(*bridge);
  });
  return done;
}

template <class Action>
bool OnChip(int card, int chip, Action&& action) {
  return chip >= 0 && OnBridge(card, [&](SimOneWireBridge& bridge) {
           SimOneWireChip* found = bridge.Chip(static_cast<std::size_t>(chip));
           return found != nullptr && action(*found);
         });
}

bool InMemory(const SimOneWireChip& chip, int address, int count) {
  const auto size = static_cast<long>(chip.Memory().size());
  return address >= 0 && count >= 0 && long{address} + count <= size;
}

}  // namespace

extern "C" {

int tarvo_sim_one_wire_attach(int card, int address, const uint8_t* families,
                              const uint64_t* serials, int count) {
  if (address < kFirstAddress || address > kLastAddress || count < 0) return 0;
  if (count > 0 && (families == nullptr || serials == nullptr)) return 0;
  std::vector<SimOneWireChip> chips;
  for (int i = 0; i < count; ++i) chips.emplace_back(families[i], serials[i]);
  auto bridge = std::make_unique<SimOneWireBridge>(static_cast<uint8_t>(address), std::move(chips));
  return tarvo::sim::WithAccessories(card, [&](AccessoryBus& bus) { bus.Add(std::move(bridge)); })
             ? 1
             : 0;
}

int tarvo_sim_one_wire_set_busy(int card, int polls) {
  return OnBridge(card,
                  [&](SimOneWireBridge& bridge) {
                    bridge.SetBusyPolls(polls);
                    return true;
                  })
             ? 1
             : 0;
}

int tarvo_sim_one_wire_corrupt_read_back(int card, int chip, int times, int parts) {
  return OnChip(card, chip,
                [&](SimOneWireChip& found) {
                  found.CorruptReadBacks(times, parts);
                  return true;
                })
             ? 1
             : 0;
}

int tarvo_sim_one_wire_peek(int card, int chip, int address, uint8_t* bytes, int count) {
  if (bytes == nullptr && count > 0) return 0;
  return OnChip(card, chip,
                [&](SimOneWireChip& found) {
                  if (!InMemory(found, address, count)) return false;
                  std::copy_n(found.Memory().begin() + address, count, bytes);
                  return true;
                })
             ? 1
             : 0;
}

int tarvo_sim_one_wire_poke(int card, int chip, int address, const uint8_t* bytes, int count) {
  if (bytes == nullptr && count > 0) return 0;
  return OnChip(card, chip,
                [&](SimOneWireChip& found) {
                  if (!InMemory(found, address, count)) return false;
                  std::copy_n(bytes, count, found.Memory().begin() + address);
                  return true;
                })
             ? 1
             : 0;
}

int tarvo_sim_one_wire_last_speed(int card, int chip) {
  int speed = -1;
  OnChip(card, chip, [&](SimOneWireChip& found) {
    speed = found.LastFunctionSpeed();
    return true;
  });
  return speed;
}

}  // extern "C"
