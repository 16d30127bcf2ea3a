// A process-wide table that hands out 32-bit tokens for things the stand-in
// driver may name later (events, memory blocks). A token is never 0 and is not
// handed out again while its entry lives, so a driver that keeps a stale token
// finds nothing rather than something else.
#pragma once

#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace tarvo::platform {

template <class Entry>
class TokenTable {
 public:
  // Tables start their tokens at different points, so that a word handed to
  // the wrong service is not found there.
  explicit TokenTable(std::uint32_t firstToken) : lastToken_(firstToken - 1) {}

  std::uint32_t Add(Entry entry) {
    std::lock_guard lock(mutex_);
    std::uint32_t token = 0;
    do {
      token = ++lastToken_;
    } while (token == 0 || entries_.contains(token));
    entries_.emplace(token, entry);
    return token;
  }

  void Remove(std::uint32_t token) {
    std::lock_guard lock(mutex_);
    entries_.erase(token);
  }

  // Calls `use` with the entry of `token` while the table is locked, so the
  // entry cannot be removed meanwhile. Answers false for an unknown token.
  template <class Use>
  bool With(std::uint32_t token, Use use) {
    std::lock_guard lock(mutex_);
    auto found = entries_.find(token);
    if (found == entries_.end()) return false;
    use(found->second);
    return true;
  }

 private:
  std::mutex mutex_;  // guards both members
  std::uint32_t lastToken_;
  std::unordered_map<std::uint32_t, Entry> entries_;
};

}  // namespace tarvo::platform
