// The place of a simulated sequencer head on a PCI card: the head of the card's
// profile, if it has one, behind a lock, since the host's I2C commands and the
// card's acquisition thread both reach it.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "sim_head.h"

namespace tarvo::sim {

class HeadSlot {
 public:
  // The profile's head with the default options, or none.
  explicit HeadSlot(std::string profile);

  // Whether the card has a head at all.
  bool Present() const;
  // A new head of the profile, as if it had been swapped: false, changing
  // nothing, when the profile has no head.
  bool Replace(const SimHeadOptions& options);

  // Runs `action` with the head (null when there is none) under the slot's lock.
  template <class Action>
  auto With(Action&& action) {
    std::lock_guard lock(mutex_);
    return std::forward<Action>(action)(head_.get());
  }

 private:
  std::string profile_;
  mutable std::mutex mutex_;
  std::unique_ptr<SimHead> head_;  // guarded by mutex_
};

}  // namespace tarvo::sim
