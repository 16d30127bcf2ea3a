// Events are the system's event objects.
#include "platform/event.h"

#include <array>
#include <mutex>
#include <stdexcept>

#include "platform/win32/windows_api.h"

namespace tarvo::platform {

// `enum` names the type: inside Event, plain Reset is the member function.
struct Event::State {
  UniqueHandle handle;
  enum Event::Reset reset = Event::Reset::kManual;
  std::mutex clientLock;
  UniqueHandle client;  // our copy of the client's event handle; under clientLock
};

Event::Event(enum Reset reset, bool initiallySet) : state_(std::make_unique<State>()) {
  state_->handle = UniqueHandle(CreateEventA(nullptr, reset == Reset::kManual ? TRUE : FALSE,
                                             initiallySet ? TRUE : FALSE, nullptr));
  state_->reset = reset;
  if (!state_->handle) throw std::runtime_error("CreateEvent failed");
}

Event::~Event() = default;

void Event::Set() {
  SetEvent(state_->handle.Get());
  std::lock_guard lock(state_->clientLock);
  if (state_->client) SetEvent(state_->client.Get());
}

void Event::Reset() { ResetEvent(state_->handle.Get()); }

bool Event::IsSet() const {
  bool set = WaitForSingleObject(state_->handle.Get(), 0) == WAIT_OBJECT_0;
  // The test consumed an auto-reset event; give it back.
  if (set && state_->reset == Reset::kAuto) SetEvent(state_->handle.Get());
  return set;
}

bool Event::Wait(std::uint32_t timeoutMs) {
  return WaitForSingleObject(state_->handle.Get(), timeoutMs) == WAIT_OBJECT_0;
}

std::uint32_t Event::DriverWord() const {
  std::lock_guard lock(state_->clientLock);
  HANDLE named = state_->client ? state_->client.Get() : state_->handle.Get();
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(named));
}

bool Event::SignalClient(void* handle) {
  UniqueHandle copy;
  if (handle != nullptr) {
    HANDLE duplicate = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &duplicate,
                         EVENT_MODIFY_STATE | SYNCHRONIZE, FALSE, 0)) {
      return false;
    }
    copy = UniqueHandle(duplicate);
  }
  std::lock_guard lock(state_->clientLock);
  state_->client = std::move(copy);
  return true;
}

void* Event::NativeHandle() const { return state_->handle.Get(); }

int WaitForAny(std::span<Event* const> events, std::uint32_t timeoutMs) {
  static_assert(kMaxWaitEvents == MAXIMUM_WAIT_OBJECTS);
  if (events.empty() || events.size() > kMaxWaitEvents) return -1;
  std::array<HANDLE, kMaxWaitEvents> handles{};
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (events[i] == nullptr) return -1;
    handles[i] = events[i]->NativeHandle();
  }
  // Of several signalled objects the system answers the lowest index.
  DWORD answer =
      WaitForMultipleObjects(static_cast<DWORD>(events.size()), handles.data(), FALSE, timeoutMs);
  if (answer >= WAIT_OBJECT_0 && answer < WAIT_OBJECT_0 + events.size()) {
    return static_cast<int>(answer - WAIT_OBJECT_0);
  }
  return -1;
}

}  // namespace tarvo::platform
