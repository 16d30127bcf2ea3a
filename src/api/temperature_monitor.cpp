#include "api/temperature_monitor.h"

#include <mutex>

#include "api/cooler_control.h"
#include "api/library.h"
#include "controller/micro.h"
#include "settings/acq_data.h"

namespace tarvo {
namespace {

constexpr std::uint32_t kMonitorPeriodMs = 5000;

void MonitorLoop(CameraSlot& slot) {
  while (!slot.monitorStopRequest.load()) {
    slot.monitorWake.Wait(kMonitorPeriodMs);
    if (slot.monitorStopRequest.load()) break;
    std::lock_guard<std::recursive_mutex> held(slot.apiLock);
    if (!slot.micro) break;
    bool watched = slot.settings && slot.settings->Vexa != 0 && slot.State() == CameraState::kIdle;
    if (watched) WatchCooler(slot);
  }
}

}  // namespace

void StartMonitorThread(Library& library, std::int32_t cameraIndex) {
  CameraSlot& slot = library.Slot(cameraIndex);
  StopMonitorThread(slot);
  slot.monitorStopRequest.store(false);
  slot.monitorWake.Reset();
  slot.monitorThread = std::thread([&slot] { MonitorLoop(slot); });
}

void StopMonitorThread(CameraSlot& slot) {
  if (!slot.monitorThread.joinable()) return;
  slot.monitorStopRequest.store(true);
  slot.monitorWake.Set();
  slot.monitorThread.join();
}

}  // namespace tarvo
