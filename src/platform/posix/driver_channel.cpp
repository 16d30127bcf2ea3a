// The driver's channel on POSIX systems: calls into the stand-in driver module.
#include "platform/driver_channel.h"

#include <atomic>

#include "platform/event.h"
#include "platform/posix/driver_host.h"
#include "platform/posix/driver_module_binding.h"

namespace tarvo::platform {
namespace {

// What the module's control entry answers.
constexpr int kControlSucceeded = 1;
constexpr int kControlInvalidFunction = -1;

thread_local DriverError lastError = DriverError::kNone;

class ModuleChannel final : public DriverChannel {
 public:
  ModuleChannel(const DriverModule& module, int handle) : module_(module), handle_(handle) {}
  ~ModuleChannel() override { module_.close(handle_); }
  ModuleChannel(const ModuleChannel&) = delete;
  ModuleChannel& operator=(const ModuleChannel&) = delete;

  bool Control(std::uint32_t code, const void* in, std::uint32_t inBytes, void* out,
               std::uint32_t outBytes, std::uint32_t* returned, bool overlapped) override {
    Event* completion = overlapped ? overlappedEvent_.load() : nullptr;
    if (completion != nullptr) completion->Reset();
    std::uint32_t written = 0;
    int answer = module_.control(handle_, code, in, inBytes, out, outBytes, &written);
    if (returned != nullptr) *returned = written;
    lastError = ErrorOf(answer);
    if (answer == kControlSucceeded && completion != nullptr) completion->Set();
    return answer == kControlSucceeded;
  }

  void SetOverlappedEvent(Event* event) override { overlappedEvent_ = event; }

  DriverError LastError() const override { return lastError; }

 private:
  static DriverError ErrorOf(int answer) {
    if (answer == kControlSucceeded) return DriverError::kNone;
    if (answer == kControlInvalidFunction) return DriverError::kInvalidFunction;
    return DriverError::kOther;
  }

  const DriverModule& module_;
  const int handle_;
  std::atomic<Event*> overlappedEvent_{nullptr};
};

}  // namespace

// The stand-in serves the Windows NT device names; the open mode of the
// Windows 9x device has nothing to select here.
std::unique_ptr<DriverChannel> DriverChannel::Open(const std::string& name, DriverOpen) {
  const DriverModule* module = LoadedDriverModule();
  if (module == nullptr) return nullptr;
  int handle = module->open(name.c_str(), &DriverHost());
  if (handle < 0) return nullptr;
  return std::make_unique<ModuleChannel>(*module, handle);
}

}  // namespace tarvo::platform
