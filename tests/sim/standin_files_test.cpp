// The stand-in files that the simulator writes into a configuration directory.
#include <gtest/gtest.h>

#include <string>

#include "sim/sim_test_driver.h"
#include "sim_control.h"

namespace tarvo::simtest {
namespace {

std::uint32_t U16(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
  return std::uint32_t{bytes[offset]} << 8 | bytes[offset + 1];
}

std::uint32_t U32(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
  return U16(bytes, offset) << 16 | U16(bytes, offset + 2);
}

std::string Text(const std::vector<std::uint8_t>& bytes, std::size_t offset, std::size_t size) {
  std::string text(bytes.begin() + offset, bytes.begin() + offset + size);
  return text.substr(0, text.find('\0'));
}

TEST(StandinFiles, ControllerProgramHasTheLayoutItsHeadersClaim) {
  TempDir dir;
  TarvoSimConfigOptions options;
  tarvo_sim_default_config_options(&options);
  options.program_version = 123;
  ASSERT_EQ(tarvo_sim_write_config("pci-classic", dir.path().c_str(), &options), 1);
  std::vector<std::uint8_t> file = ReadFile(dir.path() / "vexa.cof");
  ASSERT_GE(file.size(), 128u);

  // File header: magic, two sections, a 28-byte optional header.
  EXPECT_EQ(U16(file, 0), 0x017Au);
  EXPECT_EQ(U16(file, 2), 2u);
  EXPECT_EQ(U16(file, 16), 28u);
  // Optional header at 20: magic, then text and data sizes.
  EXPECT_EQ(U16(file, 20), 0x0108u);
  std::uint32_t text_size = U32(file, 24);
  std::uint32_t data_size = U32(file, 28);
  EXPECT_GE(text_size, 200u);
  EXPECT_LE(text_size, 1000u);

  // Section headers at 48 and 88; raw data right after them, at 20 + 28 + 2 x 40.
  EXPECT_EQ(Text(file, 48, 8), ".text");
  EXPECT_EQ(U32(file, 48 + 16), text_size);
  EXPECT_EQ(U32(file, 48 + 20), 128u);
  EXPECT_EQ(U32(file, 48 + 36), 0x20u);
  EXPECT_EQ(Text(file, 88, 8), ".data");
  EXPECT_EQ(U32(file, 88 + 16), data_size);
  EXPECT_EQ(U32(file, 88 + 20), 128u + text_size);
  EXPECT_EQ(U32(file, 88 + 36), 0x40u);
  EXPECT_EQ(file.size(), 128u + text_size + data_size);

  // The entry point lies in the text, which is loaded where its header says.
  std::uint32_t text_start = U32(file, 40);
  EXPECT_EQ(U32(file, 48 + 8), text_start);
  EXPECT_GE(U32(file, 36), text_start);
  EXPECT_LT(U32(file, 36), text_start + text_size);

  // The data section starts with the identity record: signature, EPROM version,
  // program version.
  EXPECT_EQ(Text(file, 128 + text_size, 8), "TARVOSIM");
  EXPECT_EQ(U32(file, 128 + text_size + 12), 123u);
}

TEST(StandinFiles, DirectoryHoldsIniAndFpgaImagesOfOddLengths) {
  TempDir dir;
  TarvoSimConfigOptions options;
  tarvo_sim_default_config_options(&options);
  options.try_dir = 0;
  ASSERT_EQ(tarvo_sim_write_config("pci-classic", dir.path().c_str(), &options), 1);

  for (const char* name : {"vexa.rbf", "vexa10.rbf", "vexa40.rbf"}) {
    std::vector<std::uint8_t> image = ReadFile(dir.path() / name);
    EXPECT_NE(image.size() % 4, 0u) << name;
    EXPECT_EQ(Text(image, 0, 8), "TARVOFPG") << name;
    EXPECT_EQ(U32(image, 8), image.size()) << name;
  }
  std::vector<std::uint8_t> ini = ReadFile(dir.path() / "detector.ini");
  std::string text(ini.begin(), ini.end());
  EXPECT_NE(text.find("TryDir=0\n"), std::string::npos);
  EXPECT_NE(text.find("Format=1024x256\n"), std::string::npos);

  TempDir files_only;
  options.write_ini = 0;
  ASSERT_EQ(tarvo_sim_write_config("pci-classic", files_only.path().c_str(), &options), 1);
  EXPECT_FALSE(std::filesystem::exists(files_only.path() / "detector.ini"));
  EXPECT_TRUE(std::filesystem::exists(files_only.path() / "vexa.cof"));

  EXPECT_EQ(tarvo_sim_write_config("no-such-camera", dir.path().c_str(), nullptr), 0);
}

}  // namespace
}  // namespace tarvo::simtest
