#include "device/notify_new_image.h"

#include "device/acquisition_rules.h"
#include "device/delay_generator_commands.h"
#include "device/device_owner.h"
#include "device/external_delay_generator.h"
#include "device/gate_stepping.h"
#include "platform/system.h"
#include "tarvo.h"

namespace tarvo {
namespace {

constexpr std::int32_t kProgressCode = 0;
constexpr std::uint32_t kFirstTemperatureStatus = 20034;
constexpr std::uint32_t kLastTemperatureStatus = 20040;
// While AcquisitionComplete is below this, every progress step is posted;
// from it on only the last image is.
constexpr std::int32_t kPostEveryImageBelow = 10;

bool IsTemperatureStatus(std::uint32_t code) {
  return code >= kFirstTemperatureStatus && code <= kLastTemperatureStatus;
}

bool IsLastImage(const NotificationRecord& note, std::uint32_t imagesDone) {
  return note.NumberImages >= 0 && imagesDone == static_cast<std::uint32_t>(note.NumberImages);
}

// Sends the new gate delay to the camera's delay generator: one of the external
// models on the GPIB bus, or the head's own generator through the controller.
// What the generator answers is not acted on: the series goes on.
void SendGateDelay(const NotificationRecord& note, const GateDelayUpdate& update) {
  const std::int32_t type = note.DelayGenType;
  if (type == kHeadGenerator) {
    if (DeviceOwner* owner = note.Owner.load()) {
      owner->StepInternalDelayGenerator(static_cast<double>(update.delayPs),
                                        static_cast<double>(update.widthPs));
    }
    return;
  }
  GpibBus* bus = GetGpibBus();
  if (bus == nullptr) return;
  const ExternalGenerator generator{note.DelayGenBoard,
                                    static_cast<std::uint16_t>(note.DelayGenAddress.load()), type};
  StepGateOnBus(*bus, generator, update.delayPs, update.widthPs);
}

void StepGate(NotificationRecord& note, std::uint32_t imagesDone) {
  const GateDelayUpdate update = StepGateDelay(note, imagesDone);
  if (note.DelayGenBoard >= 0 && note.DelayGenAddress >= 1 && update.stepPs > 0) {
    SendGateDelay(note, update);
  }
}

void Post(const NotificationRecord& note, std::uint32_t message, std::uint32_t first,
          std::uint32_t second) {
  platform::PostWindowMessage(note.MessageWindow, message, first, second);
}

void TellMessageWindow(CameraRecords& records, std::int32_t code, std::uint32_t imagesDone,
                       std::uint32_t accumulationsDone) {
  NotificationRecord& note = records.Notification;
  if (note.MessageWindow.load() == nullptr) return;
  if (code != kProgressCode) {
    records.AcquisitionComplete = 0;
    Post(note, note.MsgStatus, static_cast<std::uint32_t>(code), 0);
  } else if (records.AcquisitionComplete < kPostEveryImageBelow || IsLastImage(note, imagesDone)) {
    records.AcquisitionComplete = 1;
    Post(note, note.MsgProgress, imagesDone, accumulationsDone);
  }
}

void RecordCode(CameraRecords& records, std::uint32_t code) {
  if (IsAcquisitionError(code)) {
    records.RecordedAcquisitionError = static_cast<std::uint16_t>(code);
  } else if (IsTemperatureStatus(code)) {
    records.RecordedTemperatureStatus = static_cast<std::uint16_t>(code);
  }
}

}  // namespace

bool IsAcquisitionError(std::uint32_t code) {
  return code == ST_DRIVER_IO_FAILED || code == ST_DATA_TRANSFER_FAILED ||
         code == ST_DRIVER_ERROR_19 || code == ST_DRIVER_ERROR_22 || code == ST_DRIVER_ERROR_25;
}

void NotifyNewImage(CameraRecords& records, std::int32_t code, std::uint32_t imagesDone,
                    std::uint32_t accumulationsDone) {
  NotificationRecord& note = records.Notification;
  note.LastCode = code;
  if (code == kProgressCode) {
    note.ImagesDone = imagesDone;
    note.AccumulationsDone = accumulationsDone;
    if (note.ControllerMode == kGatedControllerMode && accumulationsDone == 0 &&
        !IsLastImage(note, imagesDone)) {
      StepGate(note, imagesDone);
    }
  }
  TellMessageWindow(records, code, imagesDone, accumulationsDone);
  RecordCode(records, static_cast<std::uint32_t>(code));
}

}  // namespace tarvo
