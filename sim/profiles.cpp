#include "profiles.h"

#include <array>

namespace tarvo::sim {
namespace {

constexpr std::uint32_t kMiB = 1024 * 1024;

// Hardware numbers 1..4 as two words, the first number of each pair high.
constexpr std::uint32_t HardwareWord(std::uint32_t high, std::uint32_t low) {
  return (high << 16) | low;
}

// Driver 1041, build 58.
constexpr std::uint32_t kDriverVersion = (58u << 16) | 1041u;
// What a card of type 1 runs: EPROM 6, program version 200.
constexpr std::uint32_t kBuiltinFirmware = (6u << 16) | 200u;

constexpr std::array kProfiles = {
    Profile{
        "pci-classic",
        {0, {HardwareWord(1, 2), HardwareWord(0, 0)}, kDriverVersion, 48 * kMiB, kBuiltinFirmware},
        "Classic1024",
        "KMX-20",
        1024,
        256},
    // Its head carries the sequencer, the EM register and the head record; the
    // head section is named by the model the record gives.
    Profile{
        "pci-em",
        {0, {HardwareWord(1, 2), HardwareWord(0, 0)}, kDriverVersion, 48 * kMiB, kBuiltinFirmware},
        "SIMEM512",
        "",
        512,
        512},
    // A gated head without the sequencer; its gate comes from the delay
    // generator at address 12 of the simulated GPIB bus.
    Profile{
        "pci-gated",
        {0, {HardwareWord(1, 2), HardwareWord(0, 0)}, kDriverVersion, 48 * kMiB, kBuiltinFirmware},
        "Gated1024",
        "KMX-20",
        1024,
        256,
        5},
};

}  // namespace

const Profile* FindProfile(std::string_view name) {
  for (const Profile& profile : kProfiles) {
    if (profile.name == name) return &profile;
  }
  return nullptr;
}

}  // namespace tarvo::sim
