// Readers and writers of fixed-layout byte pages, for layouts written once.
//
// A layout is a function template over a page and a record, such as
//
//   template <class Page> void MapSomething(Page& page, Record& record) {
//     page.Text(0, 10, record.Name, Record::kNameCapacity);
//     page.Number(12, record.Width);   // as many bytes as the field has
//     page.Byte(16, record.Kind);      // one byte of a wider field
//   }
//
// run with a PageReader it fills the record from the page, with a PageWriter
// it fills the page from the record. Numbers are little-endian; floats go as
// their IEEE single-precision bits. A field that would reach past the end of
// the page is left alone in both directions.
#pragma once

#include <algorithm>
#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <type_traits>

#include "platform/byte_order.h"
#include "settings/record_fields.h"

namespace tarvo {

template <class T>
concept PageNumber = std::integral<T> || std::same_as<T, float>;

// The unsigned type of the same size, holding the bits of a page number.
template <class T>
using PageBits = std::conditional_t<
    sizeof(T) == 1, std::uint8_t,
    std::conditional_t<sizeof(T) == 2, std::uint16_t,
                       std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>>>;

class PageReader {
 public:
  static constexpr bool kReading = true;

  explicit PageReader(std::span<const std::uint8_t> page) : page_(page) {}

  // The characters of `width` bytes up to the first zero, cut to what a field
  // of `capacity` holds with its terminator.
  void Text(std::size_t offset, std::size_t width, std::string& field, std::size_t capacity) {
    if (!Fits(offset, width)) return;
    const auto bytes = page_.subspan(offset, width);
    const auto end = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
    field = CutText(std::string(bytes.begin(), end), capacity);
  }

  template <PageNumber T>
  void Number(std::size_t offset, T& field) {
    if (!Fits(offset, sizeof(T))) return;
    field = std::bit_cast<T>(static_cast<PageBits<T>>(LittleEndianAt(page_, offset, sizeof(T))));
  }

  // One unsigned byte into a wider integer field.
  template <std::integral T>
  void Byte(std::size_t offset, T& field) {
    if (Fits(offset, 1)) field = static_cast<T>(page_[offset]);
  }

  // A signed byte stored plus 128, modulo 256 (offset binary).
  void OffsetBinary(std::size_t offset, std::int8_t& field) {
    if (Fits(offset, 1)) field = static_cast<std::int8_t>(page_[offset] - 128);
  }

 private:
  bool Fits(std::size_t offset, std::size_t size) const {
    return offset <= page_.size() && size <= page_.size() - offset;
  }

  std::span<const std::uint8_t> page_;
};

class PageWriter {
 public:
  static constexpr bool kReading = false;

  explicit PageWriter(std::span<std::uint8_t> page) : page_(page) {}

  // The first `width` characters of the field, zero-filled.
  void Text(std::size_t offset, std::size_t width, const std::string& field, std::size_t) {
    if (!Fits(offset, width)) return;
    for (std::size_t i = 0; i < width; ++i) {
      page_[offset + i] = i < field.size() ? static_cast<std::uint8_t>(field[i]) : 0;
    }
  }

  template <PageNumber T>
  void Number(std::size_t offset, const T& field) {
    if (!Fits(offset, sizeof(T))) return;
    PutLittleEndian(page_, offset, std::bit_cast<PageBits<T>>(field), sizeof(T));
  }

  template <std::integral T>
  void Byte(std::size_t offset, const T& field) {
    if (Fits(offset, 1)) page_[offset] = static_cast<std::uint8_t>(field);
  }

  void OffsetBinary(std::size_t offset, const std::int8_t& field) {
    if (Fits(offset, 1)) page_[offset] = static_cast<std::uint8_t>(field + 128);
  }

 private:
  bool Fits(std::size_t offset, std::size_t size) const {
    return offset <= page_.size() && size <= page_.size() - offset;
  }

  std::span<std::uint8_t> page_;
};

}  // namespace tarvo
