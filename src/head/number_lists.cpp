#include "head/number_lists.h"

#include <charconv>
#include <optional>
#include <string>

namespace tarvo {
namespace {

// A reader over one value text that mimics scanf's conversions.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  void SkipBlanks() {
    while (pos_ < text_.size() && IsAsciiBlank(text_[pos_])) ++pos_;
  }

  // %d: blanks, an optional sign and at least one digit.
  std::optional<std::int64_t> Integer() {
    SkipBlanks();
    std::size_t start = pos_;
    bool negative = false;
    if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) {
      negative = text_[pos_] == '-';
      ++pos_;
    }
    std::size_t digits = pos_;
    std::int64_t value = 0;
    while (pos_ < text_.size() && IsAsciiDigit(text_[pos_])) {
      if (value < (std::int64_t{1} << 40)) value = value * 10 + (text_[pos_] - '0');
      ++pos_;
    }
    if (pos_ == digits) {
      pos_ = start;
      return std::nullopt;
    }
    return negative ? -value : value;
  }

  // %f: blanks, an optional sign, digits with an optional fraction, an optional exponent.
  std::optional<double> Real() {
    SkipBlanks();
    std::size_t start = pos_;
    std::string number;
    if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) {
      if (text_[pos_] == '-') number += '-';
      ++pos_;
    }
    std::size_t mantissa = pos_;
    while (pos_ < text_.size() && IsAsciiDigit(text_[pos_])) number += text_[pos_++];
    if (pos_ < text_.size() && text_[pos_] == '.') {
      number += text_[pos_++];
      while (pos_ < text_.size() && IsAsciiDigit(text_[pos_])) number += text_[pos_++];
    }
    bool hasDigit = false;
    for (std::size_t i = mantissa; i < pos_; ++i) hasDigit = hasDigit || IsAsciiDigit(text_[i]);
    if (!hasDigit) {
      pos_ = start;
      return std::nullopt;
    }
    ReadExponent(number);
    double value = 0;
    std::from_chars(number.data(), number.data() + number.size(), value);
    return value;
  }

  // %*[^0-9.-]: a run of at least one character other than digits, '.' and '-'.
  bool SeparatorRun() {
    std::size_t start = pos_;
    while (pos_ < text_.size() && !IsAsciiDigit(text_[pos_]) && text_[pos_] != '.' &&
           text_[pos_] != '-') {
      ++pos_;
    }
    return pos_ > start;
  }

  bool Literal(char c) {
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }

 private:
  void ReadExponent(std::string& number) {
    if (pos_ >= text_.size() || (text_[pos_] != 'e' && text_[pos_] != 'E')) return;
    std::size_t mark = pos_ + 1;
    std::string exponent = "e";
    if (mark < text_.size() && (text_[mark] == '+' || text_[mark] == '-')) {
      exponent += text_[mark];
      ++mark;
    }
    if (mark >= text_.size() || !IsAsciiDigit(text_[mark])) return;
    while (mark < text_.size() && IsAsciiDigit(text_[mark])) exponent += text_[mark++];
    number += exponent;
    pos_ = mark;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

template <class T, class ReadOne>
std::vector<T> ReadList(std::string_view text, std::size_t count, ReadOne readOne) {
  std::vector<T> values;
  Scanner scanner(text);
  while (values.size() < count) {
    if (!values.empty()) {
      scanner.SkipBlanks();
      if (!scanner.SeparatorRun()) break;
    }
    std::optional<T> value = readOne(scanner);
    if (!value) break;
    values.push_back(*value);
  }
  return values;
}

template <class T, class ReadOne>
std::vector<T> ReadCommaList(std::string_view text, std::size_t count, ReadOne readOne) {
  std::vector<T> values;
  Scanner scanner(text);
  while (values.size() < count) {
    if (!values.empty() && !scanner.Literal(',')) break;
    std::optional<T> value = readOne(scanner);
    if (!value) break;
    values.push_back(*value);
  }
  return values;
}

auto real = [](Scanner& s) { return s.Real(); };
auto integer = [](Scanner& s) { return s.Integer(); };

}  // namespace

std::vector<double> ReadRealList(std::string_view text, std::size_t count) {
  return ReadList<double>(text, count, real);
}

std::vector<std::int64_t> ReadIntegerList(std::string_view text, std::size_t count) {
  return ReadList<std::int64_t>(text, count, integer);
}

std::vector<double> ReadCommaRealList(std::string_view text, std::size_t count) {
  return ReadCommaList<double>(text, count, real);
}

std::vector<std::int64_t> ReadCommaIntegerList(std::string_view text, std::size_t count) {
  return ReadCommaList<std::int64_t>(text, count, integer);
}

}  // namespace tarvo
