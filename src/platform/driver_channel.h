// The channel to the PCI card's kernel driver: a device opened by name and its
// device control calls.
//
// On Windows this is CreateFile and DeviceIoControl on the driver's device. On
// POSIX systems the channel loads a user-space driver module, "libqeltr.so",
// found as other run-time libraries are (DynamicLibrary), which serves the same
// device names and control codes; see driver_module.h for its entry points.
//
// The driver's blocks carry memory addresses and event handles as 32-bit words.
// DriverAddress and Event::DriverWord make those words: the value itself in the
// 32-bit Windows library, a token that the stand-in driver resolves on POSIX.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace tarvo::platform {

class Event;

enum class DriverOpen {
  kOverlapped,               // Windows NT device: read/write, no sharing, existing, overlapped I/O
  kOverlappedDeleteOnClose,  // Windows 9x virtual device: the same, and delete on close
};

enum class DriverError { kNone, kInvalidFunction, kOther };

class DriverChannel {
 public:
  // Opens the driver device `name` (as "\\\\.\\QELTR1"). Answers nullptr when it
  // does not exist or cannot be opened.
  static std::unique_ptr<DriverChannel> Open(const std::string& name, DriverOpen mode);
  virtual ~DriverChannel() = default;

  // One device control call. `overlapped` selects the channel's overlapped record
  // (with its event, see SetOverlappedEvent) rather than a plain call; both
  // complete before they return, so `in` and `out` need only live for the call.
  // Answers false when the call failed; `returned` (may be null) gets the number
  // of bytes written to `out`.
  //
  // Calls may come from several threads. Overlapped calls share the channel's
  // event, so make at most one of them at a time; plain calls have an event of
  // their own each. On Windows the overlapped event is reset when the call
  // starts and set when it completes; the POSIX stand-in does the same.
  virtual bool Control(std::uint32_t code, const void* in, std::uint32_t inBytes, void* out,
                       std::uint32_t outBytes, std::uint32_t* returned, bool overlapped) = 0;

  // The event of the overlapped record; nullptr clears it. Not owned: it must
  // outlive the overlapped calls that use it.
  virtual void SetOverlappedEvent(Event* event) = 0;

  // Why the calling thread's last Control failed (kNone when it succeeded);
  // calls made on other threads do not change it.
  virtual DriverError LastError() const = 0;
};

// A memory block made known to the driver for as long as this object lives.
// On POSIX systems its word is a token that the stand-in driver resolves only
// while the object lives and only for at most `bytes` bytes; on Windows it is
// the address itself, which the 64-bit build cannot hand over whole.
class DriverAddress {
 public:
  DriverAddress(void* block, std::size_t bytes);
  ~DriverAddress();
  DriverAddress(const DriverAddress&) = delete;
  DriverAddress& operator=(const DriverAddress&) = delete;
  std::uint32_t Word() const { return word_; }

 private:
  std::uint32_t word_;
};

}  // namespace tarvo::platform
