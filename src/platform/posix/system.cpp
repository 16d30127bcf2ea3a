// The rest of the system on POSIX: the stand-in's answers.
#include "platform/system.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>

#include "platform/path.h"
#include "platform/posix/driver_module_binding.h"
#include "platform/text.h"

namespace tarvo::platform {
namespace {

// Registered window messages take the identifiers that Windows gives them.
constexpr std::uint32_t kFirstRegisteredMessage = 0xC000;
constexpr std::uint32_t kLastRegisteredMessage = 0xFFFF;

// An object of this module, for asking which file the module was loaded from.
const char moduleAnchor = 0;

std::string Lowered(const std::string& text) {
  std::string lowered = text;
  for (char& c : lowered) c = ToLowerAscii(c);
  return lowered;
}

}  // namespace

SystemVersion GetSystemVersion() { return {SystemVersion::Platform::kWindowsNT, 6, 1}; }

std::string OwnModulePath() {
  Dl_info info{};
  if (dladdr(&moduleAnchor, &info) == 0 || info.dli_fname == nullptr) return {};
  std::filesystem::path file(info.dli_fname);
  std::error_code error;
  if (!file.is_absolute()) {
    // The program itself is named as it was started; the kernel knows its path.
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error && program.filename() == file.filename()) return program.string();
    file = std::filesystem::absolute(file, error);
  }
  return file.lexically_normal().string();
}

std::string CurrentDirectory() {
  std::error_code error;
  std::filesystem::path directory = std::filesystem::current_path(error);
  return error ? std::string() : directory.string();
}

std::optional<std::string> ComputerName() {
  long longest = sysconf(_SC_HOST_NAME_MAX);
  std::string name(static_cast<std::size_t>(longest > 0 ? longest : 255) + 1, '\0');
  if (gethostname(name.data(), name.size()) != 0) return std::nullopt;
  name.resize(name.find('\0') == std::string::npos ? name.size() : name.find('\0'));
  if (name.empty()) return std::nullopt;
  return name;
}

std::optional<std::vector<std::uint8_t>> ReadMachineRegistryValue(const std::string& key,
                                                                  const std::string& name) {
  const DriverModule* module = LoadedDriverModule();
  if (module == nullptr || module->registry == nullptr) return std::nullopt;
  std::uint32_t bytes = 0;
  if (module->registry(key.c_str(), name.c_str(), nullptr, &bytes) != 1) return std::nullopt;
  std::vector<std::uint8_t> data(bytes);
  if (module->registry(key.c_str(), name.c_str(), data.data(), &bytes) != 1) return std::nullopt;
  data.resize(std::min<std::size_t>(bytes, data.size()));
  return data;
}

MessageBoxAnswer ShowMessageBox(const std::string& text, const std::string& caption,
                                MessageBoxButtons buttons) {
  // One write, so that lines of several threads do not interleave.
  const std::string line = caption + ": " + text + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
  return buttons == MessageBoxButtons::kYesNo ? MessageBoxAnswer::kNo : MessageBoxAnswer::kOk;
}

std::uint32_t RegisterWindowMessage(const std::string& name) {
  // Never destroyed, like the rest of the process-wide tables.
  static auto* const lock = new std::mutex;
  static auto* const registered = new std::map<std::string, std::uint32_t>;  // under lock
  if (name.empty()) return 0;
  const std::string key = Lowered(name);
  std::lock_guard guard(*lock);
  if (auto found = registered->find(key); found != registered->end()) return found->second;
  const std::uint32_t message =
      kFirstRegisteredMessage + static_cast<std::uint32_t>(registered->size());
  if (message > kLastRegisteredMessage) return 0;
  registered->emplace(key, message);
  return message;
}

bool PostWindowMessage(void*, std::uint32_t, std::uintptr_t, std::intptr_t) { return false; }

void SetCurrentThreadTimeCritical() {}

bool ProcessIsEnding() { return false; }

bool HasPresentDeviceWithDescription(const std::string&) { return false; }

}  // namespace tarvo::platform
