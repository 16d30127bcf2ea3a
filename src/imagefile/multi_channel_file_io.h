// The number forms of the multi-channel image file, written and read.
//
// The file is text of numbers with raw bytes among them. Its forms:
// - integer: decimal, with a leading '-' when negative;
// - real: the value as a double in the %g form (6 significant digits);
// - byte: one raw byte that holds the value itself, not a digit;
// - text(n): the length n, a given separator, and exactly n raw bytes;
// - separators: blanks and line feeds, exactly as the record lists them.
// Pixels are 32-bit IEEE floats, little-endian.
//
// RecordWriter and RecordReader offer the same operations, so a record lists
// its fields once, in a template over the direction:
//
//   template <class Io, class Record>
//   void MapRecord(Io& io, Record& r) {
//     io.Int(r.Count);
//     io.Separator(" ");
//     io.Byte(r.Flag);
//   }
//
// Numbers are formatted and parsed without the stream's or the client's
// locale. The reader takes every separator exactly as written, works on bytes
// in memory, and fails cleanly: after the first thing that does not fit, every
// operation does nothing and ok() is false. It never allocates more than the
// bytes in front of it could hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

namespace tarvo {

class RecordWriter {
 public:
  static constexpr bool kReading = false;

  explicit RecordWriter(std::ostream& out) : out_(out) {}

  void Separator(std::string_view separator) { Raw(separator); }
  void Int(std::int32_t value);
  void UInt(std::uint32_t value);
  void Real(double value);
  void Byte(std::uint8_t value);
  // text(n): the length, `separator`, the bytes.
  void Text(std::string_view text, std::string_view separator);
  // Exactly these bytes, with no length.
  void Raw(std::string_view bytes);
  // A plain text followed by a line feed.
  void Line(std::string_view text);
  // The values as little-endian 32-bit floats.
  void Floats(std::span<const float> values);

 private:
  std::ostream& out_;
};

class RecordReader {
 public:
  static constexpr bool kReading = true;

  // The reader keeps a view of `bytes`, which must outlive it.
  explicit RecordReader(std::string_view bytes) : bytes_(bytes) {}
  explicit RecordReader(const char* bytes) : bytes_(bytes) {}
  explicit RecordReader(std::string&&) = delete;

  bool ok() const { return ok_; }
  std::size_t Position() const { return position_; }
  std::size_t Remaining() const { return bytes_.size() - position_; }
  // Marks the record as not readable (a value that no writer gives).
  void Fail() { ok_ = false; }

  // Each takes exactly what the writer's operation of the same name gives and
  // stores it; on a mismatch it stores nothing and fails.
  void Separator(std::string_view separator);
  void Int(std::int32_t& value);
  void UInt(std::uint32_t& value);
  void Real(double& value);
  void Real(float& value);  // read as a double, then narrowed
  void Byte(std::uint8_t& value);
  // text(n), keeping at most `capacity` of its bytes.
  void Text(std::string& text, std::string_view separator, std::size_t capacity = SIZE_MAX);
  // `count` bytes.
  void Raw(std::string& bytes, std::size_t count);
  // A plain text up to its line feed, keeping at most `capacity` bytes.
  void Line(std::string& text, std::size_t capacity);
  // Fills `values` with little-endian 32-bit floats.
  void Floats(std::span<float> values);
  // Passes over `count` bytes.
  void Skip(std::size_t count);

 private:
  // The number token at the position: the bytes up to the next blank or line
  // feed. Empty (and failed) when there is none, or when the bytes end first.
  std::string_view Token();
  // Takes the number token, which must be a whole `T`.
  template <class T>
  void Number(T& value);

  std::string_view bytes_;
  std::size_t position_ = 0;
  bool ok_ = true;
};

}  // namespace tarvo
