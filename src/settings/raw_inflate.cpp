#include "settings/raw_inflate.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <limits>

namespace tarvo {
namespace {

// Raw deflate data: negative window bits, the largest window.
constexpr int kRawWindowBits = -15;
constexpr std::size_t kFirstOutputChunk = std::size_t{64} * 1024;
// zlib counts in uInt; longer spans are fed in pieces.
constexpr std::size_t kMaxStep = std::numeric_limits<uInt>::max();

// One inflate stream over an input, ended when the object goes.
class RawInflater {
 public:
  explicit RawInflater(std::span<const std::uint8_t> source)
      : input_(source), initStatus_(inflateInit2(&stream_, kRawWindowBits)) {}
  ~RawInflater() {
    if (initStatus_ == Z_OK) inflateEnd(&stream_);
  }
  RawInflater(const RawInflater&) = delete;
  RawInflater& operator=(const RawInflater&) = delete;

  // Inflates into `output` until it is full, the stream ends or an error
  // occurs. Answers Z_STREAM_END; Z_OK when the output filled first; or
  // Z_DATA_ERROR (damaged, cut short, or asking for a dictionary) and
  // Z_MEM_ERROR. `written` gets the bytes produced.
  int Fill(std::span<std::uint8_t> output, std::size_t& written) {
    written = 0;
    if (initStatus_ != Z_OK) return initStatus_;
    while (written < output.size()) {
      const std::size_t inStep = std::min(input_.size(), kMaxStep);
      const std::size_t outStep = std::min(output.size() - written, kMaxStep);
      stream_.next_in = const_cast<Bytef*>(input_.data());  // zlib only reads its input
      stream_.avail_in = static_cast<uInt>(inStep);
      stream_.next_out = output.data() + written;
      stream_.avail_out = static_cast<uInt>(outStep);
      const int result = inflate(&stream_, Z_NO_FLUSH);
      input_ = input_.subspan(inStep - stream_.avail_in);
      written += outStep - stream_.avail_out;
      if (result == Z_STREAM_END) return Z_STREAM_END;
      // With room left, "no progress" can only mean the input ran out.
      if (result == Z_BUF_ERROR || result == Z_NEED_DICT) return Z_DATA_ERROR;
      if (result != Z_OK) return result;
    }
    return Z_OK;
  }

 private:
  z_stream stream_{};
  std::span<const std::uint8_t> input_;
  int initStatus_ = Z_OK;
};

// Whether the stream has anything left to give after its output filled.
int CheckEnded(RawInflater& inflater) {
  std::array<std::uint8_t, 1> probe{};
  std::size_t written = 0;
  const int result = inflater.Fill(probe, written);
  if (written > 0) return Z_BUF_ERROR;
  return result == Z_STREAM_END ? Z_OK : result;
}

}  // namespace

int RawUncompress(std::span<std::uint8_t> destination, std::span<const std::uint8_t> source,
                  std::size_t& produced) {
  RawInflater inflater(source);
  const int result = inflater.Fill(destination, produced);
  if (result == Z_STREAM_END) return Z_OK;
  if (result == Z_OK) return CheckEnded(inflater);
  return result;
}

int RawInflateBounded(std::span<const std::uint8_t> source, std::size_t limit,
                      std::string& output) {
  output.clear();
  RawInflater inflater(source);
  std::size_t filled = 0;
  for (;;) {
    if (filled == limit) {
      const int result = CheckEnded(inflater);
      output.resize(filled);
      return result;
    }
    if (filled == output.size()) {
      output.resize(std::min(std::max(kFirstOutputChunk, output.size() * 2), limit));
    }
    const std::span<std::uint8_t> room(reinterpret_cast<std::uint8_t*>(output.data()) + filled,
                                       output.size() - filled);
    std::size_t written = 0;
    const int result = inflater.Fill(room, written);
    filled += written;
    if (result == Z_OK) continue;
    output.resize(filled);
    return result == Z_STREAM_END ? Z_OK : result;
  }
}

}  // namespace tarvo
