#include "platform/dynamic_library.h"

#include <dlfcn.h>

#include "platform/path.h"
#include "platform/system.h"

namespace tarvo::platform {
namespace {

bool EndsWithDll(std::string_view name) {
  if (name.size() < 4) return false;
  std::string_view suffix = name.substr(name.size() - 4);
  return suffix[0] == '.' && (suffix[1] == 'd' || suffix[1] == 'D') &&
         (suffix[2] == 'l' || suffix[2] == 'L') && (suffix[3] == 'l' || suffix[3] == 'L');
}

// "mobrig.dll" -> "libmobrig.so"; other names stay as they are.
std::string SharedObjectName(const std::string& fileName) {
  if (!EndsWithDll(fileName)) return fileName;
  return "lib" + fileName.substr(0, fileName.size() - 4) + ".so";
}

void* Open(const std::string& path) { return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL); }

}  // namespace

std::unique_ptr<DynamicLibrary> DynamicLibrary::Load(const std::string& fileName) {
  const std::string directory = DriveAndDirectory(fileName);
  const std::string name = SharedObjectName(FileNameOf(fileName));
  void* handle = nullptr;
  if (!directory.empty()) {
    handle = Open(NativePath(directory + name));
  } else {
    const std::string ownDirectory = DriveAndDirectory(OwnModulePath());
    if (!ownDirectory.empty()) handle = Open(NativePath(ownDirectory + name));
    if (handle == nullptr) handle = Open(name);
  }
  if (handle == nullptr) return nullptr;
  return std::unique_ptr<DynamicLibrary>(new DynamicLibrary(handle));
}

void DynamicLibrary::KeepOwnModuleLoaded() {}

DynamicLibrary::~DynamicLibrary() { dlclose(handle_); }

void* DynamicLibrary::Symbol(const char* name) const { return dlsym(handle_, name); }

}  // namespace tarvo::platform
