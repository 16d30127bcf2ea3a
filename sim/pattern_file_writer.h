// Writing P-files: named clock patterns of 48-bit words for the simulated
// sequencer heads (sequencer_format.h says what the bits do).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarvo::sim {

// One pattern: its clock lines, set in its first word, and how long it lasts.
// A pattern of `words` > 0 is that many words of dwell code 0 (which the head's
// vertical-speed setting lengthens); otherwise it lasts `clocks` clocks, made of
// as few words as the dwell codes allow.
struct PatternDescription {
  std::string name;
  std::uint64_t lines = 0;
  std::uint32_t clocks = 1;
  std::uint32_t words = 0;
  std::string comment;  // what the pattern is for; written above it
};

// The words of a pattern: the lines in the first, the last-word mark on the last.
std::vector<std::uint64_t> PatternWords(const PatternDescription& pattern);

// One row of a P-file: six groups of eight binary digits, bit 47 first,
// separated by TABs.
std::string PatternRow(std::uint64_t word);

// A P-file: the header comment, then every pattern with its comment, its
// opening tag, its rows and its closing tag. Comments must not hold "<".
std::string PatternFileText(std::string_view header,
                            const std::vector<PatternDescription>& patterns);

}  // namespace tarvo::sim
