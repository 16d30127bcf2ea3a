// The record's transfers: the I2C forwarders, typed EEPROM reads and verified
// EEPROM writes.
#include <fmt/format.h>

#include <algorithm>
#include <vector>

#include "accessories/quillbay/eequil_data.h"
#include "accessories/quillbay/eequil_eeprom_map.h"
#include "accessories/register_bytes.h"

namespace tarvo::accessories {

namespace {

// The EEPROM needs this long after each byte written before it answers again.
constexpr float kEepromWriteMs = 15.0f;

// These must stay equal to quillbay::kDone and quillbay::kFailed, because Quillbay compares the
// record's answers with its own constants.
constexpr int kDone = 0;
constexpr int kFailed = 1;

int Result(bool done) { return done ? kDone : kFailed; }

// Registers through the record's forwarders; each write is followed by the
// EEPROM's write time. Keeps the status of the last write.
class EepromPort final : public RegisterPort {
 public:
  explicit EepromPort(EEQuilData& record) : record_(record) {}

  bool ReadRegister(std::uint8_t device, std::uint8_t reg, std::uint8_t& value) override {
    return record_.I2CRead(device, reg, value) == ST_SUCCESS;
  }
  bool WriteRegister(std::uint8_t device, std::uint8_t reg, std::uint8_t value) override {
    // The status is kept because the interface answers only true or false; WriteFloatVerified
    // hands it on.
    lastWrite = record_.I2CWrite(device, reg, value);
    // The wait comes before the return, and after a failed write too, so the next transfer, often
    // a read-back, finds the write time over. Four bytes of a number cost at least 60 ms.
    EEQuilData::DelayMs(kEepromWriteMs);
    return lastWrite == ST_SUCCESS;
  }

  TarvoStatus lastWrite = ST_SUCCESS;

 private:
  EEQuilData& record_;
};

// The whole number that an older blaze field holds as a float, as text; ""
// outside 1 to 9999.
std::string BlazeFromFloat(std::span<const std::uint8_t, 4> bytes) {
  const float value = FloatOf(FromLittleEndian(bytes));
  // Written as a negated range so that a NaN, which fails both comparisons, is turned away as
  // well. The range also keeps the cast to int defined and the text at four digits or fewer.
  if (!(value >= 1.0f && value < 10000.0f)) return {};
  // The cast drops the fraction: 500.7 gives "500".
  return fmt::format("{}", static_cast<int>(value));
}

}  // namespace

// Without a bus the answer is that of a device that does not acknowledge, so callers need no null
// test of their own. The other three forwarders do the same.
TarvoStatus EEQuilData::I2CWrite(std::uint8_t address, std::uint8_t reg, std::uint8_t value) {
  if (I2C == nullptr) return ST_I2C_NO_ACK;
  return I2C->Write(address, reg, value);
}

// With no bus the value is left as the caller set it, so the status must be checked before the
// value is used.
TarvoStatus EEQuilData::I2CRead(std::uint8_t address, std::uint8_t reg, std::uint8_t& value) {
  if (I2C == nullptr) return ST_I2C_NO_ACK;
  return I2C->Read(address, reg, value);
}

// There is no register argument: the caller puts the register first in the data, as EnableWrite
// does.
TarvoStatus EEQuilData::I2CBurstWrite(std::uint8_t address, std::span<const std::uint8_t> data) {
  if (I2C == nullptr) return ST_I2C_NO_ACK;
  return I2C->BurstWrite(address, data);
}

TarvoStatus EEQuilData::I2CBurstRead(std::uint8_t address, std::span<std::uint8_t> data) {
  if (I2C == nullptr) return ST_I2C_NO_ACK;
  return I2C->BurstRead(address, data);
}

int EEQuilData::ReadByte(std::uint8_t& value, std::uint8_t address, std::uint8_t reg) {
  return Result(I2CRead(address, reg, value) == ST_SUCCESS);
}

int EEQuilData::ReadInt32(std::int32_t& value, std::uint8_t address, std::uint8_t reg) {
  EepromPort port(*this);
  // The qualified name is needed to reach the free function; inside the class the plain name finds
  // this member instead.
  return Result(accessories::ReadInt32(port, address, reg, value));
}

int EEQuilData::ReadFloat(float& value, std::uint8_t address, std::uint8_t reg) {
  EepromPort port(*this);
  return Result(accessories::ReadFloat(port, address, reg, value));
}

int EEQuilData::ReadText(std::string& text, std::size_t n, std::uint8_t address, std::uint8_t reg) {
  EepromPort port(*this);
  return Result(accessories::ReadText(port, address, reg, n, text));
}

// Reads a blaze field in either of two forms: characters, or an older float. The text is left
// alone when the registers cannot be read.
int EEQuilData::ReadBlazeText(std::string& text, std::size_t n, std::uint8_t address,
                              std::uint8_t reg) {
  EepromPort port(*this);
  std::vector<std::uint8_t> bytes(n, 0);
  if (!ReadRegisters(port, address, reg, bytes)) return kFailed;
  // A zero first byte marks the float form. A whole number up to 9999 leaves the lowest byte of
  // its float at zero: 500 is stored as 00 00 FA 43. An all-zero field takes this way too and
  // becomes "". The length test comes first, so that an empty buffer is not indexed.
  if (n >= 4 && bytes[0] == 0) {
    text = BlazeFromFloat(std::span<const std::uint8_t, 4>(bytes.data(), 4));
  } else {
    // The text ends at the first zero byte, or fills all n bytes when there is none.
    text.assign(bytes.begin(), std::find(bytes.begin(), bytes.end(), std::uint8_t{0}));
  }
  return kDone;
}

int EEQuilData::WriteByteVerified(std::uint8_t value, std::uint8_t address, std::uint8_t reg) {
  EepromPort port(*this);
  if (!port.WriteRegister(address, reg, value)) return kFailed;
  std::uint8_t readBack = 0;
  if (!port.ReadRegister(address, reg, readBack)) return kFailed;
  return Result(readBack == value);
}

int EEQuilData::WriteInt32Verified(std::int32_t value, std::uint8_t address, std::uint8_t reg) {
  EepromPort port(*this);
  // The lowest byte goes to the lowest register: 480000, which is 0x00075300, is written as 00 53
  // 07 00. A failure part way leaves the bytes already written in place.
  const auto bytes = LittleEndianBytes(static_cast<std::uint32_t>(value));
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto byteReg = static_cast<std::uint8_t>(reg + i);
    // Each byte is read back as it is written; the whole value is compared below.
    std::uint8_t readBack = 0;
    if (!port.WriteRegister(address, byteReg, bytes[i]) ||
        !port.ReadRegister(address, byteReg, readBack)) {
      return kFailed;
    }
  }
  std::int32_t stored = 0;
  if (!accessories::ReadInt32(port, address, reg, stored)) return kFailed;
  return Result(stored == value);
}

int EEQuilData::WriteFloatVerified(float value, std::uint8_t address, std::uint8_t reg) {
  EepromPort port(*this);
  // A failed write answers with the status of the port's last write; a failed or differing
  // read-back answers kFailed. Success is kDone alone.
  if (!WriteFloat(port, address, reg, value)) return static_cast<int>(port.lastWrite);
  float stored = 0.0f;
  if (!accessories::ReadFloat(port, address, reg, stored)) return kFailed;
  // Compared as numbers, not as bits: -0 matches 0, and a NaN never matches, so writing one
  // answers kFailed.
  return Result(stored == value);
}

int EEQuilData::WriteTextVerified(const std::string& text, std::size_t n, std::uint8_t address,
                                  std::uint8_t reg) {
  EepromPort port(*this);
  if (!WriteText(port, address, reg, n, text)) return kFailed;
  std::string stored;
  if (!accessories::ReadText(port, address, reg, n, stored)) return kFailed;
  // The comparison is with the whole text, not just its first n characters.
  return Result(stored == text);
}

// Sends two values in order to the same register, the second only when the first was acknowledged.
// The answer is a bus status to be compared with ST_SUCCESS, unlike the kDone or kFailed of the
// verified writes.
TarvoStatus EEQuilData::EnableWrite() {
  const std::uint8_t protect = BankAddress(eequil::kWriteProtectBank);
  const std::array<std::uint8_t, 2> first = {eequil::kWriteProtect, eequil::kWriteEnableFirst};
  const TarvoStatus status = I2CBurstWrite(protect, first);
  if (status != ST_SUCCESS) return status;
  const std::array<std::uint8_t, 2> second = {eequil::kWriteProtect, eequil::kWriteEnableSecond};
  return I2CBurstWrite(protect, second);
}

}  // namespace tarvo::accessories
