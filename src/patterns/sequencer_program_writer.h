// The program of one loop block as the compiler emits it, instruction by
// instruction, refusing what the head could not hold.
#pragma once

#include <cstdint>
#include <string>

namespace tarvo {

struct Instruction {
  std::int32_t Address = 0;  // with the last-line mark, in loop blocks 2 and up
  std::int32_t Control = 0;
  std::int64_t CountField = 0;  // repeat count - 1; negative ones are sent as 0
};

class ProgramWriter {
 public:
  // `level` is the loop block's index from 0: loop block 1 addresses the
  // pattern memory, the others the program below.
  explicit ProgramWriter(int level) : level_(level) {}

  // Appends the instruction with the next index. One that the head can't hold
  // (past the program's depth, an address or count field too wide for its
  // field) is not appended and makes the program Overflowed.
  void Emit(const Instruction& instruction);

  bool Overflowed() const { return overflowed_; }
  std::int32_t Count() const { return count_; }
  // The program text, closed by its end line.
  std::string Finish() const { return text_ + "-1\n"; }

 private:
  bool Fits(const Instruction& instruction) const;

  int level_;
  std::string text_;
  std::int32_t count_ = 0;
  bool overflowed_ = false;
};

}  // namespace tarvo
