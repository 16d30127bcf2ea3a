// The driver's entry points, as the library's POSIX platform layer calls them.
// Nothing thrown inside the simulator crosses into the library: a call that cannot
// be served fails as a driver call would.
#include "platform/driver_module.h"
#include "simulator.h"

namespace {

template <class Call>
int Guarded(int failure, Call&& call) {
  try {
    return call();
  } catch (...) {
    return failure;
  }
}

}  // namespace

extern "C" {

int tarvo_driver_open(const char* deviceName, const TarvoDriverHost* host) {
  if (deviceName == nullptr) return -1;
  return Guarded(-1, [&] { return tarvo::sim::Simulator::Instance().Open(deviceName, host); });
}

int tarvo_driver_control(int handle, uint32_t code, const void* in, uint32_t inBytes, void* out,
                         uint32_t outBytes, uint32_t* returned) {
  return Guarded(0, [&] {
    return tarvo::sim::Simulator::Instance().Control(handle, code, in, inBytes, out, outBytes,
                                                     returned);
  });
}

void tarvo_driver_close(int handle) {
  Guarded(0, [&] {
    tarvo::sim::Simulator::Instance().Close(handle);
    return 0;
  });
}

int tarvo_driver_registry(const char* key, const char* value, void* data, uint32_t* bytes) {
  if (key == nullptr || value == nullptr) return 0;
  return Guarded(
      0, [&] { return tarvo::sim::Simulator::Instance().Registry(key, value, data, bytes); });
}

}  // extern "C"
