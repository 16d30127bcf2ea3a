// The store of current positions: items, and how Quillbay reads and writes
// them. An EEPROM store lifts the write protection first and verifies what it
// wrote; a file store writes the key as text.
#include "accessories/quillbay/quillbay_store.h"

#include <fmt/format.h>

#include "accessories/quillbay/eequil_eeprom_map.h"
#include "accessories/quillbay/quillbay.h"
#include "accessories/spectrograph_ini.h"

namespace tarvo::accessories {

namespace {

using quillbay::StoreItem;
using Kind = StoreItem::Kind;

constexpr std::string_view kGeneral = "general";
constexpr std::string_view kWave = "wave";
// Numbers with a fraction are read back from the file as texts of this size.
constexpr std::size_t kFloatTextCapacity = 15;
constexpr const char* kFloatFormat = "%8g";

}  // namespace

namespace quillbay::store {

StoreItem CurrentFilter() {
  return {Kind::kInt32, eequil::kIdentityBank, eequil::kCurrentFilter, kGeneral, "CURRFILT"};
}
StoreItem CurrentWavelength() {
  return {Kind::kFloat, eequil::kIdentityBank, eequil::kCurrentWavelength, kGeneral, "CURRWAVE"};
}
StoreItem WavelengthSteps() {
  return {Kind::kInt32, eequil::kIdentityBank, eequil::kWavelengthSteps, kGeneral, "CURRWAVESTEPS"};
}
// Any number but 0 selects the output slit, here and in SlitSteps, so callers must reject bad slit
// numbers first.
StoreItem SlitWidth(int slit) {
  if (slit == 0) {
    return {Kind::kFloat, eequil::kIdentityBank, eequil::kCurrentSlit, kGeneral, "CURRSLIT"};
  }
  return {Kind::kFloat, eequil::kIdentityBank, eequil::kCurrentOutputSlit, kGeneral, "CURRSLIT2"};
}
StoreItem SlitSteps(int slit) {
  if (slit == 0) {
    return {Kind::kInt32, eequil::kIdentityBank, eequil::kInputSlitSteps, kGeneral,
            "CURRSLITSTEPS"};
  }
  return {Kind::kInt32, eequil::kIdentityBank, eequil::kOutputSlitSteps, kGeneral,
          "CURRSLITSTEPS2"};
}
StoreItem Turret() {
  return {Kind::kByte, eequil::kWavelengthBank, eequil::kTurret, kWave, "TURRET"};
}
StoreItem DetectorOffset() {
  return {Kind::kInt32, eequil::kWavelengthBank, eequil::kDetOffset, kWave, "DETOFFSET"};
}
// Both numbers count from 1 and are not checked here; turret 0 would index far outside
// kTurretBlocks. SetGratingOffset keeps to this by checking the grating and taking the turret from
// TurretIndex() + 1.
StoreItem GratingOffset(int turret, int grating) {
  const eequil::TurretBlockPlace block =
      eequil::kTurretBlocks[static_cast<std::size_t>(turret - 1)];
  const auto reg = eequil::OffsetRegister(
      static_cast<std::uint8_t>(block.first + eequil::kTurretGratOffset), grating - 1);
  // Turret 1 has no turret digit in its keys: grating 2 is GRATOFFSET2 on turret 1 and
  // GRATOFFSET32 on turret 3.
  const std::string key = turret == 1 ? fmt::format("GRATOFFSET{}", grating)
                                      : fmt::format("GRATOFFSET{}{}", turret, grating);
  return {Kind::kInt32, block.bank, reg, kWave, key};
}

}  // namespace quillbay::store

// Needs a Record, which is dereferenced at once. The EEPROM wins when both source flags are set. A
// kByte item takes one register and is widened; every other kind is read as four bytes.
bool Quillbay::LoadInteger(const StoreItem& item, std::int32_t& value) {
  EEQuilData& record = *Record;
  if (record.FromEEPROM != 0) {
    const std::uint8_t device = record.BankAddress(item.bank);
    if (item.kind == Kind::kByte) {
      std::uint8_t byte = 0;
      if (record.ReadByte(byte, device, item.reg) != quillbay::kDone) return false;
      value = byte;
      return true;
    }
    return record.ReadInt32(value, device, item.reg) == quillbay::kDone;
  }
  if (record.FromFile != 0) {
    // The file branch reports success whatever text was found, so a false result means a failed
    // EEPROM read or no store at all.
    value = ReadIniInteger(item.section, item.key, "0", record.IniPath);
    return true;
  }
  return false;
}

// Ignores item.kind, so pass only kFloat items; the four bytes of an integer item would be taken
// as the bits of a float.
bool Quillbay::LoadNumber(const StoreItem& item, float& value) {
  EEQuilData& record = *Record;
  if (record.FromEEPROM != 0) {
    return record.ReadFloat(value, record.BankAddress(item.bank), item.reg) == quillbay::kDone;
  }
  if (record.FromFile != 0) {
    value = static_cast<float>(
        ReadIniNumber(item.section, item.key, "0", record.IniPath, kFloatTextCapacity));
    return true;
  }
  return false;
}

// With no store there is nowhere to keep the value, which is no failure here;
// the position stores, which must read their value back, check for a store.
bool Quillbay::StoreInteger(const StoreItem& item, std::int32_t value) {
  EEQuilData& record = *Record;
  if (record.FromEEPROM != 0) {
    record.EnableWrite();
    const std::uint8_t device = record.BankAddress(item.bank);
    if (item.kind == Kind::kByte) {
      // Only the low eight bits are kept, so a kByte value must lie in 0 to 255; 256 would be
      // stored as 0.
      return record.WriteByteVerified(static_cast<std::uint8_t>(value), device, item.reg) ==
             quillbay::kDone;
    }
    return record.WriteInt32Verified(value, device, item.reg) == quillbay::kDone;
  }
  if (record.FromFile != 0) return WriteIniInteger(item.section, item.key, value, record.IniPath);
  return true;
}

bool Quillbay::StoreNumber(const StoreItem& item, float value) {
  EEQuilData& record = *Record;
  if (record.FromEEPROM != 0) {
    record.EnableWrite();
    return record.WriteFloatVerified(value, record.BankAddress(item.bank), item.reg) ==
           quillbay::kDone;
  }
  if (record.FromFile != 0) {
    return WriteIniNumber(item.section, item.key, kFloatFormat, value, record.IniPath);
  }
  return true;
}

// Succeeds only once the value has been read back equal. A failed write ends it at once, while a
// failed or different read-back causes another write, up to five in all. With no store,
// StoreInteger returns true but LoadInteger returns false, so the attempts run out and the result
// is false.
bool Quillbay::StorePosition(const StoreItem& item, std::int32_t steps) {
  constexpr int kAttempts = 5;
  if (!HasConfiguration()) return false;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    if (!StoreInteger(item, steps)) return false;
    std::int32_t stored = 0;
    if (LoadInteger(item, stored) && stored == steps) return true;
  }
  return false;
}

}  // namespace tarvo::accessories
