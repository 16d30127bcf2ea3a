#include "platform/dynamic_library.h"

#include "platform/path.h"
#include "platform/system.h"
#include "platform/win32/windows_api.h"

namespace tarvo::platform {
namespace {

// A library loaded by its full path finds its own dependencies beside it.
HMODULE LoadFrom(const std::string& path) {
  return LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

}  // namespace

std::unique_ptr<DynamicLibrary> DynamicLibrary::Load(const std::string& fileName) {
  HMODULE module = nullptr;
  if (!DriveAndDirectory(fileName).empty()) {
    module = LoadFrom(fileName);
  } else {
    const std::string ownDirectory = DriveAndDirectory(OwnModulePath());
    if (!ownDirectory.empty()) module = LoadFrom(ownDirectory + fileName);
    if (module == nullptr) module = LoadLibraryA(fileName.c_str());
  }
  if (module == nullptr) return nullptr;
  return std::unique_ptr<DynamicLibrary>(new DynamicLibrary(module));
}

void DynamicLibrary::KeepOwnModuleLoaded() {
  // Any address inside this module names it; pinning is idempotent.
  static const char inThisModule = 0;
  HMODULE self = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                     reinterpret_cast<LPCWSTR>(&inThisModule), &self);
}

DynamicLibrary::~DynamicLibrary() { FreeLibrary(static_cast<HMODULE>(handle_)); }

void* DynamicLibrary::Symbol(const char* name) const {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

}  // namespace tarvo::platform
