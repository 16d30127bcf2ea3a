#include "device/delay_generator_commands.h"

#include <fmt/printf.h>

namespace tarvo::ddg_command {

// The texts keep the widths of the numbers the generators were first given:
// 32-bit ns counts and 64-bit ps counts, in the same decimal form.
std::string DelayNs(std::int64_t ns) { return fmt::sprintf("dt 5,1,%lde-9", ns); }
std::string WidthNs(std::int64_t ns) { return fmt::sprintf("dt 6,5,%lde-9", ns); }
std::string DelayPs(std::int64_t ps) { return fmt::sprintf("dt 5,1,%Lde-12", ps); }
std::string WidthPs(std::int64_t ps) { return fmt::sprintf("dt 6,5,%Lde-12", ps); }
std::string GateStartNs(std::int64_t ns) { return fmt::sprintf("C\nC%0.10Ld\n", ns); }
std::string GateEndNs(std::int64_t ns) { return fmt::sprintf("D\nD%0.10Ld\n", ns); }
std::string ScpiDelay(double seconds) { return fmt::sprintf(":pulse1:delay %.10g", seconds); }
std::string ScpiWidth(double seconds) { return fmt::sprintf(":pulse1:width %.10g", seconds); }

}  // namespace tarvo::ddg_command
