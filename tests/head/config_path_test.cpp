#include <gtest/gtest.h>

#include <string>

#include "head/config_path.h"

namespace tarvo {
namespace {

struct PathCase {
  const char* argument;
  const char* expected;
};

class ConfigPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(ConfigPath, FindsDetectorIni) {
  EXPECT_EQ(MakeConfigFilePath(GetParam().argument, "D:\\lib\\tarvo.dll"), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, ConfigPath,
    ::testing::Values(PathCase{"C:\\cfg", "C:\\cfg\\detector.ini"},
                      PathCase{"C:\\cfg\\", "C:\\cfg\\detector.ini"},
                      PathCase{"C:\\cfg\\my.ini", "C:\\cfg\\my.ini"},
                      // The dot lies in the directory part, not in the last part.
                      PathCase{"C:\\cfg.old\\head", "C:\\cfg.old\\head\\detector.ini"},
                      PathCase{"/tmp/cameras/one", "/tmp/cameras/one/detector.ini"},
                      PathCase{"", "D:\\lib\\detector.ini"},
                      PathCase{nullptr, "D:\\lib\\detector.ini"}));

TEST(ConfigPathLength, OnlyTheFirst259CharactersOfTheArgumentCount) {
  // Cut to 259 characters, the name loses its extension and becomes a directory.
  std::string longName = "C:\\" + std::string(300, 'a') + ".ini";
  EXPECT_EQ(MakeConfigFilePath(longName.c_str(), "x"), longName.substr(0, 259) + "\\detector.ini");
}

}  // namespace
}  // namespace tarvo
