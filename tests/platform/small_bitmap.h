// What the clipboard tests share: a small 8-bit palette bitmap file, written
// byte by byte, and a directory of their own for files.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace tarvo::platform {

inline void PutLe(std::vector<std::uint8_t>& bytes, std::uint32_t value, int width) {
  for (int i = 0; i < width; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A 3 x 2 bitmap of 8-bit indices, written byte by byte: the bottom row is
// colours 1, 2, 3 and the top row 3, 3, 1, each row padded to 4 bytes.
inline std::vector<std::uint8_t> SmallBitmap() {
  std::vector<std::uint8_t> b = {'B', 'M'};
  PutLe(b, 1078 + 8, 4);
  PutLe(b, 0, 4);
  PutLe(b, 1078, 4);
  for (std::uint32_t v : {40u, 3u, 2u}) PutLe(b, v, 4);
  PutLe(b, 1, 2);
  PutLe(b, 8, 2);
  for (std::uint32_t v : {0u, 8u, 0u, 0u, 256u, 256u}) PutLe(b, v, 4);
  for (int i = 0; i < 256; ++i) {
    // blue, green, red, 0: colour 1 red, 2 green, 3 a blue-grey
    const std::uint32_t colours[] = {0x000000, 0xFF0000, 0x00FF00, 0x405080};
    PutLe(b, i < 4 ? colours[i] : 0x000000, 4);
  }
  for (std::uint8_t index : {1, 2, 3, 0, 3, 3, 1, 0}) b.push_back(index);
  return b;
}

// Each test gets an empty directory for its files.
class ClipboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A name of its own, as test programs of several builds may run at once.
    dir_ = std::filesystem::temp_directory_path() /
           ("tarvo_clipboard_test_" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const std::filesystem::path path = dir_ / name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path.string();
  }

  std::filesystem::path dir_;
};

}  // namespace tarvo::platform
