// The GPIB bus on which an external delay generator listens.
//
// GpibBus is the four calls of the bus library that the library uses, each
// answered with the library's status words as they stood right after the call.
// GetGpibBus gives the process-wide binding of the bus library ("GPIB-32.DLL";
// on POSIX systems the platform layer maps the name to "libGPIB-32.so"). The
// library is loaded, and its entries resolved by name, on first use; a library
// that is missing or lacks an entry is not used, and then GetGpibBus answers
// null.
//
// Threads: any. The library keeps its status words process-wide, so each call
// and the reading of its status words are one step under the binding's lock.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace tarvo {

namespace gpib {
inline constexpr char kLibraryName[] = "GPIB-32.DLL";
inline constexpr std::int32_t kErrorBit = 0x8000;    // in the status word
inline constexpr std::uint16_t kNoAddress = 0xFFFF;  // ends an address list
inline constexpr std::int32_t kEndWithNewline = 1;   // Send: a newline with END
inline constexpr std::int32_t kStopAtEnd = 0x100;    // Receive: stop at END
}  // namespace gpib

// The library's status word, error word and count after one call.
struct GpibResult {
  std::int32_t status = 0;
  std::int32_t error = 0;
  std::int32_t count = 0;
  bool Failed() const { return (status & gpib::kErrorBit) != 0; }
};

class GpibBus {
 public:
  virtual ~GpibBus() = default;
  // Clears the interface of `board`.
  virtual GpibResult SendIFC(std::int32_t board) = 0;
  // Puts the listed instruments in remote mode; `addresses` ends with
  // gpib::kNoAddress.
  virtual GpibResult EnableRemote(std::int32_t board, std::span<const std::uint16_t> addresses) = 0;
  virtual GpibResult Send(std::int32_t board, std::uint16_t address, std::string_view text,
                          std::int32_t endMode) = 0;
  // Receives at most buffer.size() bytes; the count says how many came.
  virtual GpibResult Receive(std::int32_t board, std::uint16_t address,
                             std::span<std::uint8_t> buffer, std::int32_t termination) = 0;
};

// The process-wide bus library, loaded on first use; null when it is missing
// or incomplete (then every later call answers null too).
GpibBus* GetGpibBus();

}  // namespace tarvo
