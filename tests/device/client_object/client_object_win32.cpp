// A client's Windows event: the system's event object of a platform Event,
// whose handle the client passes on as it would one from CreateEvent.
#include <cstdint>
#include <memory>

#include "device/client_object/client_object.h"
#include "platform/event.h"

namespace tarvo::test {
namespace {

class WindowsEvent final : public ClientObject {
 public:
  void* Handle() const override { return event_.NativeHandle(); }
  bool TakeSignal(std::uint32_t ms) override {
    const bool set = event_.Wait(ms);
    event_.Reset();
    return set;
  }

 private:
  platform::Event event_{platform::Event::Reset::kManual};
};

}  // namespace

std::unique_ptr<ClientObject> ClientObject::Make() { return std::make_unique<WindowsEvent>(); }

void* ClientObject::NamesNothing() { return reinterpret_cast<void*>(std::uintptr_t{0x7FFF0}); }

}  // namespace tarvo::test
