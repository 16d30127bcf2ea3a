// The per-camera slot: everything the library keeps for one camera index.
//
// Threads: the exports reach a slot through the one door (guard.h). The state
// is atomic, because the wait and status exports read it without the API lock;
// every other member is used under the slot's API lock or by the single thread
// that runs the life-cycle exports (Initialize, ShutDown), as the comments say.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "api/camera_state.h"
#include "head/detector_config.h"
#include "platform/event.h"

namespace tarvo {

struct AcqData;
class Micro;

struct CameraSlot {
  CameraSlot();
  ~CameraSlot();
  CameraSlot(const CameraSlot&) = delete;
  CameraSlot& operator=(const CameraSlot&) = delete;

  CameraState State() const { return state.load(); }

  std::atomic<CameraState> state{CameraState::kNotInitialized};

  // The API lock. It always exists; `opened` marks the span from InitializeDevice
  // to ShutDown in which the library holds it around controller work. Recursive,
  // since the start-up calls exports that take it again.
  std::recursive_mutex apiLock;
  bool opened = false;

  std::unique_ptr<AcqData> settings;  // from InitializeDevice to ShutDown
  std::unique_ptr<Micro> micro;       // from InitializeDevice to ShutDown

  // From Initialize to ShutDown: manual reset, set by the device threads when an
  // image arrives or the acquisition ends.
  std::unique_ptr<platform::Event> acquisitionEvent;

  std::atomic<bool> cancelWait{false};
  std::atomic<bool> settingsChanged{false};
  std::atomic<std::uint16_t> lastAcquisitionError{0};
  std::atomic<std::uint16_t> temperatureStatus{0};

  // The temperature monitor: started by a successful Initialize, stopped and
  // joined by ShutDown before the API lock is taken.
  std::thread monitorThread;
  std::atomic<bool> monitorStopRequest{false};
  platform::Event monitorWake{platform::Event::Reset::kManual};

  std::int32_t stabilisationCounter = 0;
  bool targetReached = false;
  std::int32_t pixelCount = 0;
  std::int32_t kineticSeriesLength = 0;

  // detector.ini's per-camera tables; FpgaPath is set by Initialize.
  CameraConfigTables config;
  std::string fpgaPath;
  std::int32_t verticalSpeedCount = 1;  // of config.VerticalSpeedTable; never changes
};

}  // namespace tarvo
