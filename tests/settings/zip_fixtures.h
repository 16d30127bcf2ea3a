// Archives and raw deflate streams written by Python's zipfile and zlib at
// build time (make_zip_fixtures.py), for the archive reader's tests.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace tarvo::test {

// The bytes of fixture `name`; throws for an unknown name.
std::span<const std::uint8_t> ZipFixture(const std::string& name);

}  // namespace tarvo::test
