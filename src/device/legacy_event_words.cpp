#include "device/legacy_event_words.h"

#include <memory>

#include "platform/dynamic_library.h"
#include "platform/system.h"
#include "tarvo.h"

namespace tarvo {
namespace {

// The system's conversion takes an event handle and gives its ring-0 handle; it
// uses the system's standard calling convention.
using OpenVxDHandleFunction = std::uint32_t TARVO_CALL(void*);

std::vector<std::uint32_t> LegacyWords(std::span<platform::Event* const> events) {
  std::vector<std::uint32_t> words(events.size(), 0);
  const auto kernel = platform::DynamicLibrary::Load("Kernel32.dll");
  OpenVxDHandleFunction* convert =
      kernel ? kernel->Find<OpenVxDHandleFunction>("OpenVxDHandle") : nullptr;
  if (convert == nullptr) return words;
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (events[i] != nullptr) words[i] = convert(events[i]->NativeHandle());
  }
  return words;
}

}  // namespace

std::vector<std::uint32_t> DriverEventWords(std::span<platform::Event* const> events) {
  if (platform::GetSystemVersion().platform == platform::SystemVersion::Platform::kWindows9x) {
    return LegacyWords(events);
  }
  std::vector<std::uint32_t> words;
  words.reserve(events.size());
  for (platform::Event* event : events) words.push_back(event ? event->DriverWord() : 0);
  return words;
}

}  // namespace tarvo
