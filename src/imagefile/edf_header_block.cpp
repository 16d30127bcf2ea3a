/*
 * Turns the text header of one block into a map from key to raw value, then hands the values out
 * as text or as separate words. A value is stored with its closing semicolon, which is dropped
 * only on lookup, because text must keep its blanks while number lists ignore them.
 */
#include "imagefile/edf_header_block.h"

namespace tarvo {

namespace {

bool StartsWith(std::string_view line, char c) { return !line.empty() && line.front() == c; }

// The next line without its line break; nothing at the end of the stream.
std::optional<std::string> NextLine(std::istream& in) {
  std::string line;
  if (!std::getline(in, line)) return std::nullopt;
  // A CR left by a CR LF line end would hide the ';' at the end of a value from Text and Words.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

std::string_view TrimBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

}  // namespace

std::optional<EdfHeaderBlock> EdfHeaderBlock::Read(std::istream& in) {
  std::optional<std::string> line;
  do {
    line = NextLine(in);
    if (!line) return std::nullopt;
  } while (!StartsWith(*line, '{'));

  EdfHeaderBlock block;
  while ((line = NextLine(in))) {
    if (StartsWith(*line, '}')) return block;
    block.AddLine(*line);
  }
  return std::nullopt;
}

void EdfHeaderBlock::AddLine(std::string_view line) {
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return;
  const std::string_view key = TrimBlanks(line.substr(0, equals));
  if (key.empty() || key.find(' ') != std::string_view::npos) return;
  std::string_view value = line.substr(equals + 1);
  if (StartsWith(value, ' ')) value.remove_prefix(1);
  // emplace leaves an existing entry alone, which is what makes the first line of a repeated key
  // count.
  values_.emplace(std::string(key), std::string(value));
}

std::optional<std::string> EdfHeaderBlock::Text(std::string_view key) const {
  const auto found = values_.find(key);
  if (found == values_.end()) return std::nullopt;
  std::string_view value = found->second;
  if (value.ends_with(" ;")) {
    value.remove_suffix(2);
  } else if (value.ends_with(';')) {
    // An empty value written as "key = ;" is stored as ";", with no blank before it.
    value.remove_suffix(1);
  }
  return std::string(value);
}

// The views point into the strings of values_, so they are valid only while this block lives. "1 2
// 3 ;" gives "1", "2" and "3": trimming the rest after each word swallows repeated blanks.
std::optional<std::vector<std::string_view>> EdfHeaderBlock::Words(std::string_view key) const {
  const auto found = values_.find(key);
  if (found == values_.end()) return std::nullopt;
  std::string_view value = TrimBlanks(found->second);
  if (value.ends_with(';')) value = TrimBlanks(value.substr(0, value.size() - 1));
  std::vector<std::string_view> words;
  while (!value.empty()) {
    const std::size_t blank = value.find(' ');
    words.push_back(value.substr(0, blank));
    if (blank == std::string_view::npos) break;
    value = TrimBlanks(value.substr(blank));
  }
  return words;
}

}  // namespace tarvo
