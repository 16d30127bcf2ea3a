/*
 * Checks when a configuration file may be read from disk: the INI file must have TryDir=1 in its
 * [System] section and the file must exist. Each case writes its own INI text into a temporary
 * directory, opens a path and looks at the stream, which is null when no source has the file.
 */
#include "settings/config_file_source.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace tarvo {
namespace {

namespace fs = std::filesystem;

class ConfigFileSourceTest : public testing::Test {
 protected:
  void SetUp() override {
    // The random number keeps test programs that run at the same time out of each other's files.
    directory_ = fs::temp_directory_path() /
                 ("tarvo_config_source_" + std::to_string(std::random_device{}()));
    fs::create_directories(directory_);
    std::ofstream(directory_ / "master.txt", std::ios::binary) << "from disk\r\n";
  }
  void TearDown() override { fs::remove_all(directory_); }

  std::string WriteIni(const std::string& text) {
    const fs::path ini = directory_ / "detector.ini";
    // Binary mode keeps the line breaks as given. The temporary stream closes at the end of the
    // statement, so the text is on disk before the path is returned.
    std::ofstream(ini, std::ios::binary) << text;
    return ini.string();
  }

  fs::path directory_;
};

TEST_F(ConfigFileSourceTest, DiskFileIsReadOnlyWhenTryDirIsOne) {
  const std::string onDisk = (directory_ / "master.txt").string();
  const std::string missing = (directory_ / "absent.txt").string();
  struct Case {
    const char* what;
    std::string ini;
    std::string path;
    bool fromDisk;
  };
  const Case cases[] = {
      {"TryDir 1", "[System]\r\nTryDir=1\r\n", onDisk, true},
      {"TryDir 0", "[System]\r\nTryDir=0\r\n", onDisk, false},
      {"TryDir in another section", "[Cooling]\r\nTryDir=1\r\n", onDisk, false},
      {"TryDir 1, file missing", "[System]\r\nTryDir=1\r\n", missing, false},
  };
  for (const Case& c : cases) {
    // WriteIni replaces the file of the case before, so no setting carries over.
    const auto stream = OpenConfigurationFile(c.path, WriteIni(c.ini));
    if (!c.fromDisk) {
      // The built-in archive of this test program is empty.
      EXPECT_EQ(stream, nullptr) << c.what;
      continue;
    }
    ASSERT_NE(stream, nullptr) << c.what;
    const std::string text{std::istreambuf_iterator<char>(*stream),
                           std::istreambuf_iterator<char>()};
    EXPECT_EQ(text, "from disk\r\n") << c.what;
  }
}

}  // namespace
}  // namespace tarvo
