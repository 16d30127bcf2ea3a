// One header block of an EDF file as its key lines give it: every line
// "key<blanks>= value ;" between the line that starts with "{" and the line
// that starts with "}". Other lines (blank lines, the ";..." remark) carry no
// key. When a key appears twice, its first line counts.
//
// Numbers are read the same in every locale.
#pragma once

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace tarvo {

class EdfHeaderBlock {
 public:
  // Reads the next block's header from the stream: skips the lines before
  // one that starts with "{", then takes the key lines up to one that starts
  // with "}", and leaves the stream at the first byte after that line, where
  // the block's data start. Nothing when the stream ends first.
  static std::optional<EdfHeaderBlock> Read(std::istream& in);

  // The text of `key`'s value exactly as written between "= " and " ;".
  std::optional<std::string> Text(std::string_view key) const;

  // The value of `key` as one number of type T; nothing when it is missing,
  // is not one number, or does not fit T.
  template <class T>
  std::optional<T> Number(std::string_view key) const {
    std::optional<std::array<T, 1>> values = Numbers<T, 1>(key);
    if (!values) return std::nullopt;
    return (*values)[0];
  }

  // The value of `key` as exactly N numbers separated by blanks.
  template <class T, std::size_t N>
  std::optional<std::array<T, N>> Numbers(std::string_view key) const {
    std::optional<std::vector<std::string_view>> words = Words(key);
    if (!words || words->size() != N) return std::nullopt;
    std::array<T, N> values{};
    for (std::size_t i = 0; i < N; ++i) {
      std::optional<T> value = ParseNumber<T>((*words)[i]);
      if (!value) return std::nullopt;
      values[i] = *value;
    }
    return values;
  }

 private:
  void AddLine(std::string_view line);
  // The value of `key` split at blanks, without the ';' that ends it.
  std::optional<std::vector<std::string_view>> Words(std::string_view key) const;

  template <class T>
  static std::optional<T> ParseNumber(std::string_view word) {
    const char* end = word.data() + word.size();
    if constexpr (std::is_floating_point_v<T>) {
      T value{};
      auto [stop, error] = std::from_chars(word.data(), end, value);
      if (error != std::errc() || stop != end) return std::nullopt;
      return value;
    } else {
      std::int64_t value = 0;
      auto [stop, error] = std::from_chars(word.data(), end, value);
      if (error != std::errc() || stop != end) return std::nullopt;
      if (value < std::int64_t{std::numeric_limits<T>::min()} ||
          value > std::int64_t{std::numeric_limits<T>::max()})
        return std::nullopt;
      return static_cast<T>(value);
    }
  }

  // Each key's value as it stands after "= ", up to the end of its line.
  std::map<std::string, std::string, std::less<>> values_;
};

}  // namespace tarvo
