// The skeleton that both event threads of a device (PCI and USB) are built on.
//
// Before any of the device's threads runs, the thread that opens the device
// readies the camera's records (PrepareEventThreadRecords). The event thread
// then runs RunDeviceEventLoop, which waits on the ten device events and hands
// each one that fires to the thread's own handler. When the loop ends, the
// circular-buffer thread is told to stop, so the owner's joins return.
#pragma once

#include <array>
#include <functional>
#include <memory>

#include "device/camera_records.h"
#include "platform/event.h"

namespace tarvo {

// Registers the window messages (forgetting the caller's driver event), makes
// the ten device events (manual reset), and resets the spool and ring records
// (the ring gets a new wake event).
inline void PrepareEventThreadRecords(CameraRecords& records) {
  records.Notification.RegisterMessages();
  for (auto& event : records.DeviceEvents) {
    event = std::make_unique<platform::Event>(platform::Event::Reset::kManual);
  }
  records.Spool.Reset();
  records.Ring.Reset();
}

// Waits for the device events and hands each one that fires, once it is
// reset, to `onEvent` (its index; of several set, the lowest first) until
// `onEvent` answers false. A wait that fails ends the loop as well: its list
// cannot be waited on (an event is missing), and a retry would fail at once,
// for ever. Either way the ring is then marked stopped and its thread woken.
inline void RunDeviceEventLoop(CameraRecords& records, const std::function<bool(int)>& onEvent) {
  std::array<platform::Event*, kDeviceEventCount> events{};
  for (int i = 0; i < kDeviceEventCount; ++i) events[i] = records.DeviceEvents[i].get();
  for (;;) {
    const int fired = platform::WaitForAny(events, platform::kInfinite);
    if (fired < 0) break;
    events[fired]->Reset();
    if (!onEvent(fired)) break;
  }
  records.Ring.Stop = 1;
  if (records.Ring.WakeEvent) records.Ring.WakeEvent->Set();
}

}  // namespace tarvo
