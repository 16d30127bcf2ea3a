// The rest of the operating system that the library uses: its version, its
// own module, the registry, message boxes, window messages and threads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarvo::platform {

struct SystemVersion {
  enum class Platform { kWindows9x, kWindowsNT, kOther } platform;
  std::uint32_t major;
  std::uint32_t minor;
};
// On POSIX systems the stand-in reports Windows NT 6.1.
SystemVersion GetSystemVersion();

// Full path of the file of this library's own module (the DLL, the shared
// object, or the program it is linked into).
std::string OwnModulePath();

// The process's current directory.
std::string CurrentDirectory();

// The computer's name, or nothing.
std::optional<std::string> ComputerName();

// The bytes of value `name` of key `key` under HKEY_LOCAL_MACHINE, read only;
// nothing when the key or value is missing. On POSIX systems the stand-in
// driver module serves these values.
std::optional<std::vector<std::uint8_t>> ReadMachineRegistryValue(const std::string& key,
                                                                  const std::string& name);

enum class MessageBoxButtons { kOk, kYesNo };
enum class MessageBoxAnswer { kOk, kYes, kNo };
// A message box without owner window. On POSIX systems it is a line on stderr
// answered "No" (or "OK" for an OK box).
MessageBoxAnswer ShowMessageBox(const std::string& text, const std::string& caption,
                                MessageBoxButtons buttons);

// The identifier of a registered window message (one per name per session;
// names compare without regard to case), 0xC000 or above; 0 when it cannot be
// registered.
std::uint32_t RegisterWindowMessage(const std::string& name);

// Posts `message` with its two values to the queue of a client window (the
// system's window handle) and returns at once; false when it was not posted.
// The POSIX stand-in has no windows and posts nothing.
bool PostWindowMessage(void* window, std::uint32_t message, std::uintptr_t wParam,
                       std::intptr_t lParam);

// Raises the calling thread to the time-critical priority where the system
// allows. The POSIX stand-in leaves the priority as it is: a real-time thread
// that polls a simulated camera would only starve the rest of the machine.
void SetCurrentThreadTimeCritical();

// True once the process has begun to end: on Windows, from the moment its last
// thread called for the end, by which time the system has ended every other
// thread wherever it stood (inside a lock, a wait or another library), to the
// detach notices of its modules. Then no lock that another thread may have
// held can be waited for and no thread can be joined. False while a module is
// merely unloaded, and always on POSIX systems, where the other threads still
// run while the process's static objects are destroyed.
bool ProcessIsEnding();

// True when a device present in the system has exactly this description (the
// Windows device manager's "device description"). The POSIX stand-in has no
// such devices.
bool HasPresentDeviceWithDescription(const std::string& description);

}  // namespace tarvo::platform
