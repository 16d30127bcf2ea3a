// Splits the text of an EDF file into its blocks the way any reader of the
// format finds them: a header from "{\n" to "\n}\n", then Size bytes of data.
// Shared by the EDF tests; nothing here comes from the library.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

namespace tarvo::test {

struct EdfTestBlock {
  std::size_t headerStart = 0;
  std::string header;  // from "{" to the blanks of the padding, without "\n}\n"
  std::size_t dataStart = 0;
  std::size_t size = 0;
};

// The value of `key` in a header, the text between "= " and " ;" (or ";").
inline std::string EdfValue(const std::string& header, const std::string& key) {
  std::smatch match;
  const std::regex line("\n" + key + " *= ([^\n]*?) ?;\n");
  if (!std::regex_search(header, match, line)) return "<missing>";
  return match[1];
}

inline std::vector<EdfTestBlock> SplitEdf(const std::string& file) {
  std::vector<EdfTestBlock> blocks;
  std::size_t at = 0;
  while ((at = file.find("{\n", at)) != std::string::npos) {
    EdfTestBlock block;
    block.headerStart = at;
    const std::size_t end = file.find("\n}\n", at);
    if (end == std::string::npos) break;
    block.header = file.substr(at, end - at);
    block.dataStart = end + 3;
    block.size = std::stoul(EdfValue(block.header, "Size"));
    at = block.dataStart + block.size;
    blocks.push_back(block);
  }
  return blocks;
}

// The little-endian floats of a block.
inline std::vector<float> EdfData(const std::string& file, const EdfTestBlock& block) {
  std::vector<float> values(block.size / 4);
  for (std::size_t i = 0; i < values.size(); ++i) {
    std::uint32_t bits = 0;
    for (int b = 0; b < 4; ++b) {
      bits |= std::uint32_t{static_cast<unsigned char>(file[block.dataStart + 4 * i + b])}
              << (8 * b);
    }
    std::memcpy(&values[i], &bits, 4);
  }
  return values;
}

}  // namespace tarvo::test
