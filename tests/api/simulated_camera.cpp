/*
 * Gives each test a simulated camera of its own, with a fake clock, a temporary configuration
 * directory and a library reset to its initial state. A test calls Attach, then SelectCameraZero,
 * and only then initialises. The remaining helpers change the configuration or the options of card
 * 0, or read back its state and recorded commands.
 */
#include "api/simulated_camera.h"

#include <cstdlib>
#include <random>

#include "api/library.h"
#include "platform/ini_file.h"
#include "tarvo.h"

namespace tarvo::test {

TarvoSimConfigOptions SimulatedCamera::DefaultOptions() {
  TarvoSimConfigOptions options{};
  tarvo_sim_default_config_options(&options);
  return options;
}

void SimulatedCamera::SetUp() {
  clock_ = std::make_unique<ScopedFakeClock>();
  // The random number and the test name keep test processes that run side by side apart.
  configDir_ = std::filesystem::temp_directory_path() /
               ("tarvo-api-" + std::to_string(std::random_device{}()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::remove_all(configDir_);
}

void SimulatedCamera::TearDown() {
  // The library shuts down while the card is still attached and the fake clock still runs; the
  // clock goes last.
  ShutDown();
  ResetLibraryForTesting();
  tarvo_sim_attach("");
  std::filesystem::remove_all(configDir_);
  clock_.reset();
}

void SimulatedCamera::Attach(const char* profiles, const TarvoSimConfigOptions& options) {
  ASSERT_EQ(tarvo_sim_attach(profiles), 1);
  tarvo_sim_reset();
  ASSERT_EQ(tarvo_sim_write_config("pci-classic", configDir_.string().c_str(), &options), 1);
  // Drops whatever the library knew before these cards were attached.
  ResetLibraryForTesting();
}

void SimulatedCamera::SelectCameraZero() {
  int32_t handle = 0;
  ASSERT_EQ(GetCameraHandle(0, &handle), ST_SUCCESS);
  ASSERT_EQ(SetCurrentCamera(handle), ST_SUCCESS);
}

void SimulatedCamera::SetConfigKey(const std::string& section, const std::string& key,
                                   const std::string& value) {
  ASSERT_TRUE(platform::WriteIniString(section, key, value, ConfigFile("detector.ini").string()));
}

void SimulatedCamera::SetCardOptions(void (*change)(TarvoSimCardOptions&)) {
  TarvoSimCardOptions options{};
  ASSERT_EQ(tarvo_sim_get_options(0, &options), 1);
  change(options);
  ASSERT_EQ(tarvo_sim_set_options(0, &options), 1);
}

TarvoSimCardState SimulatedCamera::CardState() const {
  TarvoSimCardState state{};
  EXPECT_EQ(tarvo_sim_card_state(0, &state), 1);
  return state;
}

// Counts the whole record, so tests compare two counts.
int SimulatedCamera::CommandsWithCode(std::uint32_t code) const {
  int count = 0;
  for (std::uint32_t i = 0; i < tarvo_sim_command_count(0); ++i) {
    TarvoSimCommand command{};
    if (tarvo_sim_command(0, i, &command) == 1 && command.words[0] == code) ++count;
  }
  return count;
}

}  // namespace tarvo::test
