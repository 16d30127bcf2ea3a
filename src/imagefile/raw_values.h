// The values of a raw data file, turned into the floats of a data set.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "imagefile/spool_handler.h"

namespace tarvo {

bool IsRawFormat(std::int32_t code);

// Bytes per value: 2 for the 16-bit formats, else 4.
std::size_t RawValueSize(RawFormat format);

// Decodes `values.size()` values from `bytes`. With `nativeOrder` the values
// are in this machine's byte order; without it each value's bytes are reversed
// first. Integers become the floats nearest their values.
void DecodeRawValues(std::span<const unsigned char> bytes, RawFormat format, bool nativeOrder,
                     std::span<float> values);

}  // namespace tarvo
