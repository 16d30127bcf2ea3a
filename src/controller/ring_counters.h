// The arithmetic of the ring of the run-till-abort modes, as the reader sees
// it: image n (from 1) lies in slot (n - 1) modulo the ring length, and image
// n + length overwrites it.
#pragma once

#include <cstdint>

namespace tarvo {

struct NewImageRange {
  std::uint32_t First = 0;
  std::uint32_t Last = 0;
  bool Any = false;  // First..Last are new; otherwise both are the last image acquired
};

// The images after the newest one read that the ring still holds, given the
// images acquired so far. Images that the ring has overwritten are skipped.
NewImageRange NewImages(std::uint32_t acquired, std::uint32_t ringLength, std::uint32_t newestRead);

// True while the ring slot of image n holds image n and the device is not
// writing into it: n is available (it has arrived, and was taken where a
// thread takes it), and neither image n + ringLength nor any image that the
// device may be filling (the `inFlight` after the `written` ones) has reached
// the slot.
bool RingHoldsImage(std::uint32_t n, std::uint32_t available, std::uint32_t written,
                    std::uint32_t ringLength, std::uint32_t inFlight);

}  // namespace tarvo
