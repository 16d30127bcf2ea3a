// The process-wide state of the simulated driver: the attached cards and the
// handles open on them. Every entry point of the module, the driver's and the
// control functions alike, goes through the one object under its one lock.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "card.h"
#include "platform/driver_module.h"

namespace tarvo::sim {

class Simulator {
 public:
  static Simulator& Instance();

  // The driver's entry points.
  int Open(std::string_view device_name, const TarvoDriverHost* host);
  int Control(int handle, std::uint32_t code, const void* in, std::uint32_t in_bytes, void* out,
              std::uint32_t out_bytes, std::uint32_t* returned);
  void Close(int handle);
  int Registry(std::string_view key, std::string_view value, void* data, std::uint32_t* bytes);

  // Control.
  bool Attach(std::string_view profiles);
  int CardCount();
  void Reset();

  // Runs `action` on card `card` under the lock; answers false when there is no such card.
  template <class Action>
  bool WithCard(int card, Action&& action) {
    std::lock_guard lock(mutex_);
    ReadEnvironmentOnce();
    if (card < 0 || static_cast<std::size_t>(card) >= cards_.size()) return false;
    action(*cards_[static_cast<std::size_t>(card)]);
    return true;
  }

 private:
  struct Handle {
    std::size_t card;
    std::uint64_t generation;  // of the attachment the card belongs to
    const TarvoDriverHost* host;
  };

  void ReadEnvironmentOnce();
  bool AttachLocked(std::string_view profiles);
  Card* CardOf(const Handle& handle);

  std::mutex mutex_;
  std::vector<std::unique_ptr<Card>> cards_;
  std::map<int, Handle> handles_;
  int next_handle_ = 1;
  std::uint64_t generation_ = 0;
  bool environment_read_ = false;
};

}  // namespace tarvo::sim
