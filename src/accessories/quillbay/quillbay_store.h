// Where Quillbay keeps each current position and setting that it changes: a
// place in the spectrograph's EEPROM and a key of "spectrograph.ini". Which of
// the two is used follows where the configuration came from.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tarvo::accessories::quillbay {

struct StoreItem {
  enum class Kind { kByte, kInt32, kFloat };
  Kind kind;
  int bank;  // of the EEPROM
  std::uint8_t reg;
  std::string_view section;  // of the file
  std::string key;
};

namespace store {
StoreItem CurrentFilter();
StoreItem CurrentWavelength();  // normalised to a 1200 lines/mm grating
StoreItem WavelengthSteps();
StoreItem SlitWidth(int slit);  // slit 0 input, 1 output
StoreItem SlitSteps(int slit);
StoreItem Turret();
StoreItem DetectorOffset();
// Grating 1 to 3 of turret 1 to 3.
StoreItem GratingOffset(int turret, int grating);
}  // namespace store

}  // namespace tarvo::accessories::quillbay
