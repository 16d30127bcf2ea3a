// A client that leaves without ShutDown, on Windows: it frees tarvo.dll, or its
// process exits with the DLL loaded, after it asked the library for cameras and
// tried to start one. Neither may crash or hang. The DLL is loaded as a client
// loads it, by LoadLibrary beside the test program; the exit runs in a child
// process (this program again, with TARVO_UNLOAD_CHILD set).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "tarvo.h"

namespace tarvo::test {
namespace {

constexpr DWORD kPatienceMs = 60000;
constexpr const char* kChildVariable = "TARVO_UNLOAD_CHILD";

// Loads the DLL, asks for the cameras and tries to start camera 0 (there is no
// hardware: Initialize fails, but the library has counted and opened what it
// could). Answers the module.
HMODULE LoadAndUse() {
  HMODULE module = LoadLibraryA("tarvo.dll");
  EXPECT_NE(module, nullptr);
  if (module == nullptr) return nullptr;
  // Through the generic function type, as GetProcAddress's answer must go.
  auto get = [&](const char* name) {
    return reinterpret_cast<void (*)()>(GetProcAddress(module, name));
  };
  auto available = reinterpret_cast<decltype(&GetAvailableCameras)>(get("GetAvailableCameras"));
  auto initialize = reinterpret_cast<decltype(&Initialize)>(get("Initialize"));
  EXPECT_NE(available, nullptr);
  EXPECT_NE(initialize, nullptr);
  if (available == nullptr || initialize == nullptr) return module;
  int32_t count = -1;
  EXPECT_EQ(available(&count), ST_SUCCESS);
  EXPECT_GE(count, 0);
  EXPECT_NE(initialize("."), ST_SUCCESS);  // nothing to open here
  return module;
}

TEST(ClientLeavesWithoutShutDown, FreeingTheDllReturnsAndItLoadsAgain) {
  if (std::getenv(kChildVariable) != nullptr) GTEST_SKIP() << "the child's own case runs";
  for (int round = 0; round < 2; ++round) {
    HMODULE module = LoadAndUse();
    ASSERT_NE(module, nullptr);
    EXPECT_NE(FreeLibrary(module), 0);
  }
}

// In the child: exits with the DLL loaded; the library's exit work runs.
TEST(ClientLeavesWithoutShutDown, ChildExitsWithTheDllLoaded) {
  if (std::getenv(kChildVariable) == nullptr) GTEST_SKIP() << "runs in the child only";
  if (LoadAndUse() == nullptr) std::exit(2);
  std::exit(0);
}

TEST(ClientLeavesWithoutShutDown, AProcessThatExitsWithTheDllLoadedEndsOnItsOwn) {
  if (std::getenv(kChildVariable) != nullptr) GTEST_SKIP() << "the child's own case runs";
  char self[MAX_PATH] = {};
  ASSERT_NE(GetModuleFileNameA(nullptr, self, MAX_PATH), 0u);
  std::string command = std::string("\"") + self +
                        "\" --gtest_filter=ClientLeavesWithoutShutDown.ChildExitsWithTheDllLoaded";
  ASSERT_NE(SetEnvironmentVariableA(kChildVariable, "1"), 0);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child{};
  const BOOL started = CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                      nullptr, &startup, &child);
  SetEnvironmentVariableA(kChildVariable, nullptr);
  ASSERT_NE(started, 0);
  const DWORD waited = WaitForSingleObject(child.hProcess, kPatienceMs);
  if (waited != WAIT_OBJECT_0) TerminateProcess(child.hProcess, 1);
  EXPECT_EQ(waited, WAIT_OBJECT_0) << "the child hung on its way out";
  DWORD code = 1;
  GetExitCodeProcess(child.hProcess, &code);
  EXPECT_EQ(code, 0u);
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
}

}  // namespace
}  // namespace tarvo::test
