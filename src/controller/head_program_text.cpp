/*
 * Converts sequencer text into the byte image downloaded to the head. ParseSequencerText splits a
 * text into lines and LineBytes turns each into bytes; PlaceText then copies them into the part of
 * the image that BuildDownloadImage assigns. One bad line or an oversized text fails the whole
 * image, so a partly filled one is not returned.
 */
#include "controller/head_program_text.h"

#include <algorithm>

namespace tarvo {
namespace {

constexpr std::size_t kDigitsPerGroup = 8;

std::optional<std::uint8_t> GroupByte(std::string_view group) {
  if (group.size() != kDigitsPerGroup) return std::nullopt;
  std::uint8_t byte = 0;
  for (char digit : group) {
    if (digit != '0' && digit != '1') return std::nullopt;
    // The first digit ends up as the highest bit: "00101000" gives 0x28.
    byte = static_cast<std::uint8_t>((byte << 1) | (digit == '1' ? 1 : 0));
  }
  return byte;
}

// The digit groups of a line end at its first two consecutive blanks.
std::optional<std::vector<std::uint8_t>> LineBytes(std::string_view line) {
  const std::size_t comment = line.find("  ");
  if (comment != std::string_view::npos) line = line.substr(0, comment);
  std::vector<std::uint8_t> bytes;
  while (!line.empty()) {
    const std::size_t blank = line.find(' ');
    std::optional<std::uint8_t> byte = GroupByte(line.substr(0, blank));
    if (!byte) return std::nullopt;
    bytes.push_back(*byte);
    // A single blank at the end of the line leaves nothing to read and is accepted; a blank at the
    // start makes an empty group, which fails.
    line = blank == std::string_view::npos ? std::string_view{} : line.substr(blank + 1);
  }
  return bytes;
}

bool EndsText(std::string_view line) { return !line.empty() && line.front() == '-'; }

bool HasNoDigits(std::string_view line) {
  return line.find_first_not_of(" \t") == std::string_view::npos;
}

// Copies `text`'s lines into `place`; false when it does not parse or fit.
bool PlaceText(std::string_view text, std::size_t groups, std::span<std::uint8_t> place) {
  auto lines = ParseSequencerText(text, groups);
  // Every parsed line has exactly `groups` bytes, so this product is the full size: 128
  // instructions of 4 bytes fill a 512-byte block, and a 129th fails.
  if (!lines || lines->size() * groups > place.size()) return false;
  std::size_t at = 0;
  for (const auto& line : *lines) {
    std::copy(line.begin(), line.end(), place.begin() + static_cast<std::ptrdiff_t>(at));
    at += line.size();
  }
  return true;
}

}  // namespace

std::optional<std::vector<std::vector<std::uint8_t>>> ParseSequencerText(
    std::string_view text, std::size_t groupsPerLine) {
  std::vector<std::vector<std::uint8_t>> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Tested before the digits are parsed, since an end line such as "-1" would otherwise count as
    // malformed.
    if (EndsText(line)) break;
    if (line.starts_with('/') || HasNoDigits(line)) continue;
    auto bytes = LineBytes(line);
    if (!bytes || bytes->size() != groupsPerLine) return std::nullopt;
    lines.push_back(std::move(*bytes));
  }
  return lines;
}

std::optional<DownloadImage> BuildDownloadImage(std::string_view patternMemory,
                                                std::span<const std::string> programs) {
  DownloadImage image{};
  std::span<std::uint8_t> all(image);
  if (!PlaceText(patternMemory, kPatternWordBytes, all.first(kPatternMemoryBytes))) {
    return std::nullopt;
  }
  // Programs beyond the fifth are ignored; with fewer than five, the remaining blocks keep the
  // zeros the image starts with.
  const std::size_t blocks = std::min(programs.size(), kLoopBlocksSent);
  for (std::size_t b = 0; b < blocks; ++b) {
    auto place = all.subspan(kPatternMemoryBytes + b * kLoopBlockBytes, kLoopBlockBytes);
    if (!PlaceText(programs[b], kInstructionBytes, place)) return std::nullopt;
  }
  return image;
}

}  // namespace tarvo
