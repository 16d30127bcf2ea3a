// The compiled sequencer texts as the head takes them: bytes.
//
// A program line holds four groups of eight binary digits (address, control,
// count low byte, count high byte) and a pattern-memory line six (bits 47
// down to 0), each group separated by one blank, then at least two blanks and
// a comment. A line whose leading number is negative ("-1") ends a text;
// lines beginning with "/" and lines without digits are skipped.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarvo {

// The bytes of each line up to the end line, one byte per group, most
// significant digit first. Nothing when a line holds a group that is not eight
// binary digits or holds another number of groups than `groupsPerLine`.
std::optional<std::vector<std::vector<std::uint8_t>>> ParseSequencerText(std::string_view text,
                                                                         std::size_t groupsPerLine);

inline constexpr std::size_t kInstructionBytes = 4;
inline constexpr std::size_t kPatternWordBytes = 6;
inline constexpr std::size_t kLoopBlocksSent = 5;

// The block download image: the pattern memory at byte 0 (512 words of 6
// bytes), then loop blocks 1 to 5 (128 instructions of 4 bytes each), zeros
// where a text ends early.
inline constexpr std::size_t kPatternMemoryBytes = 3072;
inline constexpr std::size_t kLoopBlockBytes = 512;
inline constexpr std::size_t kDownloadImageBytes =
    kPatternMemoryBytes + kLoopBlocksSent * kLoopBlockBytes;
using DownloadImage = std::array<std::uint8_t, kDownloadImageBytes>;

// Nothing when a text does not parse or does not fit its place.
std::optional<DownloadImage> BuildDownloadImage(std::string_view patternMemory,
                                                std::span<const std::string> programs);

}  // namespace tarvo
