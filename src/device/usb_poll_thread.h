// UsbPollThread: asks a USB camera, every 2 ms, whether an image is ready.
//
// While no image is pending, and the acquisition wants more (it runs until
// aborted, or fewer than NumberImages x Accumulations have been announced), it
// asks the device (PollImageReady, which polls only while an acquisition runs).
// An image that is ready counts in the camera's image counter and is handed to
// the event thread by device event 1; the image stays pending until the event
// thread has read it. While no acquisition runs (the poll-hold flag is set) it
// asks nothing and sleeps until Wake, so that an idle camera costs no processor
// time; that sleep is bounded all the same.
//
// Life: started by the device's Open, after the device events exist; ends when
// the device-alive flag is cleared or the object is destroyed (the destructor
// joins it). The device and the records must outlive it.
#pragma once

#include <thread>

#include "device/camera_records.h"
#include "device/device.h"
#include "platform/event.h"

namespace tarvo {

class UsbPollThread {
 public:
  UsbPollThread(CameraRecords& records, Device& device);
  ~UsbPollThread();
  UsbPollThread(const UsbPollThread&) = delete;
  UsbPollThread& operator=(const UsbPollThread&) = delete;

  // An acquisition started: polling starts at once. Any thread.
  void Wake() { wake_.Set(); }

 private:
  void Run();
  bool WantsImage() const;

  CameraRecords& records_;
  Device& device_;
  platform::Event stop_{platform::Event::Reset::kManual};
  platform::Event wake_{platform::Event::Reset::kAuto};
  std::thread thread_;
};

}  // namespace tarvo
