// The calls of the USB library's entry points that one camera received, counted
// by kind, and the calls that are to fail (usb_sim_control.h: "Failing calls").
// It has a lock of its own: the entry points consult it before they take the
// camera's lock.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

namespace tarvo::sim::usb {

class CallFaults {
 public:
  // Counts one call of `kind`; answers false when the call is to fail.
  bool Count(std::uint32_t kind) {
    std::lock_guard lock(mutex_);
    const std::uint32_t call = ++calls_[kind];
    auto once = fail_only_.find(kind);
    if (once != fail_only_.end() && call == once->second) return false;
    auto from = fail_from_.find(kind);
    return from == fail_from_.end() || call < from->second;
  }

  // Fails call `nth` from now of `kind` (only) or every call from it on; 0 cancels both.
  void Fail(std::uint32_t kind, std::uint32_t nth, bool only) {
    std::lock_guard lock(mutex_);
    if (nth == 0) {
      fail_only_.erase(kind);
      fail_from_.erase(kind);
      return;
    }
    (only ? fail_only_ : fail_from_)[kind] = calls_[kind] + nth;
  }

  std::uint32_t Calls(std::uint32_t kind) {
    std::lock_guard lock(mutex_);
    auto found = calls_.find(kind);
    return found == calls_.end() ? 0 : found->second;
  }

  // The kinds called so far, in ascending order.
  std::vector<std::uint32_t> Kinds() {
    std::lock_guard lock(mutex_);
    std::vector<std::uint32_t> kinds;
    for (const auto& [kind, calls] : calls_) {
      if (calls != 0) kinds.push_back(kind);
    }
    return kinds;
  }

 private:
  std::mutex mutex_;
  std::map<std::uint32_t, std::uint32_t> calls_;
  std::map<std::uint32_t, std::uint32_t> fail_only_;  // kind -> the call that fails
  std::map<std::uint32_t, std::uint32_t> fail_from_;  // kind -> the first call that fails
};

}  // namespace tarvo::sim::usb
