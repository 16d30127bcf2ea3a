#include "platform/system_clock.h"
#include "platform/win32/windows_api.h"

namespace tarvo::platform {
namespace {

class WindowsClock final : public Clock {
 public:
  std::uint32_t TickCountMs() override { return GetTickCount(); }

  std::uint64_t PerformanceCounter() override {
    LARGE_INTEGER count;
    QueryPerformanceCounter(&count);
    return static_cast<std::uint64_t>(count.QuadPart);
  }

  std::uint64_t PerformanceFrequency() override {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<std::uint64_t>(frequency.QuadPart);
  }

  void SleepMs(std::uint32_t ms) override { Sleep(ms); }

  void PollPause() override { SwitchToThread(); }
};

}  // namespace

// Never destroyed: threads that end at exit may still sleep on it.
Clock& SystemClock() {
  static auto* const clock = new WindowsClock;
  return *clock;
}

}  // namespace tarvo::platform
