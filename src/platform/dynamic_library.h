// Run-time libraries, loaded by name.
#pragma once

#include <memory>
#include <string>

namespace tarvo::platform {

class DynamicLibrary {
 public:
  // Loads `fileName` from the folder of this library's own file, else through the
  // system's search path. Answers nullptr when neither finds it. A name with a
  // directory part is loaded from there only.
  //
  // On POSIX systems the Windows names that the library asks for are mapped to
  // shared objects: a name ending in ".dll" (in any case) is looked for as
  // "lib" + stem + ".so", so "mobrig.dll" is "libmobrig.so" and "GPIB-32.DLL"
  // is "libGPIB-32.so". Other names are used as they stand.
  static std::unique_ptr<DynamicLibrary> Load(const std::string& fileName);

  // Keeps the module that holds this library's own code mapped until the process
  // ends, whatever its client unloads. On Windows the unload work would run in
  // the loader's detach notification, under the loader's lock, where no thread
  // of ours could end (a thread's exit takes that lock), so it could neither join
  // them nor leave them running on unmapped code; there the module stays until
  // the process ends (see ProcessIsEnding). On POSIX systems the unload
  // work runs on the closing thread and joins the threads, and the module may
  // then be unmapped: nothing is kept.
  static void KeepOwnModuleLoaded();
  ~DynamicLibrary();
  DynamicLibrary(const DynamicLibrary&) = delete;
  DynamicLibrary& operator=(const DynamicLibrary&) = delete;

  // The address of an exported symbol, or nullptr.
  void* Symbol(const char* name) const;

  template <class Function>
  Function* Find(const char* name) const {
    return reinterpret_cast<Function*>(Symbol(name));
  }

 private:
  explicit DynamicLibrary(void* handle) : handle_(handle) {}
  void* handle_;
};

}  // namespace tarvo::platform
