#include "head/galeth_pots.h"

#include <algorithm>
#include <charconv>
#include <fstream>

#include <fmt/printf.h>

#include "head/head_controller.h"
#include "head/number_lists.h"
#include "platform/clock.h"
#include "platform/ini_file.h"
#include "platform/path.h"
#include "platform/text.h"

namespace tarvo {
namespace {

constexpr std::size_t kValueCapacity = 255;
constexpr std::uint8_t kPotAddressBase = 0x70;
constexpr std::uint8_t kPotStore = 0x10;
constexpr std::uint32_t kPotSettleMs = 50;

std::string PotKey(std::size_t pot, const char* field) {
  return fmt::sprintf("Pot%d_%s", pot, field);
}

// A hexadecimal number after optional blanks and "0x"; 0 when there is none.
std::int32_t ParseHex(std::string_view text) {
  text = TrimLeadingBlanks(text);
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
    text.remove_prefix(2);
  std::uint32_t value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value, 16);
  return static_cast<std::int32_t>(value);
}

float LeadingReal(const std::string& text) {
  const std::vector<double> values = ReadRealList(text, 1);
  return values.empty() ? 0.0f : static_cast<float>(values.front());
}

GalethPot ReadPot(const std::string& path, const std::string& section, std::size_t p) {
  GalethPot pot;
  pot.Name = platform::ReadIniString(section, PotKey(p, "Name"), "0",
                                     GalethPotInfo::kNameLength + 1, path);
  pot.I2CAddress = ParseHex(
      platform::ReadIniString(section, PotKey(p, "I2CAddress"), "0", kValueCapacity, path));
  pot.InternalAddress = platform::ReadIniInt(section, PotKey(p, "I2CInternalAddress"), 0, path);
  pot.Max =
      LeadingReal(platform::ReadIniString(section, PotKey(p, "Max"), "0", kValueCapacity, path));
  pot.Min =
      LeadingReal(platform::ReadIniString(section, PotKey(p, "Min"), "0", kValueCapacity, path));
  return pot;
}

// The file with only its section headers; the keys are added after.
bool WriteSectionHeaders(const std::string& path, const std::vector<GalethPotSection>& sections) {
  std::ofstream file(platform::NativePath(path), std::ios::trunc);
  for (std::size_t s = 0; s < sections.size(); ++s) {
    file << fmt::sprintf("[%s]%s", sections[s].Name, s + 1 < sections.size() ? "\n\n\n" : "\n");
  }
  file.close();
  return static_cast<bool>(file);
}

}  // namespace

void TGalethPotsSetup::Load(const std::string& path, bool sendDefaults) {
  info_.Sections.clear();
  std::vector<std::string> names = platform::ReadIniSectionNames(path);
  names.resize(std::min(names.size(), GalethPotInfo::kMaxSections));
  for (const std::string& name : names) {
    GalethPotSection section;
    section.Name = name.substr(0, GalethPotInfo::kNameLength);
    const std::int32_t count = platform::ReadIniInt(name, "NoPots", 0, path);
    const auto pots =
        std::min(static_cast<std::size_t>(std::max(count, 0)), GalethPotInfo::kMaxPots);
    for (std::size_t p = 0; p < pots; ++p) {
      GalethPot pot = ReadPot(path, name, p);
      if (sendDefaults) {
        pot.Default = platform::ReadIniInt(name, PotKey(p, "Default"), 0, path);
        SendDefault(pot);
      }
      section.Pots.push_back(std::move(pot));
    }
    info_.Sections.push_back(std::move(section));
  }
}

void TGalethPotsSetup::SendDefault(const GalethPot& pot) {
  const auto internal = static_cast<std::uint8_t>(pot.InternalAddress);
  const std::uint8_t value[] = {internal, static_cast<std::uint8_t>(pot.Default)};
  const std::uint8_t select[] = {static_cast<std::uint8_t>(internal - kPotAddressBase)};
  const std::uint8_t store[] = {kPotStore};
  bus_.I2CBurstWrite(pot.I2CAddress, value);
  bus_.I2CBurstWrite(pot.I2CAddress, select);
  bus_.I2CBurstWrite(pot.I2CAddress, store);
  platform::SleepMs(kPotSettleMs);
}

bool TGalethPotsSetup::Save(const std::string& path) const {
  bool written = WriteSectionHeaders(path, info_.Sections);
  auto put = [&](const std::string& section, const std::string& key, const std::string& value) {
    written = platform::WriteIniString(section, key, value, path) && written;
  };
  for (const GalethPotSection& section : info_.Sections) {
    put(section.Name, "NoPots", fmt::sprintf("%d", section.Pots.size()));
    for (std::size_t p = 0; p < section.Pots.size(); ++p) {
      const GalethPot& pot = section.Pots[p];
      put(section.Name, PotKey(p, "Name"), pot.Name);
      put(section.Name, PotKey(p, "I2CAddress"), fmt::sprintf("%02X", pot.I2CAddress));
      put(section.Name, PotKey(p, "I2CInternalAddress"), fmt::sprintf("%02d", pot.InternalAddress));
      put(section.Name, PotKey(p, "Max"), fmt::sprintf("%0.4f", pot.Max));
      put(section.Name, PotKey(p, "Min"), fmt::sprintf("%0.4f", pot.Min));
      put(section.Name, PotKey(p, "Default"), fmt::sprintf("%03d", pot.Default));
    }
  }
  return written;
}

}  // namespace tarvo
