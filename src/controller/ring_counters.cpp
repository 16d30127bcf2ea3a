#include "controller/ring_counters.h"

#include <algorithm>

namespace tarvo {

NewImageRange NewImages(std::uint32_t acquired, std::uint32_t ringLength,
                        std::uint32_t newestRead) {
  const std::uint64_t oldestHeld =
      acquired >= ringLength ? std::uint64_t{acquired} - ringLength + 1 : 1;
  const std::uint64_t first = std::max<std::uint64_t>(std::uint64_t{newestRead} + 1, oldestHeld);
  if (acquired == 0 || first > acquired) return {acquired, acquired, false};
  return {static_cast<std::uint32_t>(first), acquired, true};
}

bool RingHoldsImage(std::uint32_t n, std::uint32_t available, std::uint32_t written,
                    std::uint32_t ringLength, std::uint32_t inFlight) {
  if (n == 0 || n > available || ringLength == 0) return false;
  const std::uint64_t newest = std::uint64_t{std::max(written, available)} + inFlight;
  return std::uint64_t{n} + ringLength > newest;
}

}  // namespace tarvo
