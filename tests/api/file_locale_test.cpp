// Files do not depend on the client's locale: every save export writes the
// same bytes after the client has switched to a locale whose decimal
// separator is a comma.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <locale>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "api/acquisition_fixture.h"

// glibc keeps the path list of each setlocale under LOCPATH for good; the
// leak checker of the sanitizer builds is told so.
extern "C" const char* __lsan_default_suppressions() { return "leak:__argz_add_sep\n"; }

namespace tarvo::test {
namespace {

namespace fs = std::filesystem;

constexpr char kCommaLocale[] = "de_DE.UTF-8";

// Makes the comma locale available: the system's when it has one, else one
// compiled from the system's locale sources into `directory` (LOCPATH).
bool ProvideCommaLocale(const fs::path& directory) {
  if (std::setlocale(LC_ALL, kCommaLocale) != nullptr) {
    std::setlocale(LC_ALL, "C");
    return true;
  }
  fs::create_directories(directory);
  const std::string command =
      "localedef -i de_DE -f UTF-8 '" + (directory / kCommaLocale).string() + "' >/dev/null 2>&1";
  std::system(command.c_str());  // warnings give a non-zero exit
  setenv("LOCPATH", directory.string().c_str(), 1);
  const bool found = std::setlocale(LC_ALL, kCommaLocale) != nullptr;
  std::setlocale(LC_ALL, "C");
  return found;
}

// The locale of the whole process, for C and C++ alike, as a client sets it.
void UseLocale(const char* name) {
  std::locale::global(std::locale(name));
  std::setlocale(LC_ALL, name);
}

std::string Bytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Where two files first differ, with a little of the text around it.
std::string FirstDifference(const std::string& a, const std::string& b) {
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  const std::size_t from = i < 20 ? 0 : i - 20;
  return "at byte " + std::to_string(i) + ": \"" + a.substr(from, 40) + "\" against \"" +
         b.substr(from, 40) + "\"";
}

class FilesUnderLocale : public AcquiringCamera {
 protected:
  void SetUp() override {
    AcquiringCamera::SetUp();
    dir_ = fs::temp_directory_path() / ("tarvo-locale-" + std::to_string(std::random_device{}()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "c");
    fs::create_directories(dir_ / "comma");
    std::ofstream(dir_ / "palette.txt") << "0 0 0\n255 128 0\n 12\t34 56\n";
  }
  void TearDown() override {
    UseLocale("C");
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
    AcquiringCamera::TearDown();
  }

  // Runs `save` into dir/c under the C locale and into dir/comma under the
  // comma locale, within one second of the calendar, since the files carry
  // the time they were written.
  void SaveBothWays(const std::function<TarvoStatus(const fs::path&)>& save) {
    for (int attempt = 0; attempt < 5; ++attempt) {
      const std::time_t start = std::time(nullptr);
      UseLocale("C");
      ASSERT_EQ(save(dir_ / "c"), ST_SUCCESS);
      UseLocale(kCommaLocale);
      ASSERT_EQ(save(dir_ / "comma"), ST_SUCCESS);
      UseLocale("C");
      if (std::time(nullptr) == start) return;
    }
    FAIL() << "the saves kept crossing a second";
  }

  fs::path dir_;
};

TEST_F(FilesUnderLocale, EveryWriterGivesTheSameBytesWithADecimalComma) {
  ASSERT_TRUE(ProvideCommaLocale(dir_ / "locales"))
      << "no " << kCommaLocale << " locale, and localedef could not make one (Debian: locales)";
  UseLocale(kCommaLocale);
  char text[16];
  std::snprintf(text, sizeof text, "%.1f", 0.5);
  std::ostringstream stream;
  stream << 0.5;
  ASSERT_STREQ(text, "0,5");
  ASSERT_EQ(stream.str(), "0,5");
  UseLocale("C");

  // Two frames of a binned window, with times that have fractions.
  UseImage(RampArea{101, 400, 21, 120, 2, 4});
  ASSERT_EQ(SetAcquisitionMode(3), ST_SUCCESS);
  ASSERT_EQ(SetNumberKinetics(2), ST_SUCCESS);
  ASSERT_EQ(SetExposureTime(0.0125f), ST_SUCCESS);
  ASSERT_EQ(SetKineticCycleTime(0.375f), ST_SUCCESS);
  ASSERT_EQ(AcquireAndWait(), static_cast<int32_t>(ST_IDLE));

  const std::string palette = (dir_ / "palette.txt").string();
  SaveBothWays([](const fs::path& d) {
    return SaveAsCommentedSif((d / "run.sif").string().c_str(), "1,5 or 1.5");
  });
  SaveBothWays([](const fs::path& d) { return SaveAsEDF((d / "all.edf").string().c_str(), 0); });
  SaveBothWays([](const fs::path& d) { return SaveAsEDF((d / "each.edf").string().c_str(), 1); });
  for (int32_t type : {0, 1, 2}) {
    SaveBothWays([&](const fs::path& d) {
      const fs::path file = d / ("frame" + std::to_string(type) + ".tif");
      return SaveAsTiff(file.string().c_str(), palette.c_str(), 2, type);
    });
  }
  SaveBothWays([&](const fs::path& d) {
    return SaveAsBmp((d / "run.bmp").string().c_str(), palette.c_str(), 0, 0);
  });

  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir_ / "c")) {
    names.push_back(entry.path().filename().string());
  }
  // run.sif, all.edf, two per-frame EDF files, three TIFF files, two bitmaps.
  EXPECT_EQ(names.size(), 9u);
  for (const std::string& name : names) {
    const std::string c = Bytes(dir_ / "c" / name);
    const std::string comma = Bytes(dir_ / "comma" / name);
    EXPECT_FALSE(c.empty()) << name;
    EXPECT_TRUE(c == comma) << name << " differs " << FirstDifference(c, comma);
  }
}

}  // namespace
}  // namespace tarvo::test
