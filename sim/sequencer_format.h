// The wire format of a simulated head's clock sequencer, and what its clock
// lines do. The sequencer executor (sequencer.h) reads it and the writer of our
// pattern files (standin_patterns.h) writes for it; nothing else knows it.
//
// Pattern memory: 512 words of 48 bits, sent as six bytes each, bit 47 first.
// Bit 44 marks the last word of a pattern; bits 43..40 are the word's dwell
// code: the word lasts kDwellClocks[code] + 1 clocks. The other bits are clock
// lines (below); a line acts in every word that has it set.
//
// Programs: loop blocks 1 to 5, 128 instructions each, sent as four bytes: the
// address, the control, the low and the high byte of the count field. An
// instruction runs its target count field + 1 times.
//   - Loop block 1: the target is the pattern at the address (bit 8 of the
//     address is bit 0 of the control); it runs from there through the word
//     with the last-word mark. Control bit 1 marks the last instruction of a
//     block; control bit 3 makes the instruction wait for the external trigger
//     before it starts.
//   - Loop blocks 2 to 5: the target is the block of the loop block below that
//     starts at instruction (address & 127); it runs from there through the
//     instruction that marks the end of its block. Address bit 7 marks the last
//     instruction of a block.
// When started, the head runs the block of loop block 5 that starts at
// instruction 0, once.
//
// Block download image: the pattern memory at byte 0 (3072 bytes), then loop
// blocks 1 to 5 at 3072, 3584, 4096, 4608 and 5120 (512 bytes each).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tarvo::sim::sequencer {

constexpr int kPatternWords = 512;
constexpr int kLoopBlocks = 5;
constexpr int kProgramDepth = 128;
constexpr std::size_t kWordBytes = 6;
constexpr std::size_t kInstructionBytes = 4;

constexpr std::size_t kProgramOffset = kPatternWords * kWordBytes;                 // 3072
constexpr std::size_t kProgramBytes = kProgramDepth * kInstructionBytes;           // 512
constexpr std::size_t kImageBytes = kProgramOffset + kLoopBlocks * kProgramBytes;  // 5632

// Pattern word fields.
constexpr std::uint64_t kLastWord = std::uint64_t{1} << 44;
constexpr int kDwellShift = 40;
constexpr std::uint64_t kDwellMask = 0xF;
constexpr std::array<std::uint32_t, 16> kDwellClocks = {0,   1,   2,   4,   8,    16,   32,   64,
                                                        128, 256, 512, 768, 1024, 1280, 1536, 1792};

// Clock lines, by their bit in a pattern word.
namespace line {
constexpr std::uint64_t kHorizontalShift = 1u << 0;  // register one element on; it joins the node
constexpr std::uint64_t kConvert = 1u << 1;          // digitise the node's charge, then empty it
constexpr std::uint64_t kResetNode = 1u << 2;        // empty the output node
constexpr std::uint64_t kClearRegister = 1u << 3;    // empty the whole register
constexpr std::uint64_t kExposing = 1u << 8;         // the image area collects light
constexpr std::uint64_t kShutterOpen = 1u << 9;      // the shutter is driven open
constexpr std::uint64_t kImageShift = 1u << 16;      // the image area moves one row down
constexpr std::uint64_t kStorageShift = 1u << 17;    // the storage area moves one row down
constexpr std::uint64_t kDrain = 1u << 18;           // the row leaving the bottom is drained

// Lines that hold a level rather than act, and those that act on charge.
constexpr std::uint64_t kLevels = kExposing | kShutterOpen;
constexpr std::uint64_t kActions =
    kHorizontalShift | kConvert | kResetNode | kClearRegister | kImageShift | kStorageShift;
}  // namespace line

// Instruction fields.
constexpr std::uint32_t kAddressHighBit = 1u << 0;  // loop block 1: address bit 8
constexpr std::uint32_t kLastInBlock = 1u << 1;     // loop block 1: control
constexpr std::uint32_t kWaitForTrigger = 1u << 3;  // loop block 1: control
constexpr std::uint32_t kBlockEndMark = 0x80;       // loop blocks 2 to 5: address
constexpr std::uint32_t kBlockStartMask = 0x7F;

}  // namespace tarvo::sim::sequencer
