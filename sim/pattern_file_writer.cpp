/*
 * Turns pattern descriptions into the text of a P-file. PatternFileText asks PatternWords for the
 * words of each pattern and writes each of them through PatternRow.
 */
#include "pattern_file_writer.h"

#include <fmt/format.h>

#include <algorithm>

#include "sequencer_format.h"

namespace tarvo::sim {
namespace {

constexpr int kWordBits = 48;
constexpr int kGroupBits = 8;

// The dwell code of the longest word that fits in `clocks`.
std::uint64_t LongestDwellWithin(std::uint32_t clocks) {
  std::uint64_t code = 0;
  for (std::uint64_t c = 0; c < sequencer::kDwellClocks.size(); ++c) {
    // The last code that fits wins, so the dwell table has to rise with the code. A word lasts one
    // clock more than its table entry.
    if (sequencer::kDwellClocks[c] + 1 <= clocks) code = c;
  }
  return code;
}

}  // namespace

std::vector<std::uint64_t> PatternWords(const PatternDescription& pattern) {
  std::vector<std::uint64_t> words;
  if (pattern.words > 0) {
    words.assign(pattern.words, 0);
  } else {
    // Takes the longest fitting word each time. The unsigned remainder must land exactly on 0,
    // which relies on a dwell code of a single clock. Raising 0 clocks to 1 ensures that front()
    // and back() below have a word.
    for (std::uint32_t left = std::max<std::uint32_t>(pattern.clocks, 1); left > 0;) {
      const std::uint64_t code = LongestDwellWithin(left);
      words.push_back(code << sequencer::kDwellShift);
      left -= sequencer::kDwellClocks[code] + 1;
    }
  }
  words.front() |= pattern.lines;
  // In a pattern of one word, the lines and the mark share that word.
  words.back() |= sequencer::kLastWord;
  return words;
}

std::string PatternRow(std::uint64_t word) {
  std::string row;
  for (int bit = kWordBits - 1; bit >= 0; --bit) {
    row += ((word >> bit) & 1) != 0 ? '1' : '0';
    if (bit % kGroupBits == 0 && bit > 0) row += '\t';
  }
  return row;
}

std::string PatternFileText(std::string_view header,
                            const std::vector<PatternDescription>& patterns) {
  std::string text(header);
  for (const PatternDescription& pattern : patterns) {
    text += fmt::format("\n{}\n<{}>\n", pattern.comment, pattern.name);
    for (std::uint64_t word : PatternWords(pattern)) text += PatternRow(word) + '\n';
    text += fmt::format("<\\{}>\n", pattern.name);
  }
  return text;
}

}  // namespace tarvo::sim
