#include "head_slot.h"

namespace tarvo::sim {

HeadSlot::HeadSlot(std::string profile)
    : profile_(std::move(profile)), head_(MakeProfileHead(profile_, {})) {}

bool HeadSlot::Present() const {
  std::lock_guard lock(mutex_);
  return head_ != nullptr;
}

bool HeadSlot::Replace(const SimHeadOptions& options) {
  std::unique_ptr<SimHead> head = MakeProfileHead(profile_, options);
  if (!head) return false;
  std::lock_guard lock(mutex_);
  head_ = std::move(head);
  return true;
}

}  // namespace tarvo::sim
