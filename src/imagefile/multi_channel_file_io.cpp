/*
 * Turns values into the bytes of a record and back. The writer formats numbers and texts as
 * strings that pass through Raw, while single bytes and floats go to the stream in binary. The
 * reader moves one position over a view in memory; a number goes through Token, Number and
 * ParseWhole, and the position moves only when the whole token was valid. As a failure sticks,
 * callers can run a list of operations and ask ok() once before they use the results.
 */
#include "imagefile/multi_channel_file_io.h"

#include <fmt/format.h>
#include <fmt/printf.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>
#include <vector>

#include "platform/byte_order.h"

namespace tarvo {
namespace {

constexpr std::size_t kFloatBytes = 4;
// 6 significant digits move a value by at most half a unit of the 6th.
constexpr double kRoundingTolerance = 1.000005;

bool IsSeparatorByte(char c) { return c == ' ' || c == '\n'; }

// The token must be used up: "12a" fails, as do "+5", a "-1" for an unsigned type and a number
// outside the range of T.
template <class T>
bool ParseWhole(std::string_view token, T& value) {
  const char* end = token.data() + token.size();
  auto [stop, error] = std::from_chars(token.data(), end, value);
  return error == std::errc() && stop == end;
}

}  // namespace

// --- Writing -------------------------------------------------------------------

void RecordWriter::Int(std::int32_t value) { Raw(fmt::format("{}", value)); }

void RecordWriter::UInt(std::uint32_t value) { Raw(fmt::format("{}", value)); }

// Six digits do not keep every value: 1234567 is written as 1.23457e+06 and comes back as 1234570.
void RecordWriter::Real(double value) { Raw(fmt::sprintf("%g", value)); }

void RecordWriter::Byte(std::uint8_t value) { out_.put(static_cast<char>(value)); }

void RecordWriter::Text(std::string_view text, std::string_view separator) {
  // The length counts bytes, so the text itself may hold blanks and line feeds.
  Raw(fmt::format("{}", text.size()));
  Raw(separator);
  Raw(text);
}

void RecordWriter::Raw(std::string_view bytes) {
  out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void RecordWriter::Line(std::string_view text) {
  Raw(text);
  Raw("\n");
}

// A piece at a time, so that the bytes of a large frame are never held whole
// beside its values.
void RecordWriter::Floats(std::span<const float> values) {
  constexpr std::size_t kPieceValues = 16384;
  // Sized for the largest piece and used again for each one; a shorter last piece fills and writes
  // only the front of it.
  std::vector<char> bytes(std::min(values.size(), kPieceValues) * kFloatBytes);
  while (!values.empty()) {
    const std::span<const float> piece = values.first(std::min(values.size(), kPieceValues));
    for (std::size_t k = 0; k < piece.size(); ++k) {
      PutLittleEndian(bytes, k * kFloatBytes, std::bit_cast<std::uint32_t>(piece[k]), kFloatBytes);
    }
    out_.write(bytes.data(), static_cast<std::streamsize>(piece.size() * kFloatBytes));
    values = values.subspan(piece.size());
  }
}

// --- Reading -------------------------------------------------------------------

void RecordReader::Separator(std::string_view separator) {
  if (!ok_) return;
  // The position never passes the end, so substr cannot throw; near the end it gives a shorter
  // piece, which does not match.
  if (bytes_.substr(position_, separator.size()) != separator) {
    ok_ = false;
    return;
  }
  position_ += separator.size();
}

std::string_view RecordReader::Token() {
  if (!ok_) return {};
  std::size_t end = position_;
  while (end < bytes_.size() && !IsSeparatorByte(bytes_[end])) ++end;
  // Every number of a record is followed by something; one that runs to the
  // end of the bytes may have been cut short.
  if (end == position_ || end == bytes_.size()) {
    ok_ = false;
    return {};
  }
  // The position is not moved here; Number does that once the token has parsed.
  return bytes_.substr(position_, end - position_);
}

template <class T>
void RecordReader::Number(T& value) {
  std::string_view token = Token();
  T parsed{};
  if (!ok_ || !ParseWhole(token, parsed)) {
    ok_ = false;
    return;
  }
  value = parsed;
  // The separator behind the number is left for the next call.
  position_ += token.size();
}

void RecordReader::Int(std::int32_t& value) { Number(value); }

void RecordReader::UInt(std::uint32_t& value) { Number(value); }

void RecordReader::Real(double& value) { Number(value); }

void RecordReader::Real(float& value) {
  double wide = 0.0;
  Real(wide);
  if (!ok_) return;
  // The writer writes floats, rounded to 6 digits, so the largest float may
  // come back a little above the float range; anything further is not one.
  constexpr double kLargest = std::numeric_limits<float>::max();
  // Infinity and NaN skip this test and are stored as they are. 3.40283e+38 is brought down to the
  // largest float, while 3.5e+38 fails.
  if (std::isfinite(wide) && std::abs(wide) > kLargest) {
    if (std::abs(wide) > kLargest * kRoundingTolerance) {
      ok_ = false;
      return;
    }
    wide = std::copysign(kLargest, wide);
  }
  value = static_cast<float>(wide);
}

void RecordReader::Byte(std::uint8_t& value) {
  if (!ok_) return;
  if (Remaining() < 1) {
    ok_ = false;
    return;
  }
  // Taken without looking for a token, since a raw byte may itself have the value of a blank or
  // line feed.
  value = static_cast<std::uint8_t>(bytes_[position_++]);
}

void RecordReader::Text(std::string& text, std::string_view separator, std::size_t capacity) {
  std::int32_t length = 0;
  Int(length);
  Separator(separator);
  if (!ok_) return;
  // Checked before anything is copied, so a false length cannot cause a large allocation.
  if (length < 0 || static_cast<std::size_t>(length) > Remaining()) {
    ok_ = false;
    return;
  }
  const auto count = static_cast<std::size_t>(length);
  text.assign(bytes_.substr(position_, std::min(count, capacity)));
  // The full length is passed over even when `capacity` cut the text: a length of 300 with a
  // capacity of 256 keeps 256 bytes and moves 300.
  position_ += count;
}

void RecordReader::Raw(std::string& bytes, std::size_t count) {
  if (!ok_) return;
  if (count > Remaining()) {
    ok_ = false;
    return;
  }
  bytes.assign(bytes_.substr(position_, count));
  position_ += count;
}

void RecordReader::Line(std::string& text, std::size_t capacity) {
  if (!ok_) return;
  const std::size_t end = bytes_.find('\n', position_);
  if (end == std::string_view::npos) {
    ok_ = false;
    return;
  }
  const std::size_t length = end - position_;
  text.assign(bytes_.substr(position_, std::min(length, capacity)));
  // Steps over the line feed, which is not part of the text.
  position_ = end + 1;
}

void RecordReader::Floats(std::span<float> values) {
  if (!ok_) return;
  // Dividing the bytes left avoids a product that could overflow.
  if (values.size() > Remaining() / kFloatBytes) {
    ok_ = false;
    return;
  }
  for (float& value : values) {
    value = std::bit_cast<float>(LittleEndian32At(bytes_, position_));
    position_ += kFloatBytes;
  }
}

void RecordReader::Skip(std::size_t count) {
  if (!ok_) return;
  // Keeps the position within the bytes; beyond them Remaining() would wrap to a huge count.
  if (count > Remaining()) {
    ok_ = false;
    return;
  }
  position_ += count;
}

}  // namespace tarvo
