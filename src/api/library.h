// The one owner of the library's state: the camera counts, the current camera,
// the camera handles, the eight camera slots and their device records, and the
// few values that really are process-wide. It is built when the library is
// first used and destroyed when it is unloaded, which joins its threads: they
// must never outlive its code. On Windows the library keeps itself loaded until
// the process ends, and by then the system has ended the threads itself: the
// instance is then left to the system (library.cpp). Only src/api knows which
// camera is current; everything below is handed the objects it works on.
//
// Threads: the counts, handles and current camera are written without a lock,
// as the interface gives no guarantee for concurrent camera selection; they are
// atomics so that such a race is at worst a wrong choice, never undefined.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "accessories/one_wire/ow_network.h"
#include "api/camera_slot.h"
#include "api/data_filters.h"
#include "api/delay_generator_choice.h"
#include "api/reference_frames.h"
#include "device/camera_records.h"
#include "imagefile/tiff_export.h"
#include "patterns/pattern_store.h"
#include "platform/clipboard.h"
#include "tarvo.h"

namespace tarvo {

namespace accessories {
class ZPTControl;
}

class Library {
 public:
  Library();
  // The unload work: stops every monitor thread, then tears down every camera
  // that the client left open.
  ~Library();
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  // Counts the PCI cards, then the USB cameras, then the camera-bus
  // spectrographs; marks the library initialised.
  void InitCameraCounts();
  void EnsureCameraCounts() {
    if (!countsTaken_.load()) InitCameraCounts();
  }

  // Makes `index` (0..7) the current camera; 20066 for any other index.
  TarvoStatus SelectCameraIndex(std::int32_t index);

  std::int32_t CurrentIndex() const { return current_.load(); }
  CameraSlot& Slot(std::int32_t index) { return slots_[static_cast<std::size_t>(index)]; }
  CameraSlot& CurrentSlot() { return Slot(CurrentIndex()); }
  CameraRecords& DeviceRecords(std::int32_t index) {
    return deviceRecords_[static_cast<std::size_t>(index)];
  }

  std::int32_t PciCameraCount() const { return pciCount_.load(); }
  std::int32_t UsbCameraCount() const { return usbCount_.load(); }
  std::int32_t AvailableCameraCount() const { return availableCount_.load(); }
  // Counted at load and kept; nothing else reads it.
  std::int32_t SpectrographDeviceCount() const { return spectrographCount_.load(); }

  // The process's camera-bus spectrograph, at most one: made by Initialize for
  // a controller that marks one, deleted by ShutDown of any camera. Used by the
  // life-cycle exports' thread and the spectrograph's entries.
  std::unique_ptr<accessories::ZPTControl>& Spectrograph() { return spectrograph_; }

  // Camera handles: index + 100, given out on first request; 0 = none given out.
  std::uint32_t HandleOf(std::int32_t index) const {
    return handles_[static_cast<std::size_t>(index)].load();
  }
  std::uint32_t GiveOutHandle(std::int32_t index);
  // The index whose handle is `handle`, or -1.
  std::int32_t IndexOfHandle(std::uint32_t handle) const;

  // The path of detector.ini: one for the process, rewritten by every InitializeDevice.
  const std::string& ConfigFilePath() const { return configFilePath_; }
  void SetConfigFilePath(std::string path) { configFilePath_ = std::move(path); }

  // The background and reference frames of the float conversion, one of each
  // for the process; ShutDown forgets them.
  ReferenceFrames& Frames() { return frames_; }

  // The data filter of the process, which every Initialize puts back to its
  // defaults.
  SharedFilterSettings& Filter() { return filter_; }

  // The TIFF export's settings, one record for the process.
  TiffExportSettings& TiffDefaults() { return tiffDefaults_; }

  // The clock-pattern stores of the eight cameras (a head with the I2C
  // sequencer compiles its programs into its camera's store).
  PatternStores& PatternData() { return patternStores_; }

  // The delay generator last chosen, and the head generator's addressing; one
  // each for the process, unlocked (atomics).
  DelayGeneratorChoice& DelayGenerator() { return delayGenerator_; }
  HeadGeneratorAddressing& HeadGenerator() { return headGenerator_; }

  // The file through which SaveToClipBoard hands its bitmap to the clipboard.
  const std::string& ClipboardBitmapPath() const { return clipboardBitmapPath_; }
  void SetClipboardBitmapPath(std::string path) { clipboardBitmapPath_ = std::move(path); }

  // The process's 1-Wire network, bound by OWInit to the current camera's I2C
  // bus. The 1-Wire exports use it under OneWireLock, and so does the ShutDown
  // of the camera it is bound to, which may run on another thread; the lock is
  // taken after a camera's API lock, never before one.
  accessories::OWNetwork& OneWire() { return oneWire_; }
  std::mutex& OneWireLock() { return oneWireLock_; }

 private:
  std::atomic<bool> countsTaken_{false};
  std::atomic<std::int32_t> pciCount_{0};
  std::atomic<std::int32_t> usbCount_{0};
  std::atomic<std::int32_t> availableCount_{0};
  std::atomic<std::int32_t> spectrographCount_{0};
  std::atomic<std::int32_t> current_{0};
  std::array<std::atomic<std::uint32_t>, kMaxCameras> handles_{};
  std::string configFilePath_;
  ReferenceFrames frames_;
  SharedFilterSettings filter_;
  TiffExportSettings tiffDefaults_;
  std::string clipboardBitmapPath_ = platform::DefaultClipboardBitmapPath();
  PatternStores patternStores_;
  DelayGeneratorChoice delayGenerator_;
  HeadGeneratorAddressing headGenerator_;
  // Declared before the slots: a slot's controller refers to its record, so the
  // records must be destroyed last.
  std::array<CameraRecords, kMaxCameras> deviceRecords_;
  std::array<CameraSlot, kMaxCameras> slots_;
  // After the slots: it refers to a camera's I2C bus, so it goes first.
  std::mutex oneWireLock_;
  accessories::OWNetwork oneWire_;
  // After the slots: it refers to a slot's controller, so it goes first.
  std::unique_ptr<accessories::ZPTControl> spectrograph_;
};

// The library's one instance, built at load.
Library& TheLibrary();

// Tears the instance down and builds a new one (tests only: it forgets every
// camera, as an unload and a new load of the library would).
void ResetLibraryForTesting();

}  // namespace tarvo
