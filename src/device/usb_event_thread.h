// UsbEventThread: the thread that reads a USB camera's images.
//
// The poll thread announces each image (or accumulation) the camera has ready
// with device event 1. This thread reads it into its place in the camera's
// image buffer (DeviceUSB::ReadAnnouncedImage), moves the progress counters
// (NotifyNewImage), keeps a long acquisition of a head with the I2C sequencer
// alive and tells the caller: its driver event and the library's acquisition
// event are set after every image, once the image is in place (through the
// circular-buffer thread when the acquisition runs through the ring). Every
// announced image is read, in the modes that run until aborted (0, 5 and 7) as
// in the others, so the camera's stream never stalls. An acquisition of
// NumberImages images ends after the last one (DeviceUSB::EndAfterLastImage),
// before the caller hears of it. Event 3, or a wait that fails, ends the
// thread (device_event_loop.h).
//
// The constructor makes the device events, resets the camera's ring and spool
// records and starts the circular-buffer thread, all before its own thread
// runs. The destructor sets event 3 and joins both threads. The records, the
// device and the owner must outlive the object.
#pragma once

#include <cstdint>
#include <memory>
#include <thread>

#include "device/camera_records.h"
#include "device/circular_buffer_thread.h"
#include "device/device_owner.h"

namespace tarvo {

class DeviceUSB;

class UsbEventThread {
 public:
  UsbEventThread(CameraRecords& records, DeviceUSB& device, DeviceOwner& owner);
  ~UsbEventThread();
  UsbEventThread(const UsbEventThread&) = delete;
  UsbEventThread& operator=(const UsbEventThread&) = delete;

 private:
  void Run();
  void OnImage(bool lastEvent);
  void KeepAlive(std::uint32_t announced);
  void AdvanceRing(std::uint32_t imagesDone);

  CameraRecords& records_;
  DeviceUSB& device_;
  DeviceOwner& owner_;
  std::unique_ptr<CircularBufferThread> circularBuffer_;
  std::thread thread_;
};

}  // namespace tarvo
