#include "api/cooler_control.h"

#include <cmath>
#include <mutex>
#include <string_view>

#include "api/guard.h"
#include "controller/micro.h"
#include "head/head_models.h"
#include "settings/acq_data.h"

namespace tarvo {
namespace {

bool IsReading(float celsius) { return std::trunc(celsius) != kNoTemperatureReading; }

// The XR4 head's cooler is moved a few degrees at a time, and needs its set
// point again as it gets closer.
bool HasRampedCooler(const AcqData& acq) { return HeadModelIsXR4(acq.HeadModel); }

// The set point has just been asked for: it has to be reached again.
void AwaitSetPoint(CameraSlot& slot) {
  slot.coolerWatch.Restart();
  slot.micro->temperature.Status = ST_TEMP_NOT_REACHED;
}

}  // namespace

TarvoStatus ChangeSetPoint(Camera& camera, std::int32_t celsius) {
  CameraSlot& slot = camera.slot;
  std::lock_guard<std::recursive_mutex> held(slot.apiLock);
  CoolerRecord& cooler = slot.config.Cooler;
  slot.micro->records().RecordedTemperatureStatus.store(0);
  if (celsius == cooler.SetPoint) return ST_SUCCESS;
  cooler.SetPoint = celsius;
  if (cooler.On == 0) return ST_SUCCESS;
  slot.settings->Temperature = celsius;
  TarvoStatus status = slot.micro->SetTemperature(celsius);
  AwaitSetPoint(slot);
  return status;
}

TarvoStatus SwitchCoolerOn(Camera& camera) {
  CameraSlot& slot = camera.slot;
  std::lock_guard<std::recursive_mutex> held(slot.apiLock);
  CoolerRecord& cooler = slot.config.Cooler;
  if (cooler.On != 0) return ST_SUCCESS;
  slot.micro->records().RecordedTemperatureStatus.store(0);
  TarvoStatus status = slot.micro->SetTemperature(cooler.SetPoint);
  if (status != ST_SUCCESS) return status;
  slot.settings->Temperature = cooler.SetPoint;
  cooler.On = 1;
  AwaitSetPoint(slot);
  return ST_SUCCESS;
}

TarvoStatus SwitchCoolerOff(Camera& camera) {
  CameraSlot& slot = camera.slot;
  std::lock_guard<std::recursive_mutex> held(slot.apiLock);
  CoolerRecord& cooler = slot.config.Cooler;
  if (cooler.On == 0) return ST_SUCCESS;
  Micro& micro = *slot.micro;
  const std::int32_t status = micro.temperature.Status;
  micro.temperature.Status = ST_TEMP_OFF;
  cooler.On = 0;
  micro.records().RecordedTemperatureStatus.store(0);
  TarvoStatus sent = micro.SetTemperature(kCoolerOff);
  if (sent != ST_SUCCESS) {
    cooler.On = 1;
    micro.temperature.Status = status;
  }
  return sent;
}

void WatchCooler(CameraSlot& slot) {
  AcqData& acq = *slot.settings;
  Micro& micro = *slot.micro;
  const bool on = slot.config.Cooler.On != 0;
  const std::int32_t setPoint = acq.Temperature;
  float reading = kNoTemperatureReading;
  micro.GetTemperature(reading);
  if (!IsReading(reading)) return;  // nothing to judge
  // A cooler that is off is watched only while the head is colder than its
  // shut-down temperature, which an XR4 head is ramped up to.
  if (!on && !(reading < static_cast<float>(acq.TemperatureShutdown))) return;

  const std::int32_t target = on ? setPoint : kCoolerOff;
  if (slot.coolerWatch.CheckDrift(reading, target) && HasRampedCooler(acq)) {
    micro.SetTemperature(target);
  }
  if (std::optional<TarvoStatus> decision = slot.coolerWatch.CountReading(reading, setPoint)) {
    micro.temperature.Status = static_cast<std::int32_t>(*decision);
    // A USB head's EM output is reset with every decision.
    if (micro.IsUsb()) micro.PulseEMReset();
  }
}

}  // namespace tarvo
