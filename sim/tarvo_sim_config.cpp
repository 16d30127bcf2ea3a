// tarvo-sim-config PROFILE DIR [--try-dir 0|1] [--program-version N] [--files-only]
//
// Writes a simulated camera's configuration directory: detector.ini and the
// stand-in controller program and FPGA images (only the latter with --files-only).
#include <charconv>
#include <cstdint>
#include <string_view>

#include <fmt/format.h>

#include "sim_control.h"

namespace {

constexpr std::string_view kUsage =
    "usage: tarvo-sim-config PROFILE DIR [--try-dir 0|1] [--program-version N] [--files-only]\n";

bool ParseNumber(std::string_view text, std::uint32_t& value) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc{} && end == text.data() + text.size();
}

bool ParseOptions(int argc, char** argv, TarvoSimConfigOptions& options) {
  for (int i = 3; i < argc; ++i) {
    std::string_view option = argv[i];
    std::uint32_t value = 0;
    if (option == "--files-only") {
      options.write_ini = 0;
    } else if (option == "--try-dir" && i + 1 < argc && ParseNumber(argv[i + 1], value) &&
               value <= 1) {
      options.try_dir = static_cast<std::int32_t>(value);
      ++i;
    } else if (option == "--program-version" && i + 1 < argc && ParseNumber(argv[i + 1], value) &&
               value <= 0xFFFF) {
      options.program_version = value;
      ++i;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  TarvoSimConfigOptions options;
  tarvo_sim_default_config_options(&options);
  if (argc < 3 || !ParseOptions(argc, argv, options)) {
    fmt::print(stderr, "{}", kUsage);
    return 2;
  }
  if (!tarvo_sim_write_config(argv[1], argv[2], &options)) {
    fmt::print(stderr, "tarvo-sim-config: cannot write profile {} to {}\n", argv[1], argv[2]);
    return 1;
  }
  return 0;
}
