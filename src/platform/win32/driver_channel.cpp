// The kernel driver's channel: the driver's device and its control calls.
#include "platform/driver_channel.h"

#include <atomic>

#include "platform/event.h"
#include "platform/win32/windows_api.h"

namespace tarvo::platform {
namespace {

// The driver completes its calls at once; a call still pending after this long
// is cancelled rather than waited for without end.
constexpr DWORD kPendingLimitMs = 5000;

thread_local DriverError lastError = DriverError::kNone;

DriverError ErrorOf(DWORD systemError) {
  return systemError == ERROR_INVALID_FUNCTION ? DriverError::kInvalidFunction
                                               : DriverError::kOther;
}

DWORD OpenFlags(DriverOpen mode) {
  switch (mode) {
    case DriverOpen::kOverlapped:
      return FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED;
    case DriverOpen::kOverlappedDeleteOnClose:
      return FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OVERLAPPED;
  }
  return FILE_FLAG_OVERLAPPED;
}

class DeviceChannel final : public DriverChannel {
 public:
  explicit DeviceChannel(UniqueHandle device) : device_(std::move(device)) {}

  bool Control(std::uint32_t code, const void* in, std::uint32_t inBytes, void* out,
               std::uint32_t outBytes, std::uint32_t* returned, bool overlapped) override {
    // The device is open for overlapped I/O, so every call needs an overlapped
    // record; a plain call gets one with an event of its own.
    UniqueHandle ownEvent;
    OVERLAPPED record{};
    if (overlapped) {
      Event* event = overlappedEvent_.load();
      record.hEvent = event != nullptr ? static_cast<HANDLE>(event->NativeHandle()) : nullptr;
    } else {
      ownEvent = UniqueHandle(CreateEventA(nullptr, TRUE, FALSE, nullptr));
      if (!ownEvent) return Failed(GetLastError(), returned);
      record.hEvent = ownEvent.Get();
    }

    DWORD written = 0;
    if (!DeviceIoControl(device_.Get(), code, const_cast<void*>(in), inBytes, out, outBytes,
                         &written, &record)) {
      DWORD error = GetLastError();
      if (error != ERROR_IO_PENDING) return Failed(error, returned);
      if (!FinishPending(record, written)) return Failed(GetLastError(), returned);
    }
    if (returned != nullptr) *returned = written;
    lastError = DriverError::kNone;
    return true;
  }

  void SetOverlappedEvent(Event* event) override { overlappedEvent_ = event; }

  DriverError LastError() const override { return lastError; }

 private:
  // Waits for a pending call to complete. The buffers and the record belong to
  // the caller's frame, so the call must be over, cancelled if need be, before
  // this returns.
  bool FinishPending(OVERLAPPED& record, DWORD& written) {
    HANDLE signal = record.hEvent != nullptr ? record.hEvent : device_.Get();
    if (WaitForSingleObject(signal, kPendingLimitMs) != WAIT_OBJECT_0 &&
        !HasOverlappedIoCompleted(&record)) {
      CancelIo(device_.Get());
    }
    return GetOverlappedResult(device_.Get(), &record, &written, TRUE) != FALSE;
  }

  static bool Failed(DWORD error, std::uint32_t* returned) {
    if (returned != nullptr) *returned = 0;
    lastError = ErrorOf(error);
    return false;
  }

  UniqueHandle device_;
  std::atomic<Event*> overlappedEvent_{nullptr};
};

}  // namespace

std::unique_ptr<DriverChannel> DriverChannel::Open(const std::string& name, DriverOpen mode) {
  UniqueHandle device(CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  OPEN_EXISTING, OpenFlags(mode), nullptr));
  if (!device) return nullptr;
  return std::make_unique<DeviceChannel>(std::move(device));
}

}  // namespace tarvo::platform
