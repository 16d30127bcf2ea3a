// PCIEventThread: the thread that takes the PCI card driver's completions.
//
// The driver signals one of the camera's ten device events; the thread resets
// it and acts: a driver notification (event 0) is fetched and its code
// recorded; a change of the camera event status (event 4) sets the caller's
// acquisition-status event; event 3 ends the thread.
//
// The constructor makes the device events, registers them with the driver and
// resets the camera's ring and spool records on the calling thread, then starts
// the thread; when it returns, the records are ready for the controller. The
// destructor sets event 3 and joins the thread. The channel, the records and
// the owner must outlive the object. The thread's control calls go over the
// same channel as the device's, from another thread.
#pragma once

#include <cstdint>
#include <thread>

#include "device/camera_records.h"
#include "device/device_owner.h"
#include "device/driver_calls.h"
#include "platform/driver_channel.h"

namespace tarvo {

class PCIEventThread {
 public:
  PCIEventThread(platform::DriverChannel& channel, CameraRecords& records, DeviceOwner& owner);
  ~PCIEventThread();
  PCIEventThread(const PCIEventThread&) = delete;
  PCIEventThread& operator=(const PCIEventThread&) = delete;

  std::thread::id Id() const { return thread_.get_id(); }

 private:
  void RegisterMessages();
  void MakeDeviceEvents();
  void RegisterEventsWithDriver();
  void ResetSpoolRecord();
  void ResetRingRecord();
  void StartCircularBufferThread();

  void Run();
  void OnDriverNotification();
  void OnBlocksDone(bool lastBlock);
  void OnCameraEventStatus();
  void OnStop();

  DriverCalls calls_;
  CameraRecords& records_;
  DeviceOwner& owner_;
  std::thread thread_;
};

}  // namespace tarvo
