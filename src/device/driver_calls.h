// Device control calls in 32-bit words.
//
// The driver's blocks are little-endian 32-bit words; these helpers turn words
// into those bytes and back, so the callers deal in words only. A call on no
// channel fails like a call that the driver refused.
#pragma once

#include <cstdint>
#include <span>

#include "platform/driver_channel.h"

namespace tarvo {

// {status, value}: what most control calls answer.
struct DriverReply {
  std::uint32_t status = 0;
  std::uint32_t value = 0;
};

enum class CallKind { kOverlapped, kPlain };

class DriverCalls {
 public:
  explicit DriverCalls(platform::DriverChannel* channel) : channel_(channel) {}

  // Sends `in` and fills `out` (which may be empty). False when the call failed
  // or there is no channel; `out` is then left as it was.
  bool Call(std::uint32_t code, std::span<const std::uint32_t> in, std::span<std::uint32_t> out,
            CallKind kind = CallKind::kOverlapped) const;

  // A call answered by {status, value}.
  bool Ask(std::uint32_t code, std::span<const std::uint32_t> in, DriverReply& reply) const;

  // Why the last call failed (an invalid function is a driver without the call).
  platform::DriverError LastError() const;

 private:
  platform::DriverChannel* channel_;
};

}  // namespace tarvo
