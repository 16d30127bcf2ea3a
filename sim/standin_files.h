// The stand-in firmware that a simulated card accepts: a controller program in the
// big-endian COFF form of the card's processor, and FPGA images. They carry the
// records of standin_format.h and nothing that real hardware could use.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tarvo::sim {

// Layout of the controller program file.
constexpr std::uint16_t kCoffMagic = 0x017A;
constexpr std::uint16_t kOptionalHeaderMagic = 0x0108;
constexpr std::uint32_t kFileHeaderBytes = 20;
constexpr std::uint32_t kOptionalHeaderBytes = 28;
constexpr std::uint32_t kSectionHeaderBytes = 40;
constexpr std::uint32_t kSectionText = 0x20;
constexpr std::uint32_t kSectionData = 0x40;
constexpr std::uint32_t kTextAddress = 0x00010000;  // load address and entry point
constexpr std::uint32_t kDataAddress = 0x00080000;
constexpr std::uint32_t kTextBytes = 320;

// The stand-ins' identity.
constexpr std::uint32_t kEpromVersion = 5;
constexpr std::uint32_t kProgramBuild = 1;
constexpr std::uint32_t kDefaultProgramVersion = 160;

std::vector<std::uint8_t> ControllerProgramFile(std::uint32_t program_version);

// An FPGA image of `length` bytes (at least the header) for that variant.
std::vector<std::uint8_t> FpgaImageFile(std::uint32_t variant, std::uint32_t length);

struct StandinFile {
  std::string name;
  std::vector<std::uint8_t> bytes;
};

// vexa.cof, the three FPGA images the library chooses from, and the pattern
// files of the sequencer heads (standin_patterns.h).
std::vector<StandinFile> StandinFiles(std::uint32_t program_version);

}  // namespace tarvo::sim
