// The control functions of usb_sim_control.h.
#include <algorithm>
#include <cmath>
#include <vector>

#include "sim_control.h"
#include "time_scale.h"
#include "usb_bus.h"
#include "usb_sim_control.h"

using tarvo::sim::DdgLatch;
using tarvo::sim::ExposureGate;
using tarvo::sim::GatedIntensifier;
using tarvo::sim::InternalDelayGenerator;
using tarvo::sim::kPulseLengthPs;
using tarvo::sim::kPulseStartPs;
using tarvo::sim::usb::UsbBus;
namespace gate_register = tarvo::sim::gate_register;
namespace status_register = tarvo::sim::status_register;
using tarvo::sim::usb::UsbCamera;

namespace {

// Finds the camera, runs `action` on it and turns its result into 1 or 0, so an action around a
// void method ends in return true. The shared_ptr keeps the camera alive while the action runs,
// even if another thread replaces the cameras meanwhile. Exceptions stop here because the callers
// have C linkage and may be called from C, which cannot handle them; a missing camera, a refusal
// and an exception all give 0.
template <class Action>
int OnCamera(int camera, Action&& action) {
  try {
    std::shared_ptr<UsbCamera> found = UsbBus::Instance().Camera(camera);
    if (!found) return 0;
    return action(*found) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

}  // namespace

extern "C" {

int tarvo_sim_usb_attach(const char* profiles) {
  // Null counts as the empty list, which detaches every camera.
  return UsbBus::Instance().Attach(profiles == nullptr ? "" : profiles) ? 1 : 0;
}

int tarvo_sim_usb_camera_count(void) { return UsbBus::Instance().CameraCount(); }

int tarvo_sim_usb_set_head(int camera, int contents, int record_version) {
  // Needs the enumerators to stay consecutive, here 0 to 2, with these two at the ends.
  if (contents < TARVO_SIM_USB_EEPROM_RECORD || contents > TARVO_SIM_USB_EEPROM_GARBAGE) return 0;
  return OnCamera(camera, [&](UsbCamera& c) { return c.SetHead(contents, record_version); });
}

int tarvo_sim_usb_set_fault(int camera, int fault, int on) {
  if (fault < TARVO_SIM_USB_FAULT_UNPLUGGED || fault > TARVO_SIM_USB_FAULT_FULL_SPEED) return 0;
  return OnCamera(camera, [&](UsbCamera& c) {
    c.SetFault(fault, on != 0);
    return true;
  });
}

int tarvo_sim_usb_fail_image_transfer(int camera, uint32_t nth) {
  return OnCamera(camera, [&](UsbCamera& c) {
    c.FailImageTransfer(nth);
    return true;
  });
}

int tarvo_sim_usb_fail_call(int camera, uint32_t kind, uint32_t nth, int only) {
  return OnCamera(camera, [&](UsbCamera& c) {
    c.call_faults().Fail(kind, nth, only != 0);
    return true;
  });
}

uint32_t tarvo_sim_usb_calls(int camera, uint32_t kind) {
  // Stays 0 when the action never runs, so a missing camera looks the same as a kind that was
  // never called.
  uint32_t calls = 0;
  OnCamera(camera, [&](UsbCamera& c) {
    calls = c.call_faults().Calls(kind);
    return true;
  });
  return calls;
}

uint32_t tarvo_sim_usb_call_kinds(int camera, uint32_t* kinds, uint32_t capacity) {
  std::vector<std::uint32_t> called;
  OnCamera(camera, [&](UsbCamera& c) {
    called = c.call_faults().Kinds();
    return true;
  });
  // Copies the smaller of the two counts while the full one is returned: with 5 kinds and room for
  // 3, three are written and the answer is 5. A call with capacity 0 thus asks for the size to
  // allocate.
  for (std::size_t i = 0; i < called.size() && i < capacity && kinds != nullptr; ++i) {
    kinds[i] = called[i];
  }
  return static_cast<uint32_t>(called.size());
}

// CanDraw compares this number with the images made since the last byte count: at 2 the camera
// draws while that count is 0 or 1 and stops at 2, and 0 skips the comparison.
int tarvo_sim_usb_hold_images(int camera, uint32_t images) {
  return OnCamera(camera, [&](UsbCamera& c) {
    c.HoldImages(images);
    return true;
  });
}

int tarvo_sim_usb_set_time_scale(double scale) {
  // NaN needs the isfinite test, since NaN < 0 is false and would let it through. Zero is valid
  // and makes the computed waits zero.
  if (!std::isfinite(scale) || scale < 0) return 0;
  tarvo::sim::SetTimeScale(scale);
  return 1;
}

int tarvo_sim_usb_set_scene(int camera, int scene) {
  if (scene != TARVO_SIM_SCENE_LINES && scene != TARVO_SIM_SCENE_RAMP) return 0;
  auto chosen =
      scene == TARVO_SIM_SCENE_RAMP ? tarvo::sim::Scene::kRamp : tarvo::sim::Scene::kLines;
  return OnCamera(camera, [&](UsbCamera& c) {
    c.SetScene(chosen);
    return true;
  });
}

int tarvo_sim_usb_trigger(int camera) {
  // Trigger() reports nothing back, so 1 says only that the camera was there; a trigger that no
  // program waited for gives 1 too.
  return OnCamera(camera, [](UsbCamera& c) {
    c.Trigger();
    return true;
  });
}

void tarvo_sim_usb_set_driver_version(uint32_t version) {
  UsbBus::Instance().SetDriverVersion(version);
}

int tarvo_sim_usb_camera_state(int camera, TarvoSimUsbCameraState* state) {
  if (state == nullptr) return 0;
  return OnCamera(camera, [&](UsbCamera& c) {
    *state = c.State();
    return true;
  });
}

int tarvo_sim_usb_head_register(int camera, uint8_t reg, uint8_t* value) {
  if (value == nullptr) return 0;
  return OnCamera(camera, [&](UsbCamera& c) { return c.HeadRegister(reg, *value); });
}

uint32_t tarvo_sim_usb_head_eeprom(int camera, uint8_t* bytes, uint32_t capacity) {
  // A null buffer is accepted only with capacity 0, where the copy below takes zero bytes and the
  // call just reports the size.
  if (bytes == nullptr && capacity != 0) return 0;
  uint32_t size = 0;
  OnCamera(camera, [&](UsbCamera& c) {
    std::vector<uint8_t> eeprom = c.HeadEeprom();
    size = static_cast<uint32_t>(eeprom.size());
    std::copy_n(eeprom.begin(), std::min<std::size_t>(capacity, eeprom.size()), bytes);
    return true;
  });
  return size;
}

int tarvo_sim_usb_gate_state(int camera, TarvoSimUsbGateState* state) {
  if (state == nullptr) return 0;
  return OnCamera(camera, [&](UsbCamera& c) {
    // OnIntensifier holds the camera's lock until this returns, so the readings belong to one
    // moment. On a head without intensifier it gives false and *state keeps its old content.
    return c.OnIntensifier([&](const GatedIntensifier& intensifier) {
      const InternalDelayGenerator& generator = intensifier.generator();
      *state = {};
      for (std::size_t r = 0; r < gate_register::kCount; ++r) {
        state->gate_registers[r] = intensifier.GateRegister(r);
      }
      for (std::size_t r = 0; r < status_register::kCount; ++r) {
        state->status_readings[r] = intensifier.StatusReading(r);
      }
      state->t0 = generator.T0();
      state->delay = generator.GateDelay();
      state->end = generator.GateEnd();
      state->starts = generator.Starts();
      state->trigger = generator.TriggerCode();
      state->ioc_pulse_register = generator.IocPulseRegister();
      state->ioc_period_register = generator.IocPeriodRegister();
      state->latches = generator.LatchCount();
      state->exposures = static_cast<uint32_t>(intensifier.Exposures().size());
      state->pulse_start_ps = kPulseStartPs;
      state->pulse_length_ps = kPulseLengthPs;
      return true;
    });
  });
}

int tarvo_sim_usb_ddg_latch(int camera, uint32_t index, TarvoSimUsbDdgLatch* latch) {
  if (latch == nullptr) return 0;
  return OnCamera(camera, [&](UsbCamera& c) {
    return c.OnIntensifier([&](const GatedIntensifier& intensifier) {
      const std::vector<DdgLatch>& latches = intensifier.generator().Latches();
      // Valid indexes end at size - 1, so a caller can count up from 0 until the answer is 0.
      if (index >= latches.size()) return false;
      latch->code = latches[index].code;
      latch->value = latches[index].value;
      return true;
    });
  });
}

int tarvo_sim_usb_exposure_gate(int camera, uint32_t index, TarvoSimUsbExposureGate* gate) {
  if (gate == nullptr) return 0;
  return OnCamera(camera, [&](UsbCamera& c) {
    return c.OnIntensifier([&](const GatedIntensifier& intensifier) {
      // A reference into the head's own list, so the entry is copied out here, under the camera's
      // lock.
      const std::vector<ExposureGate>& exposures = intensifier.Exposures();
      if (index >= exposures.size()) return false;
      const ExposureGate& e = exposures[index];
      *gate = {e.k, e.gain, e.delay, e.end};
      return true;
    });
  });
}

int tarvo_sim_usb_set_intensifier_status(int camera, uint8_t reg, uint8_t value) {
  // The upper bound is exclusive: with four registers from 0x40, 0x43 passes and 0x44 gives 0.
  if (reg < status_register::kFirst || reg >= status_register::kFirst + status_register::kCount) {
    return 0;
  }
  return OnCamera(camera, [&](UsbCamera& c) {
    return c.OnIntensifier([&](GatedIntensifier& intensifier) {
      intensifier.SetStatusReading(reg, value);
      return true;
    });
  });
}

// The count goes on after the record is full, so it can exceed the indexes that
// tarvo_sim_usb_transfer can answer.
uint32_t tarvo_sim_usb_transfer_count(int camera) {
  uint32_t count = 0;
  OnCamera(camera, [&](UsbCamera& c) {
    count = c.TransferCount();
    return true;
  });
  return count;
}

int tarvo_sim_usb_transfer(int camera, uint32_t index, TarvoSimUsbTransfer* transfer) {
  if (transfer == nullptr) return 0;
  return OnCamera(camera, [&](UsbCamera& c) { return c.Transfer(index, *transfer); });
}

int tarvo_sim_usb_forget_transfers(int camera) {
  return OnCamera(camera, [](UsbCamera& c) {
    c.ForgetTransfers();
    return true;
  });
}

}  // extern "C"
