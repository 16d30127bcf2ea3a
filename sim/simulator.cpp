#include "simulator.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <optional>
#include <string>

#include "control_calls.h"
#include "driver_codes.h"
#include "profile_list.h"
#include "profiles.h"
#include "usb_profiles.h"

namespace tarvo::sim {
namespace {

constexpr std::string_view kDevicePrefix = "\\\\.\\QELTR";
constexpr int kMaxCards = 8;
constexpr const char* kProfilesVariable = "TARVO_SIM_PROFILES";

// The driver's parameter keys on the systems it installs on, and its one value.
constexpr std::array<std::string_view, 3> kParameterKeys = {
    "SYSTEM\\CurrentControlSet\\Services\\Class\\TarvoTechnology",
    "SYSTEM\\CurrentControlSet\\Services\\TarvoWDM\\Parameters",
    "SYSTEM\\CurrentControlSet\\Services\\QELTR\\Parameters",
};
constexpr std::string_view kDmaSizeValue = "DMASizeBYTES";
constexpr std::uint32_t kDefaultDmaSize = 48 * 1024 * 1024;

// Device names and registry names are not case-sensitive.
bool SameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// "\\.\QELTR<n>" with n from 1 to 8 gives card n - 1.
std::optional<std::size_t> CardOfDeviceName(std::string_view name) {
  if (name.size() <= kDevicePrefix.size() ||
      !SameText(name.substr(0, kDevicePrefix.size()), kDevicePrefix)) {
    return std::nullopt;
  }
  std::string_view digits = name.substr(kDevicePrefix.size());
  int number = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (error != std::errc{} || end != digits.data() + digits.size() || digits[0] == '0' ||
      number < 1 || number > kMaxCards) {
    return std::nullopt;
  }
  return static_cast<std::size_t>(number - 1);
}

}  // namespace

Simulator& Simulator::Instance() {
  static Simulator simulator;
  return simulator;
}

void Simulator::ReadEnvironmentOnce() {
  if (environment_read_) return;
  environment_read_ = true;
  const char* profiles = std::getenv(kProfilesVariable);
  // The usb-* names are the USB library's cameras.
  std::string pci;
  for (std::string_view name : SplitProfileList(profiles == nullptr ? "" : profiles)) {
    if (!usb::IsUsbProfileName(name)) pci += std::string(name) + ",";
  }
  if (profiles != nullptr && !AttachLocked(pci)) {
    fmt::print(stderr, "libqeltr: {} names an unknown profile: {}\n", kProfilesVariable, profiles);
  }
}

bool Simulator::AttachLocked(std::string_view profiles) {
  std::vector<std::string_view> names = SplitProfileList(profiles);
  if (names.size() > kMaxCards) return false;
  std::vector<std::unique_ptr<Card>> cards;
  for (std::string_view name : names) {
    const Profile* profile = FindProfile(name);
    if (profile == nullptr) return false;
    cards.push_back(std::make_unique<Card>(std::string(profile->name), profile->card));
  }
  cards_ = std::move(cards);
  ++generation_;
  return true;
}

bool Simulator::Attach(std::string_view profiles) {
  std::lock_guard lock(mutex_);
  environment_read_ = true;
  return AttachLocked(profiles);
}

int Simulator::CardCount() {
  std::lock_guard lock(mutex_);
  ReadEnvironmentOnce();
  return static_cast<int>(cards_.size());
}

// The driver stays: open handles go on to the card that comes back.
void Simulator::Reset() {
  std::lock_guard lock(mutex_);
  ReadEnvironmentOnce();
  for (std::unique_ptr<Card>& card : cards_) {
    auto fresh = std::make_unique<Card>(card->profile(), FindProfile(card->profile())->card);
    fresh->SetOpen(card->open());
    card = std::move(fresh);
  }
}

Card* Simulator::CardOf(const Handle& handle) {
  if (handle.generation != generation_ || handle.card >= cards_.size()) return nullptr;
  return cards_[handle.card].get();
}

// The device opens without sharing: a second open of an open device fails.
int Simulator::Open(std::string_view device_name, const TarvoDriverHost* host) {
  std::lock_guard lock(mutex_);
  ReadEnvironmentOnce();
  std::optional<std::size_t> card = CardOfDeviceName(device_name);
  if (!card || *card >= cards_.size() || cards_[*card]->open() || host == nullptr) return -1;
  cards_[*card]->SetOpen(true);
  int handle = next_handle_++;
  handles_[handle] = Handle{*card, generation_, host};
  return handle;
}

int Simulator::Control(int handle, std::uint32_t code, const void* in, std::uint32_t in_bytes,
                       void* out, std::uint32_t out_bytes, std::uint32_t* returned) {
  std::lock_guard lock(mutex_);
  auto entry = handles_.find(handle);
  if (entry == handles_.end()) return kControlFailed;
  Card* card = CardOf(entry->second);
  if (card == nullptr || (in_bytes != 0 && in == nullptr) || (out_bytes != 0 && out == nullptr)) {
    return kControlFailed;
  }
  if (!card->CountControlCall(code)) return kControlFailed;
  ControlCall call{code,
                   {static_cast<const std::uint8_t*>(in), in == nullptr ? 0 : in_bytes},
                   {static_cast<std::uint8_t*>(out), out == nullptr ? 0 : out_bytes},
                   returned};
  return ServeControl(*card, static_cast<int>(entry->second.card), call, *entry->second.host);
}

void Simulator::Close(int handle) {
  std::lock_guard lock(mutex_);
  auto entry = handles_.find(handle);
  if (entry == handles_.end()) return;
  if (Card* card = CardOf(entry->second)) card->Close();
  handles_.erase(entry);
}

// The value is the first card's DMA memory, a little-endian 32-bit number.
int Simulator::Registry(std::string_view key, std::string_view value, void* data,
                        std::uint32_t* bytes) {
  std::lock_guard lock(mutex_);
  ReadEnvironmentOnce();
  bool known_key = std::any_of(kParameterKeys.begin(), kParameterKeys.end(),
                               [&](std::string_view k) { return SameText(k, key); });
  if (!known_key || !SameText(value, kDmaSizeValue) || bytes == nullptr) return 0;
  std::uint32_t size = cards_.empty() ? kDefaultDmaSize : cards_.front()->options().dma_size_bytes;
  std::uint32_t capacity = *bytes;
  *bytes = 4;
  if (data == nullptr) return 1;
  if (capacity < 4) return 0;
  auto* target = static_cast<std::uint8_t*>(data);
  for (int i = 0; i < 4; ++i) target[i] = static_cast<std::uint8_t>(size >> (8 * i));
  return 1;
}

}  // namespace tarvo::sim
