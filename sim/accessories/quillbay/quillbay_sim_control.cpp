// The control functions of quillbay_sim_control.h.
#include "accessories/quillbay/quillbay_sim_control.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "accessories/accessory_bus.h"
#include "accessories/quillbay/sim_quillbay.h"

using tarvo::sim::AccessoryBus;
using tarvo::sim::SimQuillbay;

namespace {

// Runs `action` with card `card`'s Quillbay; 0 when there is none.
template <class Action>
int OnQuillbay(int card, Action&& action) {
  bool found = false;
  tarvo::sim::WithAccessories(card, [&](AccessoryBus& bus) {
    SimQuillbay* quillbay = bus.Find<SimQuillbay>();
    // Detaching leaves the object on the bus, so Find still returns it; the attached() check is
    // what makes it count as absent here.
    if (quillbay != nullptr && quillbay->attached()) {
      found = true;
      action(*quillbay);
    }
  });
  return found ? 1 : 0;
}

// Axis numbers index fixed arrays through a cast to size_t, where -1 would turn into a huge index,
// so the range is checked before the call.
bool IsAxis(int axis) { return axis >= 0 && axis < SimQuillbay::kAxes; }

// A card keeps the Quillbay it was first given, so that the other accessories
// on its bus stay as they are; attaching again starts it afresh.
int Attach(int card, const std::vector<std::uint8_t>& image) {
  const bool attached = tarvo::sim::WithAccessories(card, [&](AccessoryBus& bus) {
    // Assigning a fresh object resets motors, log, counters and injected faults and sets attached_
    // again, so this path also brings back a detached Quillbay.
    if (SimQuillbay* quillbay = bus.Find<SimQuillbay>()) {
      *quillbay = SimQuillbay(image);
    } else {
      bus.Add(std::make_unique<SimQuillbay>(image));
    }
  });
  return attached ? 1 : 0;
}

}  // namespace

extern "C" {

int tarvo_sim_quillbay_attach(int card, const uint8_t* bytes, uint32_t size) {
  // Null with size 0 is accepted and gives an empty image, that is, an EEPROM with every register
  // erased.
  if (bytes == nullptr && size != 0) return 0;
  return Attach(card, std::vector<std::uint8_t>(bytes, bytes + size));
}

int tarvo_sim_quillbay_attach_factory(int card, int major, int minor) {
  return Attach(card, tarvo::sim::QuillbayFactoryImage(major, minor));
}

int tarvo_sim_quillbay_detach(int card) {
  return OnQuillbay(card, [](SimQuillbay& q) { q.Detach(); });
}

uint32_t tarvo_sim_quillbay_eeprom(int card, uint8_t* bytes, uint32_t capacity) {
  if (bytes == nullptr) return 0;
  uint32_t copied = 0;
  OnQuillbay(card, [&](SimQuillbay& q) {
    // A small buffer gets the start of the image: capacity 300 yields bank 0 and the first 44
    // bytes of bank 1.
    copied = static_cast<uint32_t>(std::min<std::size_t>(capacity, q.eeprom().size()));
    std::copy_n(q.eeprom().begin(), copied, bytes);
  });
  return copied;
}

int tarvo_sim_quillbay_state(int card, TarvoSimQuillbayState* state) {
  if (state == nullptr) return 0;
  // The struct is cleared inside the action, so it keeps its old contents when the answer is 0.
  return OnQuillbay(card, [&](SimQuillbay& q) {
    *state = TarvoSimQuillbayState{};
    for (int a = 0; a < SimQuillbay::kAxes; ++a) {
      state->position[a] = q.Position(a);
      // Bits follow the axis number, not the controller's busy bits: axis 1 is 0x02 here but 0x04
      // in status register 0xC3.
      if (q.Running(a)) state->running |= 1u << a;
      state->moves_started[a] = q.MovesStarted(a);
    }
    state->shutter_open = q.shutterOpen() ? 1 : 0;
    state->port_outputs = q.portOutputs();
    state->homing_mode = q.homingMode();
    state->eeprom_writes = q.eepromWrites();
    state->write_enabled = q.writeEnabled() ? 1 : 0;
  });
}

int tarvo_sim_quillbay_set_position(int card, int axis, int32_t steps) {
  if (!IsAxis(axis)) return 0;
  // The position is clamped to the end stops: 6000 on axis 1 lands at 5000 and still answers 1.
  return OnQuillbay(card, [&](SimQuillbay& q) { q.SetPosition(axis, steps); });
}

int tarvo_sim_quillbay_settle(int card) {
  return OnQuillbay(card, [](SimQuillbay& q) { q.Settle(); });
}

uint32_t tarvo_sim_quillbay_controller_log(int card, uint8_t* pairs, uint32_t capacity) {
  uint32_t count = 0;
  OnQuillbay(card, [&](SimQuillbay& q) {
    const auto& log = q.controllerLog();
    count = static_cast<uint32_t>(log.size());
    // Capacity counts pairs, so the buffer holds twice as many bytes. With 3 entries and capacity
    // 2, four bytes are written and 3 is returned; a null buffer just asks for the count.
    for (uint32_t i = 0; pairs != nullptr && i < count && i < capacity; ++i) {
      pairs[2 * i] = log[i].first;
      pairs[2 * i + 1] = log[i].second;
    }
  });
  return count;
}

int tarvo_sim_quillbay_clear_log(int card) {
  return OnQuillbay(card, [](SimQuillbay& q) { q.ClearLog(); });
}

int tarvo_sim_quillbay_stick_sensor(int card, int axis, int on) {
  if (!IsAxis(axis)) return 0;
  return OnQuillbay(card, [&](SimQuillbay& q) { q.StickSensor(axis, on != 0); });
}

int tarvo_sim_quillbay_spoil_eeprom_byte(int card, int bank, uint8_t reg, int on) {
  if (bank < 0 || bank >= SimQuillbay::kBanks) return 0;
  return OnQuillbay(card, [&](SimQuillbay& q) { q.SpoilEepromByte(bank, reg, on != 0); });
}

int tarvo_sim_quillbay_silence(int card, uint8_t address, int on) {
  return OnQuillbay(card, [&](SimQuillbay& q) { q.Silence(address, on != 0); });
}

int tarvo_sim_quillbay_set_present(int card, int device, int present) {
  // Device 5, the accessory, is valid here, so the bound is kDevices rather than the axis check.
  if (device < 0 || device >= SimQuillbay::kDevices) return 0;
  return OnQuillbay(card, [&](SimQuillbay& q) { q.SetPresent(device, present != 0); });
}

int tarvo_sim_quillbay_set_port_input(int card, int level) {
  return OnQuillbay(card, [&](SimQuillbay& q) { q.SetPortInput(level != 0); });
}

}  // extern "C"
