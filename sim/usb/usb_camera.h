// One simulated USB camera on the bus: the FX2 with its firmware, the head behind
// it, and the thread that runs the head while the camera takes images.
//
// Threads: every operation takes the camera's lock, under which the head, the
// firmware and the image memory are used. A bulk-in waits for an image without
// the lock. The camera's own thread draws the head's pixels under the lock and
// paces them, without it, to the head's clock: a sequencer clock is 25 ns, times
// the simulator's time scale. The destructor stops and joins that thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "call_faults.h"
#include "camera_firmware.h"
#include "fx2_chip.h"
#include "image_store.h"
#include "scene.h"
#include "sim_head.h"
#include "usb_profiles.h"
#include "usb_sim_control.h"

namespace tarvo::sim::usb {

namespace status {
constexpr std::int32_t kSuccess = 20002;
constexpr std::int32_t kNotThere = 20013;  // no such handle, or the camera is gone
constexpr std::int32_t kFailed = 20049;    // refused, failed, timed out or aborted
}  // namespace status

constexpr std::int32_t kHighSpeedPacket = 512;
constexpr std::int32_t kFullSpeedPacket = 64;
constexpr std::int32_t kFirmwarePipes = 2;  // bulk in and bulk out
constexpr int kDefaultRecordVersion = 12;

class UsbCamera {
 public:
  UsbCamera(const UsbProfile& profile, std::uint32_t seed);
  ~UsbCamera();
  UsbCamera(const UsbCamera&) = delete;
  UsbCamera& operator=(const UsbCamera&) = delete;

  const UsbProfile& profile() const { return profile_; }

  // ---- The library's entry points, for a handle open on this camera --------------
  std::int32_t ProductId(std::int32_t& id);
  std::int32_t PipeCount(std::int32_t& count);
  std::int32_t MaxPacketSize();
  std::int32_t VendorRequest(std::span<const std::uint8_t, 10> setup, std::span<std::uint8_t> data,
                             std::uint32_t& transferred);
  std::int32_t Download(std::uint32_t address, std::span<const std::uint8_t> bytes);
  std::int32_t ResetCpu(bool hold);
  std::int32_t BulkIn(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout);
  std::int32_t BulkOut(std::span<const std::uint8_t> buffer);
  std::int32_t Abort();
  std::int32_t PortReset();
  std::int32_t Refresh();
  // Opening fails while the camera is unplugged.
  bool Opened();
  void Closed();
  // Replaced on the bus: every waiting and later call fails.
  void Detach();

  // ---- Control ------------------------------------------------------------------
  bool SetHead(int contents, int record_version);
  void SetFault(int fault, bool on);
  void FailImageTransfer(std::uint32_t nth);
  // The entry points' calls on this camera and the ones to fail (its own lock).
  CallFaults& call_faults() { return call_faults_; }
  void HoldImages(std::uint32_t images);
  void SetScene(Scene scene);
  void Trigger();
  TarvoSimUsbCameraState State();
  bool HeadRegister(std::uint8_t reg, std::uint8_t& value);
  std::vector<std::uint8_t> HeadEeprom();
  // Runs `look` (GatedIntensifier& -> bool) on the head's intensifier under the
  // camera's lock; false on a head without one.
  template <class Look>
  bool OnIntensifier(Look&& look) {
    std::lock_guard lock(mutex_);
    GatedIntensifier* intensifier = head_ ? head_->intensifier() : nullptr;
    return intensifier != nullptr && look(*intensifier);
  }
  std::uint32_t TransferCount();
  bool Transfer(std::uint32_t index, TarvoSimUsbTransfer& transfer);
  void ForgetTransfers();

 private:
  // Need mutex_.
  // Wakes whoever waits for the camera: bulk-ins and the camera's thread.
  void Changed();
  bool Present() const { return !unplugged_ && !detached_; }
  void Record(std::uint32_t kind, const std::uint8_t* setup, std::uint32_t address,
              std::uint32_t length, std::int32_t result, std::span<const std::uint8_t> data);
  bool CanDraw() const;
  void UseHead(std::unique_ptr<SimHead> head);
  std::int32_t TakeImage(std::unique_lock<std::mutex>& lock, std::span<std::uint8_t> buffer,
                         std::chrono::milliseconds timeout, std::size_t& sent);

  // The camera's thread.
  void Run();

  const UsbProfile& profile_;
  std::uint32_t seed_;

  std::mutex mutex_;
  std::condition_variable changed_;  // anything a waiting bulk-in or the thread waits for
  std::uint64_t changes_ = 0;        // counts the wake-ups of changed_
  Fx2Chip chip_;
  ImageStore images_;
  CameraFirmware firmware_;
  std::unique_ptr<SimHead> head_;
  Scene scene_;
  bool unplugged_ = false;
  bool detached_ = false;
  bool full_speed_ = false;
  std::uint32_t fail_image_in_ = 0;  // image transfers until the one that fails; 0 none
  std::uint32_t hold_after_ = 0;     // images of a byte count before the camera hangs; 0 none
  std::uint32_t handles_open_ = 0;
  std::uint32_t aborts_ = 0;

  CallFaults call_faults_;

  std::vector<TarvoSimUsbTransfer> record_;
  std::uint32_t recorded_ = 0;

  bool stop_ = false;
  std::thread thread_;
};

}  // namespace tarvo::sim::usb
