// Timing aids for the device threads, and an observer list of a device.
//
// TThreadTimes reports how much processor time one thread has used, from the
// times the system keeps for it (platform::ThreadClock). TThreadProfiler is
// the profile of a thread over its TThreadTimes: it keeps its sample count and
// writes nothing (the file name it is given is not kept). TDeviceServer is a
// list of observers of a device, each told in turn when the device has news.
//
// None of them locks: each is used from one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/thread_clock.h"

namespace tarvo {

using platform::ThreadCpuTimes;

// Reads one thread's times now; nothing when the system can't tell.
using ThreadTimesSource = std::function<std::optional<ThreadCpuTimes>()>;

class TThreadTimes {
 public:
  explicit TThreadTimes(ThreadTimesSource source) : source_(std::move(source)) {}

  // Whole milliseconds, and the total in microseconds; 0 when the times
  // can't be read.
  std::int64_t UserMs() const;
  std::int64_t KernelMs() const;
  std::int64_t TotalMs() const;
  std::int64_t TotalUs() const;

 private:
  ThreadCpuTimes Read() const;

  ThreadTimesSource source_;
};

class TThreadProfiler {
 public:
  // The file name is not kept.
  TThreadProfiler(TThreadTimes& times, std::string_view /*fileName*/, std::int32_t samples)
      : times_(times), samples_(samples) {}

  TThreadTimes& Times() const { return times_; }
  std::int32_t Samples() const { return samples_; }

 private:
  TThreadTimes& times_;
  std::int32_t samples_;
};

// The profile a PCI card's event thread is given.
inline constexpr std::string_view kEventThreadProfileFile = "C:\\TarvoKSV\\TPEventHandler.txt";
inline constexpr std::int32_t kEventThreadProfileSamples = 100;

class TDeviceServer;

class DeviceObserver {
 public:
  virtual ~DeviceObserver() = default;
  virtual void Update(TDeviceServer& server) = 0;
};

class TDeviceServer {
 public:
  explicit TDeviceServer(std::size_t capacity) : capacity_(capacity) {}

  // Appends `observer` (again, if it is there already); false when the list
  // is full. The observer must stay alive until it is detached.
  bool Attach(DeviceObserver& observer);
  // Removes every occurrence of `observer`.
  void Detach(DeviceObserver& observer);
  // Tells each observer attached when it begins, in the order they were
  // attached, once per occurrence. An observer may attach or detach others
  // meanwhile; one detached before its turn is not told.
  void NotifyAll();
  std::size_t Count() const { return observers_.size(); }

 private:
  std::size_t capacity_;
  std::vector<DeviceObserver*> observers_;
};

}  // namespace tarvo
