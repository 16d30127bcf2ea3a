// A fresh, empty directory for one test, under the system's temporary
// directory, removed with all it holds when the object goes.
//
// Its name carries the running test's name and a random number, and a directory
// that exists already is never taken, so test programs of several build trees
// that run at once never share one.
//
//   ScratchDir dir;
//   std::ofstream(dir / "detector.ini") << "[System]\n";
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

namespace tarvo::test {

class ScratchDir {
 public:
  ScratchDir() {
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    const std::string stem = "tarvo-" + TestName() + "-";
    std::random_device random;
    for (;;) {
      path_ = base / (stem + std::to_string(random()));
      if (std::filesystem::create_directory(path_)) return;  // throws when it can't be made
    }
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }
  // The path of `name` in the directory, as the library's calls take it.
  std::string File(std::string_view name) const { return (path_ / name).string(); }

 private:
  // The running test's name, or "test" outside one; only letters and digits.
  static std::string TestName() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name;
    if (test != nullptr) {
      for (char c : std::string(test->test_suite_name()) + "." + test->name()) {
        const bool plain =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        name += plain ? c : '_';
      }
    }
    return name.empty() ? "test" : name;
  }

  std::filesystem::path path_;
};

}  // namespace tarvo::test
