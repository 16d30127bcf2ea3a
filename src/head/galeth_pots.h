// The digital potentiometers of the Galeth head family: a table kept in an
// INI file with one section per board, each listing its pots.
//
// A section holds NoPots and, for pot p from 0, the keys Pot<p>_Name,
// Pot<p>_I2CAddress (hexadecimal), Pot<p>_I2CInternalAddress, Pot<p>_Max,
// Pot<p>_Min and Pot<p>_Default. The table holds at most kMaxSections
// sections of at most kMaxPots pots; what a file has beyond that is not read.
// Neither class is thread-safe; the camera's owner serialises their use.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tarvo {

class HeadBus;

struct GalethPot {
  std::string Name;  // at most kNameLength characters
  std::int32_t I2CAddress = 0;
  std::int32_t InternalAddress = 0;
  float Max = 0.0f;
  float Min = 0.0f;
  std::int32_t Default = 0;  // the value sent at load
};

struct GalethPotSection {
  std::string Name;  // at most kNameLength characters
  std::vector<GalethPot> Pots;
};

struct GalethPotInfo {
  static constexpr std::size_t kMaxSections = 18;
  static constexpr std::size_t kMaxPots = 24;
  static constexpr std::size_t kNameLength = 511;

  std::vector<GalethPotSection> Sections;
};

class TGalethPotsSetup {
 public:
  // Neither is owned; both must outlive the set-up.
  TGalethPotsSetup(GalethPotInfo& info, HeadBus& bus) : info_(info), bus_(bus) {}

  GalethPotInfo& GetInfo() { return info_; }

  // Replaces the table with the file's. With `sendDefaults`, also reads each
  // pot's default and sends it to the pot: {internal address, value}, then
  // {internal address - 0x70}, then {0x10}, then 50 ms. The pots' answers are
  // not looked at: a pot that misses its default keeps its last value.
  void Load(const std::string& path, bool sendDefaults);

  // Replaces the file with the table. Answers false when the file could not
  // be made or a key not written.
  bool Save(const std::string& path) const;

 private:
  void SendDefault(const GalethPot& pot);

  GalethPotInfo& info_;
  HeadBus& bus_;
};

}  // namespace tarvo
