/*
 * Derives processor times from a replaceable source and keeps a bounded list of observers that may
 * change while it is being notified.
 */
#include "device/thread_timing.h"

#include <algorithm>
#include <chrono>

namespace tarvo {

using std::chrono::duration_cast;
using std::chrono::milliseconds;

ThreadCpuTimes TThreadTimes::Read() const {
  // Calling an empty std::function would throw, so a missing source reads as zero times.
  if (!source_) return {};
  return source_().value_or(ThreadCpuTimes{});
}

std::int64_t TThreadTimes::UserMs() const {
  return duration_cast<milliseconds>(Read().user).count();
}

std::int64_t TThreadTimes::KernelMs() const {
  return duration_cast<milliseconds>(Read().kernel).count();
}

std::int64_t TThreadTimes::TotalMs() const {
  const ThreadCpuTimes times = Read();
  // Adds before truncating: 1.6 ms and 1.7 ms give 3, while UserMs and KernelMs would each give 1.
  return duration_cast<milliseconds>(times.user + times.kernel).count();
}

std::int64_t TThreadTimes::TotalUs() const {
  const ThreadCpuTimes times = Read();
  return (times.user + times.kernel).count();
}

bool TDeviceServer::Attach(DeviceObserver& observer) {
  if (observers_.size() >= capacity_) return false;
  observers_.push_back(&observer);
  return true;
}

void TDeviceServer::Detach(DeviceObserver& observer) { std::erase(observers_, &observer); }

void TDeviceServer::NotifyAll() {
  // Iterates over a copy, because an observer's Attach or Detach would invalidate iterators into
  // the live list.
  const std::vector<DeviceObserver*> attached = observers_;
  for (DeviceObserver* observer : attached) {
    if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end()) continue;
    observer->Update(*this);
  }
}

}  // namespace tarvo
