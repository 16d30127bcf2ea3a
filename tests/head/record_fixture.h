// What the head-record tests share: a camera's settings and its head, a
// configuration directory of their own and a clock that takes no time.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "head/bench_record.h"
#include "head/fake_head.h"
#include "head/head_record.h"
#include "settings/acq_data.h"
#include "support/fake_clock.h"

namespace tarvo::test {

class RecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "-" + info->name();
    for (char& c : name) {
      if (c == '/') c = '-';
    }
    // Several builds may run these tests at once.
    name += "-" + std::to_string(std::random_device{}());
    dir_ = std::filesystem::temp_directory_path() / ("tarvo-record-" + name);
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string PathOf(const std::string& file) const { return (dir_ / file).string(); }
  std::string IniPath() const { return PathOf("detector.ini"); }

  // A camera as the configuration file leaves it before the head is read.
  AcqData FreshSettings(bool usb = false) const {
    AcqData settings;
    settings.SetIniPath(IniPath());
    settings.IsUSB = usb ? 1 : 0;
    settings.NumberHSSpeeds = 4;
    settings.NoSensorOutputs = 2;
    return settings;
  }

  void WriteFile(const std::string& path, const std::string& text) const {
    std::ofstream(path, std::ios::binary) << text;
  }

  // Puts the bench record's blocks into a PCI head.
  static void Load(FakeHead& head, const std::array<Block, 8>& blocks) {
    for (std::size_t k = 0; k < 8; ++k) head.Block(k) = blocks[k];
  }

  ScopedFakeClock clock_;
  std::filesystem::path dir_;
};

}  // namespace tarvo::test
