#include "device/driver_calls.h"

#include <array>
#include <vector>

#include "platform/byte_order.h"

namespace tarvo {
namespace {

// Byte storage for a block: on the stack for the usual few words.
class WireBytes {
 public:
  explicit WireBytes(std::size_t words) {
    if (words > kInlineWords) heap_.resize(words * 4);
  }
  std::uint8_t* data() { return heap_.empty() ? inline_.data() : heap_.data(); }

 private:
  static constexpr std::size_t kInlineWords = 16;
  std::array<std::uint8_t, kInlineWords * 4> inline_{};
  std::vector<std::uint8_t> heap_;
};

}  // namespace

bool DriverCalls::Call(std::uint32_t code, std::span<const std::uint32_t> in,
                       std::span<std::uint32_t> out, CallKind kind) const {
  if (channel_ == nullptr) return false;
  WireBytes inBytes(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) PutLittleEndian(inBytes.data(), 4 * i, in[i]);
  WireBytes outBytes(out.size());
  std::uint32_t returned = 0;
  const bool ok = channel_->Control(
      code, in.empty() ? nullptr : inBytes.data(), static_cast<std::uint32_t>(in.size() * 4),
      out.empty() ? nullptr : outBytes.data(), static_cast<std::uint32_t>(out.size() * 4),
      &returned, kind == CallKind::kOverlapped);
  if (!ok) return false;
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = LittleEndian32At(outBytes.data(), 4 * i);
  return true;
}

bool DriverCalls::Ask(std::uint32_t code, std::span<const std::uint32_t> in,
                      DriverReply& reply) const {
  std::array<std::uint32_t, 2> words{};
  if (!Call(code, in, words)) return false;
  reply = {words[0], words[1]};
  return true;
}

platform::DriverError DriverCalls::LastError() const {
  return channel_ == nullptr ? platform::DriverError::kOther : channel_->LastError();
}

}  // namespace tarvo
