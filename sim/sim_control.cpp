// The control functions of sim_control.h.
#include "sim_control.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "simulator.h"
#include "time_scale.h"

using tarvo::sim::Card;
using tarvo::sim::Simulator;

namespace {

template <class Action>
int OnCard(int card, Action&& action) {
  return Simulator::Instance().WithCard(card, action) ? 1 : 0;
}

}  // namespace

extern "C" {

int tarvo_sim_attach(const char* profiles) {
  return Simulator::Instance().Attach(profiles == nullptr ? "" : profiles) ? 1 : 0;
}

int tarvo_sim_card_count(void) { return Simulator::Instance().CardCount(); }

void tarvo_sim_reset(void) { Simulator::Instance().Reset(); }

int tarvo_sim_get_options(int card, TarvoSimCardOptions* options) {
  if (options == nullptr) return 0;
  return OnCard(card, [&](Card& c) { *options = c.options(); });
}

int tarvo_sim_set_options(int card, const TarvoSimCardOptions* options) {
  if (options == nullptr) return 0;
  return OnCard(card, [&](Card& c) { c.SetOptions(*options); });
}

int tarvo_sim_set_fault(int card, int fault, int on) {
  if (fault != TARVO_SIM_FAULT_STUCK_MAILBOX && fault != TARVO_SIM_FAULT_SILENT) return 0;
  return OnCard(card, [&](Card& c) { c.SetFault(fault, on != 0); });
}

int tarvo_sim_fail_control(int card, uint32_t code, uint32_t nth) {
  return OnCard(card, [&](Card& c) { c.FailControl(code, nth); });
}

int tarvo_sim_fail_control_once(int card, uint32_t code, uint32_t nth) {
  return OnCard(card, [&](Card& c) { c.FailControlOnce(code, nth); });
}

int tarvo_sim_corrupt_data_word(int card, uint32_t command, uint32_t nth) {
  return OnCard(card, [&](Card& c) { c.CorruptDataWord(command, nth); });
}

int tarvo_sim_card_state(int card, TarvoSimCardState* state) {
  if (state == nullptr) return 0;
  return OnCard(card, [&](Card& c) { *state = c.State(); });
}

uint32_t tarvo_sim_command_count(int card) {
  uint32_t count = 0;
  OnCard(card, [&](Card& c) { count = static_cast<uint32_t>(c.commands().size()); });
  return count;
}

int tarvo_sim_command(int card, uint32_t index, TarvoSimCommand* command) {
  if (command == nullptr) return 0;
  bool found = false;
  OnCard(card, [&](Card& c) {
    if (index < c.commands().size()) {
      *command = c.commands()[index];
      found = true;
    }
  });
  return found ? 1 : 0;
}

uint32_t tarvo_sim_control_calls(int card, uint32_t code) {
  uint32_t calls = 0;
  OnCard(card, [&](Card& c) { calls = c.ControlCalls(code); });
  return calls;
}

uint32_t tarvo_sim_control_codes(int card, uint32_t* codes, uint32_t capacity) {
  std::vector<std::uint32_t> called;
  OnCard(card, [&](Card& c) { called = c.ControlCodes(); });
  for (std::size_t i = 0; i < called.size() && i < capacity && codes != nullptr; ++i) {
    codes[i] = called[i];
  }
  return static_cast<uint32_t>(called.size());
}

int tarvo_sim_set_aux_input(int card, uint32_t port, uint32_t state) {
  bool known = false;
  OnCard(card, [&](Card& c) { known = c.SetAuxInput(port, state); });
  return known ? 1 : 0;
}

int tarvo_sim_set_time_scale(double scale) {
  if (!std::isfinite(scale) || scale < 0) return 0;
  tarvo::sim::SetTimeScale(scale);
  return 1;
}

int tarvo_sim_set_scene(int card, int scene) {
  if (scene != TARVO_SIM_SCENE_LINES && scene != TARVO_SIM_SCENE_RAMP) return 0;
  auto chosen =
      scene == TARVO_SIM_SCENE_RAMP ? tarvo::sim::Scene::kRamp : tarvo::sim::Scene::kLines;
  return OnCard(card, [&](Card& c) { c.acquisition().SetScene(chosen); });
}

int tarvo_sim_hold_images(int card, uint32_t images) {
  return OnCard(card, [&](Card& c) { c.acquisition().HoldAfter(images); });
}

int tarvo_sim_inject_notification(int card, uint32_t code, uint32_t after_images) {
  return OnCard(card, [&](Card& c) { c.acquisition().InjectNotification(code, after_images); });
}

int tarvo_sim_set_camera_event_status(int card, uint32_t status) {
  return OnCard(card, [&](Card& c) { c.acquisition().SetCameraEventStatus(status); });
}

int tarvo_sim_acquisition_state(int card, TarvoSimAcquisitionState* state) {
  if (state == nullptr) return 0;
  return OnCard(card, [&](Card& c) { *state = c.AcquisitionState(); });
}

uint32_t tarvo_sim_row_table(int card, uint32_t* words, uint32_t capacity) {
  if (words == nullptr && capacity != 0) return 0;
  uint32_t count = 0;
  OnCard(card, [&](Card& c) {
    const std::vector<uint32_t>& table = c.row_table_words();
    count = static_cast<uint32_t>(table.size());
    std::copy_n(table.begin(), std::min<std::size_t>(capacity, table.size()), words);
  });
  return count;
}

}  // extern "C"
