// An event object of a client program, made the way a client makes it: a
// Windows event on Windows, an eventfd on Linux. Handle() is what the client
// hands to the library.
#pragma once

#include <cstdint>
#include <memory>

namespace tarvo::test {

class ClientObject {
 public:
  static std::unique_ptr<ClientObject> Make();
  // A handle value that names no object the library could signal.
  static void* NamesNothing();

  virtual ~ClientObject() = default;
  virtual void* Handle() const = 0;
  // Waits up to `ms` for a signal and takes it; true when there was one.
  virtual bool TakeSignal(std::uint32_t ms) = 0;
};

}  // namespace tarvo::test
