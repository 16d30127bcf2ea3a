// A head record made by hand, byte by byte, in the layout of the head's
// EEPROM: the expected values of the head-record tests come from here, not
// from the code under test.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace tarvo::test {

using Block = std::array<std::uint8_t, 256>;

inline void PutText(Block& b, std::size_t at, const std::string& text) {
  std::memcpy(b.data() + at, text.data(), text.size());
}
inline void PutU16(Block& b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
inline void PutU32(Block& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline void PutFloat(Block& b, std::size_t at, float f) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &f, 4);
  PutU32(b, at, bits);
}
inline std::uint32_t GetU32(const Block& b, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= std::uint32_t{b[at + i]} << (8 * i);
  return v;
}

// The calibration values: table t (0 ChNormal, 1 ChMin, 2 ChMax, 3 ChRange),
// gain set g, channel i, entry j; the high-resolution offsets and ranges.
inline std::uint32_t CalValue(int t, int g, int i, int j) {
  return 70000u * t + 1000u * g + 100u * i + 10u * j + 7u;
}
inline std::int16_t HROffset(int g, int i, int j) {
  return static_cast<std::int16_t>(-(100 + 16 * g + 4 * i + j));
}
inline std::int16_t HRRange(int g, int i, int j) {
  return static_cast<std::int16_t>(200 + 16 * g + 4 * i + j);
}
// Register k of the table of output o and record s.
inline std::uint8_t TableByte(int o, int s, int k) {
  return static_cast<std::uint8_t>(100 * o + 20 * s + k);
}

// The bench head: model "QM310_AB", channels 2E and 3A, two outputs, speeds
// 10, 5, 3 (channel 2E) and 1 MHz (channel 3A, which has more bits).
struct BenchRecord {
  std::int32_t version = 12;
  std::array<Block, 8> blocks{};  // as a PCI head holds them

  // Record s of output o names speed N - 1 - s.
  static constexpr const char* kRecordNames[4] = {"3A1", "2E3", "2E5", "2E10"};
};

inline Block IdentityBlock(std::int32_t version) {
  Block b{};
  PutText(b, 0, "Tarvo");
  b[10] = static_cast<std::uint8_t>(version);
  PutText(b, 11, "IV0042AB");
  PutText(b, 19, "MK");
  PutText(b, 24, "03/04/2019");
  PutText(b, 35, "05/06/2021");
  PutText(b, 45, "QM3");
  PutText(b, 50, "10");
  PutText(b, 55, "AB");
  b[60] = 1;  // cooling "Three"
  PutText(b, 61, "B+");
  PutText(b, 64, "EXTRA");
  PutText(b, 74, "CCD-7788-01");
  b[89] = 3;
  b[90] = 7;
  b[91] = 9;
  PutText(b, 92, "HB2");
  b[97] = 43;
  b[98] = 1;
  PutText(b, 99, "RMA123");
  if (version > 6) PutFloat(b, 109, 25.5f);
  if (version > 10) {
    b[113] = 125;  // -3
    b[114] = 130;  // +2
  }
  PutU16(b, 117, static_cast<std::uint16_t>(-120));
  PutU16(b, 119, 345);
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) PutFloat(b, 121 + 16 * i + 4 * j, 1.5f + i + 0.25f * j);
  }
  PutText(b, 185, "Bench camera");
  PutU32(b, 215, 9001);
  return b;
}

inline Block SettingsBlock(std::int32_t version) {
  Block b{};
  PutFloat(b, 0, 16.0f);
  PutFloat(b, 4, 13.5f);
  const std::uint32_t ints[] = {640, 480, 10, 11, 6, 7, 4, 5, 496};
  for (int k = 0; k < 9; ++k) PutU32(b, 8 + 4 * k, ints[k]);
  PutU32(b, 44, 560);
  PutFloat(b, 48, 1.0f);
  PutFloat(b, 52, 3.4f);
  PutFloat(b, 56, 12.3456789f);  // more digits than the INI form prints
  PutU32(b, 60, 140);
  b[64] = 2;
  PutFloat(b, 65, 11.0f);
  PutFloat(b, 69, 3.5f);
  PutFloat(b, 73, 10.0f);
  b[78] = 'E';
  b[79] = 'A';
  const std::uint8_t pipes[] = {3, 4, 2, 3};
  for (int c = 0; c < 4; ++c) b[81 + c] = pipes[c];
  if (version > 11) PutU32(b, 85, 1100);
  b[108] = 0x11;
  b[109] = 0x22;
  b[110] = 1;
  b[111] = 2;
  b[112] = 3;
  PutU16(b, 113, static_cast<std::uint16_t>(-50));
  PutU16(b, 115, 77);
  if (version > 8) {
    PutU16(b, 117, 300);
    b[119] = 9;
  }
  if (version > 9) b[120] = 1;
  b[121] = 2;
  b[122] = 5;
  b[123] = 1;
  b[124] = 0x0C;
  for (int c = 0; c < 4; ++c) {
    PutFloat(b, 125 + 8 * c, 2.5f + c);
    PutFloat(b, 129 + 8 * c, 14.0f + c);
  }
  const float mult[] = {1.0f, 2.0f, 4.0f, 1.0f};
  for (int c = 0; c < 4; ++c) PutFloat(b, 157 + 4 * c, mult[c]);
  if (version < 4) PutText(b, 173, "OLD");
  b[179] = 201;
  b[180] = 221;
  b[181] = 199;
  b[182] = 219;
  PutU32(b, 187, 0xE4E4);  // channel 2's filter word
  PutU32(b, 191, 0x1B);
  PutU32(b, 199, 980);
  if (version >= 4) {
    PutText(b, 203, "PAT");
    PutText(b, 209, "SEQ");
    PutText(b, 215, "FAST");
    PutText(b, 221, "PAT");
  }
  if (version > 4) {
    PutText(b, 227, "master_em.txt");
    b[255] = 5;
  }
  return b;
}

inline Block CalibrationBlock(int g) {
  Block b{};
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      for (int t = 0; t < 4; ++t) PutU32(b, 64 * i + 16 * t + 4 * j, CalValue(t, g, i, j));
    }
  }
  return b;
}

inline Block OffsetBlock() {
  Block b{};
  for (int i = 0; i < 4; ++i) {
    for (int g = 0; g < 3; ++g) {
      for (int j = 0; j < 4; ++j) {
        PutU16(b, 48 * i + 16 * g + 2 * j, static_cast<std::uint16_t>(HROffset(g, i, j)));
        PutU16(b, 48 * i + 16 * g + 2 * j + 24, static_cast<std::uint16_t>(HRRange(g, i, j)));
      }
    }
  }
  return b;
}

// A PCI head's speed block of output o: record s is a name of 7 bytes and 43
// registers.
inline Block PciSpeedBlock(int o) {
  Block b{};
  for (int s = 0; s < 4; ++s) {
    PutText(b, 50 * s, BenchRecord::kRecordNames[s]);
    for (int k = 0; k < 43; ++k) b[50 * s + 7 + k] = TableByte(o, s, k);
  }
  return b;
}

// A USB head's speed block: record s is the 43 registers at 43 s.
inline Block UsbSpeedBlock(int o) {
  Block b{};
  for (int s = 0; s < 4; ++s) {
    for (int k = 0; k < 43; ++k) b[43 * s + k] = TableByte(o, s, k);
  }
  return b;
}

inline Block IntensifierBlock() {
  Block b{};
  for (int k = 0; k < 10; ++k) {
    b[k] = static_cast<std::uint8_t>(10 * k + 5);
    PutFloat(b, 10 + 4 * k, 1.5f * k);
  }
  PutText(b, 50, "GEN3-HQB");
  PutText(b, 59, "SN44017");
  PutText(b, 67, "PS-12V-A");
  b[76] = 0x21;
  b[77] = 12;
  b[78] = 240;
  PutU32(b, 79, 450);
  PutU32(b, 83, 900);
  b[87] = 40;
  return b;
}

inline std::array<Block, 8> PciBlocks(std::int32_t version) {
  return {IdentityBlock(version), SettingsBlock(version), PciSpeedBlock(0),    PciSpeedBlock(1),
          CalibrationBlock(0),    CalibrationBlock(1),    CalibrationBlock(2), OffsetBlock()};
}

// A USB head's image of `blocks` blocks: block k is laid from byte 255 k, so
// each block's first byte takes the place of the previous block's last.
inline std::vector<std::uint8_t> UsbImage(std::int32_t version, bool intensifier) {
  std::vector<Block> order = {IdentityBlock(version), SettingsBlock(version), CalibrationBlock(0),
                              CalibrationBlock(1),    CalibrationBlock(2),    OffsetBlock(),
                              UsbSpeedBlock(0)};
  if (intensifier) order.push_back(IntensifierBlock());
  order.push_back(UsbSpeedBlock(1));
  std::vector<std::uint8_t> image((intensifier ? 16 : 9) * 255, 0);
  for (std::size_t k = 0; k < order.size(); ++k) {
    for (std::size_t j = 0; j < 256 && 255 * k + j < image.size(); ++j)
      image[255 * k + j] = order[k][j];
  }
  return image;
}

}  // namespace tarvo::test
