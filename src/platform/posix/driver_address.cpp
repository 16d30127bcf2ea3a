#include <cstddef>

#include "platform/driver_channel.h"
#include "platform/posix/driver_host.h"
#include "platform/posix/token_table.h"

namespace tarvo::platform {
namespace {

struct Block {
  void* memory;
  std::size_t bytes;
};

// Never destroyed: buffers may still be released by objects destroyed at exit.
TokenTable<Block>& AddressTokens() {
  static auto* const tokens = new TokenTable<Block>(0x2000'0001u);
  return *tokens;
}

}  // namespace

DriverAddress::DriverAddress(void* block, std::size_t bytes)
    : word_(AddressTokens().Add(Block{block, bytes})) {}

DriverAddress::~DriverAddress() { AddressTokens().Remove(word_); }

void* ResolveAddressFromDriver(std::uint32_t addressWord, std::uint32_t bytes) {
  void* resolved = nullptr;
  AddressTokens().With(addressWord, [&](const Block& block) {
    if (bytes <= block.bytes) resolved = block.memory;
  });
  return resolved;
}

}  // namespace tarvo::platform
