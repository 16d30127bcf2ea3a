// The P-file reader.
//
// A P-file holds named clock patterns. A line holding a tag such as "<VS-all>"
// opens a pattern; its rows follow, one 48-bit word per row, written as binary
// digits with bit 47 first (six groups of eight, separated by TABs). TABs take
// no bit; every other character takes one, and only "1" sets it. A pattern
// ends at its closing tag ("<\" in the line), at a row whose leading integer is
// negative (such as "-1"), at a row whose fourth character is "1" (the
// last-row mark), or at the end of the file. Lines beginning with "/" inside a
// pattern, and every line outside one, are comments.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <string_view>

#include "patterns/bounded_list.h"
#include "patterns/p_file_pattern.h"
#include "patterns/pattern_store.h"

namespace tarvo {

// P-file lines hold at most this many characters.
inline constexpr std::size_t kPatternLineCapacity = 254;

// Reads the P-file `path` (from disk or the built-in archive, by the TryDir rule
// of `iniPath`) and appends its patterns to the store's pattern list `slot`
// (0..3). A name already in the list is appended again; lookups take the last.
// kPatternFileRead (0), or kPatternFileUnreadable (3) with the store unchanged
// when the file opens from neither source or holds a line that is too long.
std::int32_t ReadPatternFile(PatternStore& store, int slot, std::string_view path,
                             const std::string& iniPath);

// The same for a P-file already opened; the reader of ReadPatternFile.
std::int32_t ReadPatternStream(std::istream& stream, BoundedList<TPattern>& patterns);

}  // namespace tarvo
