// The pixels of a USB camera's image transfer: 16-bit values, high byte first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace tarvo {

// Puts the first `place.size()` pixels of `bytes` (which holds at least twice
// as many bytes) into `place`: in place of what it held when `replace`, else
// added to it (a later accumulation of the same image). The two loops are
// kept apart so that each is a plain pass the compiler can vectorise.
inline void UnpackUsbPixels(std::span<const std::uint8_t> bytes, std::span<std::uint32_t> place,
                            bool replace) {
  const std::uint8_t* in = bytes.data();
  std::uint32_t* out = place.data();
  const std::size_t n = place.size();
  if (replace) {
    for (std::size_t i = 0; i < n; ++i) {
      out[i] = std::uint32_t{in[2 * i]} << 8 | in[2 * i + 1];
    }
  } else {
    for (std::size_t i = 0; i < n; ++i) {
      out[i] += std::uint32_t{in[2 * i]} << 8 | in[2 * i + 1];
    }
  }
}

}  // namespace tarvo
