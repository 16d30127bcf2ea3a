// A PCI card driver whose answers a test sets, for driving the device threads
// one block at a time; and a device owner that records what the threads ask of
// the controller.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "device/device_owner.h"
#include "platform/driver_channel.h"
#include "tarvo.h"

namespace tarvo::test {

// The driver's control codes the threads use, as the driver documents them.
inline constexpr std::uint32_t kCtlAbortAcquisition = 0x2222A0;
inline constexpr std::uint32_t kCtlFrameInformation = 0x2222EC;
inline constexpr std::uint32_t kCtlDriverNotification = 0x2222F0;
inline constexpr std::uint32_t kCtlRearmImage = 0x2222F4;

// The test thread sets the answers while a device thread makes the calls, so mutex_ guards every
// field. Each control call succeeds; failures are scripted through the codes in the reply.
class ScriptedDriver final : public platform::DriverChannel {
 public:
  // What the next frame-information call answers.
  void SetFrame(std::uint32_t imagesDone, std::uint32_t accumulationsDone,
                std::uint32_t totalImages) {
    std::lock_guard lock(mutex_);
    // The words are a zero, images done, accumulations done and total images. The answer stays
    // until the next SetFrame, so two events for one block read the same frame.
    frame_ = {0, imagesDone, accumulationsDone, totalImages};
  }
  void SetNotificationCode(std::uint32_t code) {
    std::lock_guard lock(mutex_);
    notificationCode_ = code;
  }
  // Runs on the calling thread when the driver is asked to end the acquisition.
  void OnAbort(std::function<void()> hook) {
    std::lock_guard lock(mutex_);
    onAbort_ = std::move(hook);
  }
  std::uint32_t Calls(std::uint32_t code) const {
    std::lock_guard lock(mutex_);
    // Looks the code up without adding an entry; a code that was never sent counts as 0.
    auto found = calls_.find(code);
    return found == calls_.end() ? 0 : found->second;
  }

  bool Control(std::uint32_t code, const void*, std::uint32_t, void* out, std::uint32_t outBytes,
               std::uint32_t* returned, bool) override {
    // The hook is copied under the lock but run after it is released. A hook that asks for Calls
    // or sets a frame would otherwise block on the mutex its own thread holds.
    std::function<void()> hook;
    std::array<std::uint32_t, 4> reply{ST_SUCCESS, 0, 0, 0};
    {
      std::lock_guard lock(mutex_);
      ++calls_[code];
      if (code == kCtlFrameInformation) reply = frame_;
      if (code == kCtlDriverNotification) reply = {0, notificationCode_, 0, 0};
      if (code == kCtlAbortAcquisition) hook = onAbort_;
    }
    // Runs before Control returns, so the hook sees the state as it is before the device thread
    // can go on from the abort.
    if (hook) hook();
    // The reply is 16 bytes. A caller with room for 4 gets the first word only; one with more room
    // gets 16, and the rest of its buffer is left as it was.
    const std::uint32_t bytes = std::min<std::uint32_t>(outBytes, sizeof reply);
    if (out != nullptr) std::memcpy(out, reply.data(), bytes);
    if (returned != nullptr) *returned = bytes;
    return true;
  }
  void SetOverlappedEvent(platform::Event*) override {}
  platform::DriverError LastError() const override { return platform::DriverError::kNone; }

 private:
  mutable std::mutex mutex_;
  std::array<std::uint32_t, 4> frame_{};
  std::uint32_t notificationCode_ = 0;
  std::function<void()> onAbort_;
  std::map<std::uint32_t, std::uint32_t> calls_;
};

// Tests change the settings while a device thread reads them, hence the atomics; the list of
// writes has its own mutex.
class ThreadOwner final : public DeviceOwner {
 public:
  struct I2CWriteCall {
    std::int32_t device;
    std::int32_t reg;
    std::uint8_t value;
    // Lets a test compare a whole list of writes, order included, with one EXPECT_EQ.
    bool operator==(const I2CWriteCall&) const = default;
  };

  void SetCardType1() override {}
  std::int32_t I2CSequencerFlag() const override { return sequencerFlag; }
  std::int32_t MSTimings() const override { return msTimings; }
  std::uint32_t ImagesInDmaMemory() const override { return imagesInDmaMemory; }
  TarvoStatus I2CWrite(std::int32_t device, std::int32_t reg, std::uint8_t value) override {
    std::lock_guard lock(mutex_);
    writes_.push_back({device, reg, value});
    return ST_SUCCESS;
  }
  TarvoStatus RestartTransfer() override {
    // Only counted: no transfer is restarted, so the test sees how often the thread asked.
    ++restarts;
    return ST_SUCCESS;
  }
  TarvoStatus KeepAliveUsb() override { return ST_SUCCESS; }

  // Returns a copy made under the lock, since the thread may add a write while the test is still
  // comparing.
  std::vector<I2CWriteCall> Writes() const {
    std::lock_guard lock(mutex_);
    return writes_;
  }

  std::atomic<std::int32_t> sequencerFlag{0};
  std::atomic<std::int32_t> msTimings{0};
  std::atomic<std::uint32_t> imagesInDmaMemory{1};
  std::atomic<int> restarts{0};

 private:
  mutable std::mutex mutex_;
  std::vector<I2CWriteCall> writes_;
};

}  // namespace tarvo::test
