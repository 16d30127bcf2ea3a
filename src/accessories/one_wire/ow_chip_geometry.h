// What sets the three chip classes apart besides their own operations: memory
// geometry, register addresses and command bytes, in one table.
#pragma once

#include <cstdint>
#include <optional>

namespace tarvo::accessories {

namespace family_code {
inline constexpr std::uint8_t kDS2431 = 0x2D;
inline constexpr std::uint8_t kDS2423 = 0x1D;
inline constexpr std::uint8_t kDS28E04 = 0x1C;
}  // namespace family_code

// The members' initial values are those of a chip that offers nothing beyond
// reading and writing its memory through the scratchpad.
struct ChipGeometry {
  std::uint8_t family = 0;
  std::uint32_t pageSize = 0;         // bytes of one scratchpad transfer: the scratchpad's size
  std::uint16_t lastAddress = 0;      // of the data memory
  std::uint16_t registerAddress = 0;  // the lock byte
  std::uint16_t pageRegisterAddress = 0;
  std::uint16_t pageRegisterCount = 0;
  std::uint16_t pioRegisterAddress = 0;
  std::uint16_t pioRegisterCount = 0;
  std::uint16_t copyDelayMs = 0;  // the chip's programming time after a copy
  std::uint8_t copyCommand = 0x55;
  std::uint8_t readMemoryCommand = 0xF0;
  std::uint8_t readScratchpadCommand = 0xAA;
  std::uint8_t writeScratchpadCommand = 0x0F;
};

inline constexpr ChipGeometry kDS2431Geometry{.family = family_code::kDS2431,
                                              .pageSize = 8,
                                              .lastAddress = 127,
                                              .registerAddress = 0x84,
                                              .pageRegisterAddress = 0x80,
                                              .pageRegisterCount = 4,
                                              .copyDelayMs = 13};
inline constexpr ChipGeometry kDS2423Geometry{.family = family_code::kDS2423,
                                              .pageSize = 32,
                                              .lastAddress = 511,
                                              .copyDelayMs = 1,
                                              .copyCommand = 0x5A};
inline constexpr ChipGeometry kDS28E04Geometry{.family = family_code::kDS28E04,
                                               .pageSize = 32,
                                               .lastAddress = 511,
                                               .registerAddress = 0x210,
                                               .pageRegisterAddress = 0x200,
                                               .pageRegisterCount = 16,
                                               .pioRegisterAddress = 0x220,
                                               .pioRegisterCount = 6,
                                               .copyDelayMs = 10};

}  // namespace tarvo::accessories
