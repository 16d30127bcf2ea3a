// A test fixture with simulated cameras attached and a fake clock installed, so
// that the start-up's pauses take no real time.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "sim_control.h"
#include "support/fake_clock.h"

namespace tarvo::test {

class SimulatedCamera : public ::testing::Test {
 protected:
  // Attaches `profiles`, writes camera 0's configuration directory with `options`
  // and gives the library a fresh start.
  void Attach(const char* profiles, const TarvoSimConfigOptions& options);
  void Attach(const char* profiles) { Attach(profiles, DefaultOptions()); }
  static TarvoSimConfigOptions DefaultOptions();

  void SetUp() override;
  void TearDown() override;

  // Makes camera 0 current (through its handle).
  void SelectCameraZero();
  // Changes one key of camera 0's detector.ini.
  void SetConfigKey(const std::string& section, const std::string& key, const std::string& value);
  void SetCardOptions(void (*change)(TarvoSimCardOptions&));
  TarvoSimCardState CardState() const;
  // How many host commands with this code the card received.
  int CommandsWithCode(std::uint32_t code) const;

  std::string ConfigDir() const { return configDir_.string(); }
  std::filesystem::path ConfigFile(const std::string& name) const { return configDir_ / name; }

 private:
  std::unique_ptr<ScopedFakeClock> clock_;
  std::filesystem::path configDir_;
};

}  // namespace tarvo::test
