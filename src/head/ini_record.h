// Readers and writers of INI keys, for INI forms of records written once.
//
// A form is a function template over an IniReader or an IniWriter and the
// record; each call names a key and the field it holds:
//
//   ini.Int("HeadType", r.HeadType, 8);     // 8 when the key is missing
//   ini.Real("CrystalSpeed", r.CrystalSpeed, "25");
//   ini.Fixed("CodeFile", "vexa.cof");      // written only
//
// Reading takes a missing key's default; writing puts integers in decimal and
// reals as "%g" (or a format of their own). Numbers never depend on the
// locale. The writer remembers whether every key was written.
#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>

#include <fmt/format.h>
#include <fmt/printf.h>

#include "head/number_lists.h"
#include "platform/ini_file.h"
#include "settings/record_fields.h"

namespace tarvo {

// Values are read through a buffer of this many characters.
inline constexpr std::size_t kIniValueCapacity = 255;

// Whether a configuration value is missing: it holds "ERROR" anywhere.
inline bool IsMissingValue(std::string_view value) {
  return value.find("ERROR") != std::string_view::npos;
}

class IniReader {
 public:
  static constexpr bool kReading = true;

  IniReader(const std::string& path, std::string section)
      : path_(path), section_(std::move(section)) {}

  void SetSection(std::string section) { section_ = std::move(section); }
  const std::string& Section() const { return section_; }

  // The value as it stands, or `fallback`.
  std::string Value(std::string_view key, std::string_view fallback,
                    std::size_t capacity = kIniValueCapacity) const {
    return platform::ReadIniString(section_, key, fallback, capacity, path_);
  }

  // A text cut to what a field of `capacity` bytes holds with its terminator.
  void Text(std::string_view key, std::string& field, std::size_t capacity,
            std::string_view fallback) const {
    field = CutText(Value(key, fallback), capacity);
  }

  template <std::integral T>
  void Int(std::string_view key, T& field, std::int32_t fallback) const {
    field = static_cast<T>(platform::ReadIniInt(section_, key, fallback, path_));
  }

  // The leading real of the value (0 when it has none).
  void Real(std::string_view key, float& field, std::string_view fallback,
            std::string_view = "%g") const {
    const auto values = ReadRealList(Value(key, fallback), 1);
    field = values.empty() ? 0.0f : static_cast<float>(values.front());
  }

  void Fixed(std::string_view, std::string_view) const {}

 private:
  const std::string& path_;
  std::string section_;
};

class IniWriter {
 public:
  static constexpr bool kReading = false;

  IniWriter(const std::string& path, std::string section)
      : path_(path), section_(std::move(section)) {}

  void SetSection(std::string section) { section_ = std::move(section); }
  const std::string& Section() const { return section_; }

  void Text(std::string_view key, const std::string& field, std::size_t, std::string_view) {
    Fixed(key, field);
  }

  template <std::integral T>
  void Int(std::string_view key, const T& field, std::int32_t) {
    Fixed(key, fmt::format("{}", +field));
  }

  void Real(std::string_view key, const float& field, std::string_view,
            std::string_view format = "%g") {
    Fixed(key, fmt::sprintf(format, field));
  }

  void Fixed(std::string_view key, std::string_view value) {
    written_ = platform::WriteIniString(section_, key, value, path_) && written_;
  }

  // Whether every key so far was written.
  bool AllWritten() const { return written_; }

 private:
  const std::string& path_;
  std::string section_;
  bool written_ = true;
};

}  // namespace tarvo
