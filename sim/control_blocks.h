// The little-endian words of one control call's blocks.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "control_calls.h"
#include "driver_codes.h"

namespace tarvo::sim {

class Blocks {
 public:
  explicit Blocks(const ControlCall& call) : call_(call) {
    if (call_.returned != nullptr) *call_.returned = 0;
  }

  bool Has(std::size_t words) const { return call_.in.size() >= 4 * words; }
  std::uint32_t In(std::size_t index) const {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value |= std::uint32_t{call_.in[4 * index + i]} << (8 * i);
    return value;
  }

  // Writes the reply; fails when the caller's output block is too small for it.
  int Reply(std::initializer_list<std::uint32_t> words) {
    if (call_.out.size() < 4 * words.size()) return kControlFailed;
    std::uint8_t* next = call_.out.data();
    for (std::uint32_t word : words) {
      StoreWord(next, word);
      next += 4;
    }
    if (call_.returned != nullptr) *call_.returned = static_cast<std::uint32_t>(4 * words.size());
    return kControlDone;
  }
  int Status(std::uint32_t value = 0) { return Reply({kDriverSuccess, value}); }

  std::span<std::uint8_t> out() const { return call_.out; }

  static void StoreWord(std::uint8_t* bytes, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
  }

 private:
  const ControlCall& call_;
};

}  // namespace tarvo::sim
