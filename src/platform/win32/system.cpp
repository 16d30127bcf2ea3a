// The rest of the system on Windows: version, module, registry, message box,
// window messages, thread priority and the device list.
#include "platform/system.h"

#include "platform/win32/windows_api.h"
// After windows_api.h: it needs the types of <windows.h>.
#include <setupapi.h>

namespace tarvo::platform {
namespace {

// An object of this module, for asking which module holds it.
const char moduleAnchor = 0;

class RegistryKey {
 public:
  explicit RegistryKey(HKEY key) : key_(key) {}
  ~RegistryKey() { RegCloseKey(key_); }
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;
  HKEY Get() const { return key_; }

 private:
  HKEY key_;
};

class DeviceInfoSet {
 public:
  explicit DeviceInfoSet(HDEVINFO set) : set_(set) {}
  ~DeviceInfoSet() {
    if (set_ != INVALID_HANDLE_VALUE) SetupDiDestroyDeviceInfoList(set_);
  }
  DeviceInfoSet(const DeviceInfoSet&) = delete;
  DeviceInfoSet& operator=(const DeviceInfoSet&) = delete;
  HDEVINFO Get() const { return set_; }

 private:
  HDEVINFO set_;
};

// The device-description property of one device, or "" when it has none.
std::string DeviceDescription(HDEVINFO set, SP_DEVINFO_DATA& device) {
  std::string description(256, '\0');
  DWORD needed = 0;
  while (!SetupDiGetDeviceRegistryPropertyA(set, &device, SPDRP_DEVICEDESC, nullptr,
                                            reinterpret_cast<PBYTE>(description.data()),
                                            static_cast<DWORD>(description.size()), &needed)) {
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed <= description.size()) return {};
    description.resize(needed * 2);
  }
  description.resize(description.find('\0') == std::string::npos ? description.size()
                                                                 : description.find('\0'));
  return description;
}

}  // namespace

SystemVersion GetSystemVersion() {
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof info;
  if (!GetVersionExA(&info)) return {SystemVersion::Platform::kOther, 0, 0};
  SystemVersion::Platform platform = SystemVersion::Platform::kOther;
  if (info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS)
    platform = SystemVersion::Platform::kWindows9x;
  if (info.dwPlatformId == VER_PLATFORM_WIN32_NT) platform = SystemVersion::Platform::kWindowsNT;
  return {platform, info.dwMajorVersion, info.dwMinorVersion};
}

std::string OwnModulePath() {
  HMODULE module = nullptr;
  if (!GetModuleHandleExA(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          &moduleAnchor, &module)) {
    return {};
  }
  std::string path(MAX_PATH, '\0');
  for (;;) {
    DWORD length = GetModuleFileNameA(module, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);  // cut short: try a larger buffer
  }
}

std::string CurrentDirectory() {
  DWORD needed = GetCurrentDirectoryA(0, nullptr);
  if (needed == 0) return {};
  std::string directory(needed, '\0');
  DWORD length = GetCurrentDirectoryA(needed, directory.data());
  if (length == 0 || length >= needed) return {};
  directory.resize(length);
  return directory;
}

std::optional<std::string> ComputerName() {
  std::string name(MAX_COMPUTERNAME_LENGTH + 1, '\0');
  DWORD length = static_cast<DWORD>(name.size());
  if (!GetComputerNameA(name.data(), &length)) {
    if (GetLastError() != ERROR_BUFFER_OVERFLOW) return std::nullopt;
    name.resize(length);
    if (!GetComputerNameA(name.data(), &length)) return std::nullopt;
  }
  name.resize(length);
  if (name.empty()) return std::nullopt;
  return name;
}

std::optional<std::vector<std::uint8_t>> ReadMachineRegistryValue(const std::string& key,
                                                                  const std::string& name) {
  HKEY opened = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  RegistryKey owned(opened);
  DWORD bytes = 0;
  if (RegQueryValueExA(owned.Get(), name.c_str(), nullptr, nullptr, nullptr, &bytes) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  std::vector<std::uint8_t> data(bytes);
  LONG result = ERROR_MORE_DATA;
  while (result == ERROR_MORE_DATA) {
    bytes = static_cast<DWORD>(data.size());
    result = RegQueryValueExA(owned.Get(), name.c_str(), nullptr, nullptr, data.data(), &bytes);
    if (result == ERROR_MORE_DATA) data.resize(bytes);  // grew since it was measured
  }
  if (result != ERROR_SUCCESS) return std::nullopt;
  data.resize(bytes);
  return data;
}

MessageBoxAnswer ShowMessageBox(const std::string& text, const std::string& caption,
                                MessageBoxButtons buttons) {
  UINT style = buttons == MessageBoxButtons::kYesNo ? MB_YESNO : MB_OK;
  int answer = MessageBoxA(nullptr, text.c_str(), caption.c_str(), style);
  if (buttons == MessageBoxButtons::kOk) return MessageBoxAnswer::kOk;
  // A box that could not be shown answers No, the answer that changes nothing.
  return answer == IDYES ? MessageBoxAnswer::kYes : MessageBoxAnswer::kNo;
}

std::uint32_t RegisterWindowMessage(const std::string& name) {
  return RegisterWindowMessageA(name.c_str());
}

bool PostWindowMessage(void* window, std::uint32_t message, std::uintptr_t wParam,
                       std::intptr_t lParam) {
  return PostMessageA(static_cast<HWND>(window), message, static_cast<WPARAM>(wParam),
                      static_cast<LPARAM>(lParam)) != 0;
}

void SetCurrentThreadTimeCritical() {
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
}

bool ProcessIsEnding() {
  // The loader's own record of the process's end; the call takes no lock that
  // the exiting thread does not already hold.
  using ShutdownQuery = BOOLEAN(WINAPI*)();
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  if (ntdll == nullptr) return false;
  auto* query = reinterpret_cast<ShutdownQuery>(
      reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlDllShutdownInProgress")));
  return query != nullptr && query() != FALSE;
}

bool HasPresentDeviceWithDescription(const std::string& description) {
  DeviceInfoSet devices(
      SetupDiGetClassDevsA(nullptr, nullptr, nullptr, DIGCF_PRESENT | DIGCF_ALLCLASSES));
  if (devices.Get() == INVALID_HANDLE_VALUE) return false;
  SP_DEVINFO_DATA device{};
  device.cbSize = sizeof device;
  for (DWORD index = 0; SetupDiEnumDeviceInfo(devices.Get(), index, &device); ++index) {
    if (DeviceDescription(devices.Get(), device) == description) return true;
  }
  return false;
}

}  // namespace tarvo::platform
