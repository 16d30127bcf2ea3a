// The head's register tables per horizontal speed, as the settings keep them.
//
// AcqData::SpeedRegisterTables holds entry o N + t for output o and table t,
// N = NumberHSSpeeds; SpeedRegisterNames holds their names. The head record
// moves these tables between the head, its INI form and the settings. Every
// index is checked against the tables before use: a head with more speeds
// than the tables hold simply has no table for the rest.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace tarvo {

struct AcqData;

// The outputs with tables: 2 when the settings give the head two outputs, else 1.
std::size_t SpeedTableOutputs(const AcqData& settings);

// NumberHSSpeeds, or 0 when it is negative.
std::size_t SpeedCount(const AcqData& settings);

// The entry of table `table` of output `output`, or nothing when the settings'
// tables have no such entry.
std::optional<std::size_t> SpeedTableEntry(const AcqData& settings, std::size_t output,
                                           std::size_t table);

// "%s%g" of the A/D type of the channel that owns horizontal speed `speed` and
// that speed in MHz ("2A10"); the name of speed records and INI sections.
std::string SpeedName(const AcqData& settings, std::size_t speed);

}  // namespace tarvo
