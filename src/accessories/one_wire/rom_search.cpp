#include "accessories/one_wire/rom_search.h"

namespace tarvo::accessories {
namespace {

constexpr std::uint8_t kSearchRom = 0xF0;
constexpr int kRomBits = 64;

// Where the passes so far branched: kNone where every device agreed, kZero
// where the 0 branch was taken and the 1 branch is still to be searched, kOne
// where the 1 branch is to be (or is being) taken.
enum class Mark : std::int8_t { kNone = -1, kZero = 0, kOne = 1 };
using Marks = std::array<Mark, kRomBits>;

// One pass: the ROM code of the device that the marks lead to. The marks are
// brought up to date with the branch points of this pass.
RomCode SearchPass(OWBridge& bridge, Marks& marks) {
  bridge.BusReset();
  bridge.WriteByte(kSearchRom);
  RomCode rom{};
  for (int bit = 0; bit < kRomBits; ++bit) {
    Mark& mark = marks[static_cast<std::size_t>(bit)];
    const std::uint8_t status =
        bridge.Triplet(mark == Mark::kOne ? kTripletOneBranch : kTripletZeroBranch);
    const bool first = (status & bridge_status::kSingleBit) != 0;
    const bool second = (status & bridge_status::kSecondBit) != 0;
    const bool one = (status & bridge_status::kDirection) != 0;
    // Both bits high: no device took part in this slot.
    if (first && second) throw OneWireFailure{ST_OW_INIT_FAILED};
    const bool disagree = !first && !second;
    mark = disagree ? (one ? Mark::kOne : Mark::kZero) : Mark::kNone;
    if (one) rom[static_cast<std::size_t>(bit / 8)] |= static_cast<std::uint8_t>(1u << (bit % 8));
  }
  return rom;
}

// Moves the marks on to the next branch still to be searched: the deepest
// point where the 0 branch was taken now takes the 1 branch, and the points
// below it are forgotten. False when every branch has been searched.
bool NextBranch(Marks& marks) {
  for (int bit = kRomBits - 1; bit >= 0; --bit) {
    Mark& mark = marks[static_cast<std::size_t>(bit)];
    if (mark == Mark::kZero) {
      mark = Mark::kOne;
      return true;
    }
    mark = Mark::kNone;
  }
  return false;
}

}  // namespace

std::vector<RomCode> SearchRomCodes(OWBridge& bridge) {
  Marks marks;
  marks.fill(Mark::kNone);
  std::vector<RomCode> found;
  do {
    if (found.size() == kMostDevices) throw OneWireFailure{ST_OW_INIT_FAILED};
    found.push_back(SearchPass(bridge, marks));
  } while (NextBranch(marks));
  return found;
}

}  // namespace tarvo::accessories
