// A client's eventfd: the library adds 1 for each signal; reading takes the
// count.
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <stdexcept>

#include "device/client_object/client_object.h"

namespace tarvo::test {
namespace {

class EventDescriptor final : public ClientObject {
 public:
  EventDescriptor() : fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    if (fd_ < 0) throw std::runtime_error("eventfd failed");
  }
  ~EventDescriptor() override { close(fd_); }
  void* Handle() const override { return reinterpret_cast<void*>(std::intptr_t{fd_}); }
  bool TakeSignal(std::uint32_t ms) override {
    pollfd ready{fd_, POLLIN, 0};
    if (poll(&ready, 1, static_cast<int>(ms)) != 1) return false;
    std::uint64_t count = 0;
    return read(fd_, &count, sizeof count) == sizeof count && count > 0;
  }

 private:
  int fd_;
};

}  // namespace

std::unique_ptr<ClientObject> ClientObject::Make() { return std::make_unique<EventDescriptor>(); }

// A descriptor number far above any this process opens.
void* ClientObject::NamesNothing() { return reinterpret_cast<void*>(std::intptr_t{900000}); }

}  // namespace tarvo::test
