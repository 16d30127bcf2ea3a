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
#include "api/cooler_watch.h"
#include "head/detector_config.h"
#include "patterns/compile_context.h"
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

  // Set by the device threads when an image arrives or the acquisition ends, and
  // by CancelWait; WaitForAcquisition waits on it. It lives as long as the slot,
  // so a waiter never outlives it. Auto-reset: the wait that wakes takes the
  // wake-up, so none is lost between a wait and its reset. `acquisitionEventOpen`
  // spans Initialize to ShutDown; outside it a wait answers at once.
  platform::Event acquisitionEvent{platform::Event::Reset::kAuto};
  std::atomic<bool> acquisitionEventOpen{false};

  // The carriers of the client's own events (SetDriverEvent, SetAcqStatusEvent,
  // SetUserEvent): each signals the client object it was last pointed at. The
  // device records hold their addresses, so they live as long as the slot;
  // pointed at another object under the API lock.
  platform::Event clientDriverEvent{platform::Event::Reset::kManual};
  platform::Event clientAcqStatusEvent{platform::Event::Reset::kManual};
  platform::Event clientUserEvent{platform::Event::Reset::kManual};

  std::atomic<bool> cancelWait{false};
  std::atomic<bool> settingsChanged{false};
  // The last acquisition error and the temperature status that the device
  // threads record are in the camera's device records (RecordedAcquisitionError,
  // RecordedTemperatureStatus).

  // The temperature monitor: started by a successful Initialize, stopped and
  // joined by ShutDown before the API lock is taken.
  std::thread monitorThread;
  std::atomic<bool> monitorStopRequest{false};
  platform::Event monitorWake{platform::Event::Reset::kManual};

  // The monitor's judgement of the cooler; under the API lock.
  CoolerWatch coolerWatch;
  std::int32_t pixelCount = 0;
  std::int32_t kineticSeriesLength = 0;
  // The exposures of the prepared acquisition when it is an accumulation that
  // the accumulation filter takes as a series, else 0 (data_filters.h).
  std::int32_t filteredAccumulationFrames = 0;

  // The comments of the multi-channel save, under the API lock: the one that
  // SetSifComment keeps for SaveAsSif, and the one of the last save that
  // carried a comment, which the header of every later save takes (empty:
  // none).
  std::string sifComment;
  std::string userTextComment;

  // The context of the camera's last sequencer build, which a refit of its
  // exposure compiles with again; under the API lock.
  CompileContext compileContext;

  // detector.ini's per-camera tables; fpgaPath is set by Initialize.
  CameraConfigTables config;
  std::string fpgaPath;
  std::int32_t verticalSpeedCount = 1;  // of config.VerticalSpeedTable; never changes
};

}  // namespace tarvo
