// The master-file reader.
//
// A master file describes a head's read-out sequences, one section per
// combination of acquisition mode, trigger, binning and read-out layout:
//
//   Version = 1
//   CCD = <sensor name>
//   <comment lines>
//   <SINSIN><description>
//   <LB1>
//   <BLOCKNAME>
//   NAME<TAB>COUNT<TAB>COLUMN1<TAB>COLUMN2<TAB>COLUMN3<TAB>COLUMN4
//   ...
//   <\BLOCKNAME>
//   ...
//   <\LB1>
//   <LB2> ... <\LB2>
//   ...
//   <\SINSIN>
//
// A line is read up to its newline (a carriage return stays in it). Empty lines
// may stand between sections, loop blocks and blocks; lines without "<" before
// a tag are skipped, so comments may stand there too; a line containing "-1"
// where a section may start ends the file. A block line is a name, a count (a
// decimal number or a count symbol), then four columns of binary digits; the
// count is followed by exactly one separator before column 1 (with two, column
// 1 reads as 0 and the columns shift). In a column "1" is a one bit and any
// other character a zero bit. A line whose first non-blank character is "\" is
// an empty block line.
//
// Outside the format, giving kPatternFileUnreadable and adding nothing: a
// line of more than 298 characters, no "Version" line or no "CCD" line after
// it, either without "=", a tag without ">" or a closing tag where a section,
// loop block or block should open, a name of more than 29 characters, and a
// blank line or a line of fewer than four columns inside a block. A file that
// ends early ends the section, loop block and block it is in with what was
// read.
#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <string_view>

#include "patterns/master_file_sections.h"
#include "patterns/pattern_store.h"

namespace tarvo {

// Master-file lines hold at most this many characters.
inline constexpr std::size_t kMasterLineCapacity = 298;

// Reads the master file `path` (from disk or the built-in archive, by the TryDir
// rule of the configuration file `iniPath`) and appends its sections to the
// store's section list. A file whose version is not 1 is found but adds
// nothing. On kPatternFileUnreadable the store is unchanged.
std::int32_t ReadMasterFile(PatternStore& store, std::string_view path, const std::string& iniPath);

// The same for a master file already opened; the reader of ReadMasterFile.
std::int32_t ReadMasterStream(std::istream& stream, BoundedList<TTrigger>& sections);

// One block line, or nothing when it is outside the format.
std::optional<TLoopInst> ParseBlockLine(std::string_view line);

}  // namespace tarvo
