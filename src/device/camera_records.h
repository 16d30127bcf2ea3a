// The per-camera records that a camera's device shares with its acquisition
// threads and its controller.
//
// One CameraRecords exists per camera slot for the whole life of the process
// (the process-wide owner holds std::array<CameraRecords, 8>); the controller is
// handed its camera's record and hands it to its device. The records therefore
// outlive every device object, and a new device of the same camera finds the
// values that the last one left, as the controller expects.
//
// Sharing rules, stated once:
// - Values written by one thread and read by others without further agreement
//   are std::atomic. Their stores and loads are whole; no two of them are ever
//   read as one consistent snapshot.
// - The ring position, and the total images acquired whenever it changes, are
//   under ImageBufferLock; the spool stem, spool file writing and the circular
//   buffer thread's copying under DataLock; the time-stamp table under
//   TimeStampLock.
// - The event pointers (DeviceEvents, WakeEvent) are made by the event thread's
//   start, which runs on the thread that opens the device, before any thread of
//   the device runs, and are released by the device after it has joined its
//   threads; in between they do not change, so they are read without a lock.
// - Lock order, where nested: the API lock, then DataLock, then
//   ImageBufferLock; TimeStampLock is never held together with another lock.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/event.h"

namespace tarvo {

class DeviceOwner;

inline constexpr int kMaxCameras = 8;
inline constexpr int kDeviceEventCount = 10;

// The meanings of the ten device events of a camera (the rest have none).
enum DeviceEventIndex : int {
  kDriverNotificationEvent = 0,  // PCI: the driver has a notification code
  kBlockDoneEvent = 1,           // an image or DMA block is done
  kLastBlockDoneEvent = 2,       // the last image or block is done
  kStopThreadEvent = 3,          // ends the event thread
  kCameraEventStatusEvent = 4,   // PCI: the camera event status changed
};

// The window-system handle of a client window; the library never sets one.
using WindowHandle = void*;

// Wall-clock time in the system's broken-down form (16 bytes).
struct WallClockTime {
  std::uint16_t year = 0;
  std::uint16_t month = 0;
  std::uint16_t dayOfWeek = 0;
  std::uint16_t day = 0;
  std::uint16_t hour = 0;
  std::uint16_t minute = 0;
  std::uint16_t second = 0;
  std::uint16_t milliseconds = 0;
};

// What the device, its threads and the per-image dispatcher share about the
// running acquisition. All atomic; written as the column "written by" of each
// field says, read by anyone.
struct NotificationRecord {
  std::atomic<WindowHandle> MessageWindow{nullptr};  // SetMessageWindow only
  std::atomic<std::uint32_t> MessageWindowThread{0};
  std::atomic<std::uint32_t> MsgProgress{0};  // registered message ids, by the event thread start
  std::atomic<std::uint32_t> MsgAbort{0};
  std::atomic<std::uint32_t> MsgStatus{0};
  std::atomic<std::uint32_t> MsgSpoolOverflow{0};
  std::atomic<std::int32_t> DelayGenBoard{-1};   // GPIB board of an external generator, -1 none
  std::atomic<std::int16_t> DelayGenAddress{0};  // its primary address; only 1 and more are used
  std::atomic<double> StepDelay{0.0};            // stepped gating, picoseconds
  std::atomic<double> StepIncrement{0.0};
  std::atomic<double> StepWidth{0.0};
  std::atomic<std::int32_t> GateDelay{0};  // plain gating, nanoseconds
  std::atomic<std::int32_t> GateDelayStep{0};
  std::atomic<std::int32_t> GateWidth{0};
  std::atomic<std::int32_t> DelayGenType{0};  // 0..2 external models, 3 the camera's own
  std::atomic<std::int32_t> AcqFlag47{0};     // per-image re-arm in controller mode 5
  std::atomic<std::int32_t> Accumulations{0};
  std::atomic<std::int32_t> NumberImages{0};
  std::atomic<std::int32_t> ImagesPerDma{0};
  std::atomic<std::int32_t> ControllerMode{0};  // 5: gated acquisition driven by a delay generator
  std::atomic<std::int32_t> LastCode{0};        // code of the last notification
  std::atomic<std::uint32_t> ImagesDone{0};
  std::atomic<std::uint32_t> AccumulationsDone{0};  // of the image in progress; 0 = image complete
  std::atomic<platform::Event*> DriverEvent{nullptr};  // the caller's; not owned
  std::atomic<std::int32_t> StepMode{0};
  std::array<std::atomic<float>, 6> StepCoefficients{1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
  // The camera's controller, as its device and threads reach it; set by the
  // device while it lives, null otherwise. Not owned.
  std::atomic<DeviceOwner*> Owner{nullptr};
  std::atomic<std::int32_t> AcquisitionMode{0};
  std::atomic<std::int32_t> InternalGateMode{0};  // 0: clear head register 12 or 13 per frame
  std::atomic<std::uint8_t> InternalGateFlag{0};  // 1: register 12, 0: register 13
  std::atomic<std::uint8_t> GateStepping{0};      // 1 stepped gating, 0 plain gating
  std::atomic<platform::Event*> AcquisitionEvent{nullptr};  // the library's own; not owned
  std::atomic<platform::Event*> AcqStatusEvent{nullptr};    // the caller's; not owned

  // Registers the window messages and keeps their ids, and forgets the
  // caller's driver event; a device thread calls it as it starts.
  void RegisterMessages();
};

// The circular buffer: the ring the device fills and the acquisition buffer
// that the circular-buffer thread copies it into. The buffers belong to the
// controller.
struct RingRecord {
  // Images the circular-buffer thread has copied or spooled; it counts an image
  // only once the image is wholly in the acquisition buffer or its spool file.
  std::atomic<std::uint32_t> ImagesTaken{0};
  // Set by SetRingBuffer; cleared by the device's abort, after which nothing
  // more is copied into the acquisition buffer.
  std::atomic<std::int32_t> RingEnabled{0};
  std::unique_ptr<platform::Event> WakeEvent;  // manual reset; see the sharing rules above
  std::atomic<std::uint32_t*> RingBuffer{nullptr};
  std::atomic<std::uint32_t*> Destination{nullptr};
  std::atomic<std::uint32_t> ImageWords{0};  // 32-bit words per image
  std::atomic<std::uint32_t> RingImages{0};
  std::atomic<std::int32_t> Overrun{0};  // 1 after a ring overrun, until SetRingBuffer
  std::atomic<std::uint8_t> Stop{0};     // ends the circular-buffer thread
  // 1 from the start of an acquisition through the ring until the
  // circular-buffer thread has taken its last image, the ring overran or the
  // acquisition was aborted: the device counts as acquiring meanwhile.
  std::atomic<std::uint8_t> Filling{0};

  // Back to a ring that is off, with a new wake event; a device thread calls it
  // as it starts, before the circular-buffer thread exists.
  void Reset();
};

// Spool file formats.
enum SpoolFormat : std::int32_t {
  kSpool16BitWords = 0,
  kSpool32BitIntegers = 1,
  kSpool32BitFloats = 2,
};

struct SpoolRecord {
  std::string Stem;  // the spool file stem; under DataLock
  std::atomic<std::uint32_t> ImagesSpooled{0};
  std::atomic<std::int32_t> SpoolMethod{0};
  std::atomic<std::int32_t> SpoolActive{0};
  std::atomic<std::int32_t> SpoolFormat{kSpool32BitIntegers};
  std::atomic<std::int32_t> SpoolFailed{0};  // 1 after a spool overflow

  // Back to no spooling, in the default format; the stem stays.
  void Reset();
};

// {set point, second value, on}; kept for the head's cooler electronics.
struct CoolerSetPointEntry {
  std::atomic<std::int32_t> SetPoint{0};
  std::atomic<std::int32_t> Value{0};
  std::atomic<bool> On{false};  // the set point differs from -999
};

// One time stamp per image of a time-stamped acquisition; under TimeStampLock.
struct TimeStampTable {
  std::vector<std::uint64_t> Stamps;  // performance-counter values, one per image
  WallClockTime FirstFrame;
  std::uint32_t Taken = 0;
};

// What a USB camera's device shares with its poll and event threads.
struct UsbRecord {
  std::atomic<std::uint32_t*> ImageBuffer{nullptr};  // from SetAcquisitionBuffer; not owned
  std::atomic<std::uint32_t> ImageCounter{0};  // images or accumulations announced by the camera
  std::atomic<std::uint8_t> DeviceAlive{0};    // 1 while the USB device exists
  std::atomic<std::uint8_t> PollHold{1};       // 0 while an acquisition runs
  std::atomic<std::uint8_t> ImagePending{0};   // an image is announced and not yet read
  std::atomic<std::int32_t> UsbAcquiring{0};
};

struct CameraRecords {
  std::array<std::unique_ptr<platform::Event>, kDeviceEventCount> DeviceEvents;
  NotificationRecord Notification;
  RingRecord Ring;
  SpoolRecord Spool;
  UsbRecord Usb;

  std::atomic<std::int32_t> PciAcquiring{0};  // from StartAcquisition to abort or the last block
  // Acquisitions the device started; tells the event thread that the frame
  // information it last saw belongs to an earlier acquisition.
  std::atomic<std::uint32_t> AcquisitionsStarted{0};
  std::atomic<std::int32_t> RestartCount{0};
  std::atomic<std::int32_t> KeepAliveCounter{0};
  // Images of the running acquisition that the caller can read: from the
  // driver's frame information, or, while the ring is in use, those the
  // circular-buffer thread has taken.
  std::atomic<std::uint32_t> TotalImagesAcquired{0};
  std::uint32_t RingPosition = 0;  // images; under ImageBufferLock
  std::atomic<std::int32_t> AcquisitionComplete{0};
  std::atomic<std::uint16_t> RecordedAcquisitionError{0};   // reported (and aborted) by GetStatus
  std::atomic<std::uint16_t> RecordedTemperatureStatus{0};  // the last code 20034..20040
  CoolerSetPointEntry CoolerSetPoint;

  std::mutex TimeStampLock;
  TimeStampTable TimeStamps;

  // Ring position and the copy-out of images.
  std::mutex ImageBufferLock;
  // Spooling.
  std::mutex DataLock;
};

}  // namespace tarvo
