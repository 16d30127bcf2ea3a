// The control functions of usb_sim_control.h.
#include <algorithm>
#include <cmath>

#include "sim_control.h"
#include "time_scale.h"
#include "usb_bus.h"
#include "usb_sim_control.h"

using tarvo::sim::usb::UsbBus;
using tarvo::sim::usb::UsbCamera;

namespace {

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
  return UsbBus::Instance().Attach(profiles == nullptr ? "" : profiles) ? 1 : 0;
}

int tarvo_sim_usb_camera_count(void) { return UsbBus::Instance().CameraCount(); }

int tarvo_sim_usb_set_head(int camera, int contents, int record_version) {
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

int tarvo_sim_usb_hold_images(int camera, uint32_t images) {
  return OnCamera(camera, [&](UsbCamera& c) {
    c.HoldImages(images);
    return true;
  });
}

int tarvo_sim_usb_set_time_scale(double scale) {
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
