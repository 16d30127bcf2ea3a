// PCIEventThread: the thread that takes the PCI card driver's completions.
//
// The driver signals one of the camera's ten device events; the thread resets
// it and acts: a driver notification (event 0) is fetched and its code
// recorded; a finished block (events 1 and 2) moves the acquisition on (the
// progress counters, the ring, the time stamps, keeping a long acquisition
// alive) and tells the caller; a change of the camera event status (event 4)
// sets the caller's acquisition-status event; event 3, or a wait that fails,
// ends the thread (device_event_loop.h).
//
// The caller hears of an image (its driver event and the library's acquisition
// event are set) only once the image can be read: from the driver's buffer
// right away, or, when the acquisition runs through the ring, from the
// circular-buffer thread once it has taken the image. After the last image of
// an acquisition that ends by itself the acquisition is ended (and the device
// no longer counts as acquiring) before the caller hears of it. Acquisition
// modes 0, 5 and 7 run until the caller aborts.
//
// The constructor makes the device events, registers them with the driver,
// resets the camera's ring and spool records and starts the circular-buffer
// thread, all before its own thread runs; when it returns, the records are
// ready for the controller. The destructor sets event 3 and joins both
// threads. The channel, the records and the owner must outlive the object.
// The thread's control calls go over the same channel as the device's, from
// another thread.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "device/camera_records.h"
#include "device/circular_buffer_thread.h"
#include "device/device_owner.h"
#include "device/driver_calls.h"
#include "platform/driver_channel.h"
#include "platform/thread_clock.h"

namespace tarvo {

class PCIEventThread {
 public:
  PCIEventThread(platform::DriverChannel& channel, CameraRecords& records, DeviceOwner& owner);
  ~PCIEventThread();
  PCIEventThread(const PCIEventThread&) = delete;
  PCIEventThread& operator=(const PCIEventThread&) = delete;

  std::thread::id Id() const { return thread_.get_id(); }
  // The processor time the thread has used; nothing before it runs, once it
  // has stopped, or when the system can't tell. Any thread.
  std::optional<platform::ThreadCpuTimes> CpuTimes() const;

 private:
  void RegisterEventsWithDriver();
  void StartCircularBufferThread();

  void Run();
  void SetClock(platform::ThreadClock clock);
  void OnDriverNotification();
  void OnCameraEventStatus();

  // The driver's frame information of a finished block.
  struct FrameInformation {
    std::uint32_t imagesDone = 0;
    std::uint32_t accumulationsDone = 0;  // of the image in progress; 0: complete
    std::uint32_t totalImages = 0;        // acquired since the start
    bool operator==(const FrameInformation&) const = default;
  };

  // Events 1 and 2, in the order of their steps (pci_block_done.cpp).
  void OnBlocksDone(bool lastBlock);
  void ClearInternalGate();
  bool ReadFrameInformation(FrameInformation& frame);
  // False when the frame information is the one the last block gave in this
  // acquisition (the driver signalled two events for one block).
  bool IsNewFrame(const FrameInformation& frame);
  void TakeTimeStamp(const FrameInformation& frame);
  void KeepAlive(const FrameInformation& frame);
  void AdvanceRing(const FrameInformation& frame);
  void RearmForNextImage(const FrameInformation& frame);
  void EndAfterLastImage(const FrameInformation& frame, bool newFrame, bool lastBlock);
  void TellCaller(const FrameInformation& frame);

  DriverCalls calls_;
  CameraRecords& records_;
  DeviceOwner& owner_;
  std::unique_ptr<CircularBufferThread> circularBuffer_;
  // Only the thread itself uses these.
  FrameInformation lastFrame_;
  std::uint32_t lastFrameAcquisition_ = 0;  // AcquisitionsStarted when lastFrame_ came
  bool haveLastFrame_ = false;
  std::uint32_t previousImagesDone_ = 0;
  // The thread's own clock, there while it runs. A lock of its own: no other
  // is taken under it.
  mutable std::mutex clockLock_;
  platform::ThreadClock clock_;
  std::thread thread_;
};

}  // namespace tarvo
