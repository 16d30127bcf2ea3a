// The command texts of the external delay generators, in one place.
//
// Three models listen on the GPIB bus: kDG535 takes delays in seconds written
// as a count of ns or ps ("dt" commands), k9650A the gate start and end in
// whole ns ("C" and "D"), and any other generator SCPI-style texts in seconds.
// kHeadGenerator is the head's own generator, which has no texts. Each text is
// sent with the end mode gpib::kEndWithNewline.
#pragma once

#include <cstdint>
#include <string>

namespace tarvo {

enum DelayGeneratorType : std::int32_t {
  kDG535 = 0,
  k9650A = 1,
  kScpiGenerator = 2,
  kHeadGenerator = 3,
};

namespace ddg_command {

// The error status query of types 0 and 1; its answer is read into a buffer of
// kErrorStatusBytes.
inline constexpr char kErrorStatusQuery[] = "ES";
inline constexpr std::size_t kErrorStatusBytes = 10;

// Type 0, whole nanoseconds and whole picoseconds.
std::string DelayNs(std::int64_t ns);
std::string WidthNs(std::int64_t ns);
std::string DelayPs(std::int64_t ps);
std::string WidthPs(std::int64_t ps);
// Type 1: the gate start and end in whole ns, at least 10 digits.
std::string GateStartNs(std::int64_t ns);
std::string GateEndNs(std::int64_t ns);
// Type 2: seconds with 10 significant digits.
std::string ScpiDelay(double seconds);
std::string ScpiWidth(double seconds);

}  // namespace ddg_command
}  // namespace tarvo
