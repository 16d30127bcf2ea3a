// The record to and from the spectrograph's EEPROM, whole or step by step.
#include <algorithm>
#include <optional>
#include <span>

#include "accessories/quillbay/eequil_data.h"
#include "accessories/quillbay/eequil_fields.h"

namespace tarvo::accessories {

namespace {

using eequil::Clamp;
using eequil::Gate;
using eequil::Key;
using eequil::Place;
using eequil::Since;
using eequil::TextWidth;

constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kNewerFormat = 2;
constexpr std::uint8_t kRequiredCommAddress = 16;

// The major version this program reads: that of the format it writes.
int SupportedMajor() {
  int major = 0;
  int minor = 0;
  EEQuilData::ParseVersion(EEQuilData::kFormatVersion, major, minor);
  return major;
}

bool GateOpen(Since since, const QuillbayFormatVersion& v) {
  switch (since) {
    case Since::k1_0:
      return true;
    case Since::k1_1:
      return v.major >= 1 && v.minor >= 1;
    case Since::k1_2:
      return v.major >= 1 && v.minor >= 2;
    case Since::k1_3:
      return v.major > 1 || (v.major == 1 && v.minor >= 3);
  }
  return false;
}

// A list field is a run of items in consecutive registers; `v` takes each
// element as it takes a single field.
Place ElementPlace(Place first, std::size_t i) {
  return Place{first.bank, eequil::OffsetRegister(first.reg, static_cast<int>(i))};
}
template <class V>
void EachFloat(V& v, std::span<float> fields, Place p, Gate gate) {
  for (std::size_t i = 0; i < fields.size(); ++i) v.Float(fields[i], ElementPlace(p, i), {}, gate);
}
template <class V>
void EachInt32(V& v, std::span<std::int32_t> fields, Place p, Gate gate) {
  for (std::size_t i = 0; i < fields.size(); ++i) v.Int32(fields[i], ElementPlace(p, i), {}, gate);
}

// Fills the record from the EEPROM; stops at the first failure.
class EepromReader {
 public:
  static constexpr bool kReads = true;
  static constexpr bool kFile = false;

  EepromReader(EEQuilData& record, std::optional<QuillbayFormatVersion> found)
      : version(found), r_(record) {}

  void CommAddress(std::uint8_t& field, Place p, const Key&) {
    if (!Proceed(eequil::kAlways)) return;
    Check(r_.ReadByte(field, Address(p), p.reg));
    if (result == kDone && field != kRequiredCommAddress) {
      if (eequil::AskToSetCommAddress()) field = kRequiredCommAddress;
      result = kFailed;
    }
  }
  // The image's format version decides what may be read; the record keeps
  // its own.
  void Version(std::string&, Place p, const Key&) {
    if (!Proceed(eequil::kAlways)) return;
    std::string text;
    if (!Check(r_.ReadText(text, eequil::kFormatVersionWidth, Address(p), p.reg))) return;
    // A version text of another form is taken as the first format.
    QuillbayFormatVersion found;
    int major = 0;
    int minor = 0;
    if (EEQuilData::ParseVersion(text, major, minor)) found = {major, minor};
    if (found.major > SupportedMajor()) {
      result = kNewerFormat;
      return;
    }
    version = found;
  }
  void Text(std::string& field, Place p, TextWidth width, const Key&, Gate gate) {
    if (Proceed(gate)) Check(r_.ReadText(field, width.read, Address(p), p.reg));
  }
  void Blaze(std::string& field, Place p, const Key&, Gate gate) {
    if (Proceed(gate)) Check(r_.ReadBlazeText(field, eequil::kGratBlazeWidth, Address(p), p.reg));
  }
  template <class T>
  void Byte(T& field, Place p, const Key&, Clamp clamp, Gate gate) {
    if (!Proceed(gate)) return;
    std::uint8_t byte = 0;
    if (Check(r_.ReadByte(byte, Address(p), p.reg))) field = static_cast<T>(clamp(byte));
  }
  void Int32(std::int32_t& field, Place p, const Key&, Gate gate) {
    if (Proceed(gate)) Check(r_.ReadInt32(field, Address(p), p.reg));
  }
  void Float(float& field, Place p, const Key&, Gate gate) {
    if (Proceed(gate)) Check(r_.ReadFloat(field, Address(p), p.reg));
  }
  void FloatList(std::span<float> fields, Place p, const Key&, Gate gate) {
    EachFloat(*this, fields, p, gate);
  }
  void SlitPoints(std::array<std::int32_t, 4>& points, Place p, const Key&, const Key&, Gate gate) {
    EachInt32(*this, points, p, gate);
    if (Proceed(gate)) r_.DeriveSlitCoefficients();
  }

  int result = kDone;
  std::optional<QuillbayFormatVersion> version;

 private:
  std::uint8_t Address(Place p) const { return r_.BankAddress(p.bank); }
  bool Proceed(Gate gate) const {
    if (result != kDone) return false;
    if (gate.eeprom == Since::k1_0) return true;
    return version && GateOpen(gate.eeprom, *version);
  }
  bool Check(int transfer) {
    if (transfer != kDone) result = kFailed;
    return transfer == kDone;
  }

  EEQuilData& r_;
};

// Writes every item with verified writes; stops at the first failure.
class EepromWriter {
 public:
  static constexpr bool kReads = false;
  static constexpr bool kFile = false;

  explicit EepromWriter(EEQuilData& record) : r_(record) {}

  void CommAddress(std::uint8_t& field, Place p, const Key&) {
    if (Proceed()) Check(r_.WriteByteVerified(field, Address(p), p.reg));
  }
  void Version(std::string& field, Place p, const Key&) {
    Text(field, p, TextWidth{eequil::kFormatVersionWidth, eequil::kFormatVersionWidth}, {},
         eequil::kAlways);
  }
  // The text and its terminator, within the field: a text too long for it
  // fails its verification rather than spill into the next field.
  void Text(std::string& field, Place p, TextWidth width, const Key&, Gate) {
    if (Proceed()) {
      Check(
          r_.WriteTextVerified(field, std::min(field.size() + 1, width.field), Address(p), p.reg));
    }
  }
  void Blaze(std::string& field, Place p, const Key&, Gate) {
    if (Proceed()) {
      Check(r_.WriteTextVerified(field, eequil::kGratBlazeWidth, Address(p), p.reg));
    }
  }
  template <class T>
  void Byte(T& field, Place p, const Key&, Clamp, Gate) {
    if (Proceed()) {
      Check(r_.WriteByteVerified(static_cast<std::uint8_t>(field), Address(p), p.reg));
    }
  }
  void Int32(std::int32_t& field, Place p, const Key&, Gate) {
    if (Proceed()) Check(r_.WriteInt32Verified(field, Address(p), p.reg));
  }
  void Float(float& field, Place p, const Key&, Gate) {
    if (Proceed()) Check(r_.WriteFloatVerified(field, Address(p), p.reg));
  }
  void FloatList(std::span<float> fields, Place p, const Key&, Gate gate) {
    EachFloat(*this, fields, p, gate);
  }
  void SlitPoints(std::array<std::int32_t, 4>& points, Place p, const Key&, const Key&, Gate gate) {
    EachInt32(*this, points, p, gate);
  }

  int result = kDone;

 private:
  std::uint8_t Address(Place p) const { return r_.BankAddress(p.bank); }
  bool Proceed() const { return result == kDone; }
  void Check(int transfer) {
    if (transfer != kDone) result = kFailed;
  }

  EEQuilData& r_;
};

bool IsRecordStep(int step) {
  return std::find(eequil::kRecordSteps.begin(), eequil::kRecordSteps.end(), step) !=
         eequil::kRecordSteps.end();
}

// What a completed read of the EEPROM means for the record.
void MarkReadFromEeprom(EEQuilData& r) {
  r.IniPath.clear();
  r.FromFile = 0;
  r.FromEEPROM = 1;
  if (r.Notifier != nullptr) r.Notifier->RecordLoaded();
}

}  // namespace

int EEQuilData::ReadEEPROM() {
  EnableWrite();
  EepromReader reader(*this, std::nullopt);
  eequil::MapRecord(reader, *this);
  if (reader.result != kDone) return reader.result;
  MarkReadFromEeprom(*this);
  return kDone;
}

int EEQuilData::WriteEEPROM() {
  EnableWrite();
  EepromWriter writer(*this);
  eequil::MapRecord(writer, *this);
  return writer.result;
}

int EEQuilData::ReadEEPROMStep(int step) {
  if (step == eequil::kEnableWriteStep) {
    EnableWrite();
    return kDone;
  }
  if (!IsRecordStep(step)) return kDone;
  // The identity step finds the format version that the later steps go by.
  const bool identity = step == eequil::kRecordSteps.front();
  if (identity) stepVersion_.reset();
  if (!identity && !stepVersion_) return kFailed;
  EepromReader reader(*this, stepVersion_);
  eequil::MapRecordStep(step, reader, *this);
  if (reader.result != kDone) return reader.result;
  if (identity) stepVersion_ = reader.version;
  // The record counts as read once every step of the transfer has succeeded.
  if (step == eequil::kLastStep && StepError == kDone) MarkReadFromEeprom(*this);
  return kDone;
}

int EEQuilData::WriteEEPROMStep(int step) {
  if (step == eequil::kEnableWriteStep) {
    EnableWrite();
    return kDone;
  }
  EepromWriter writer(*this);
  eequil::MapRecordStep(step, writer, *this);
  return writer.result;
}

void EEQuilData::TransferStep(int step) {
  if (step == 0) {
    StepError = kDone;
    stepVersion_.reset();
  }
  int result = kDone;
  if (StepDirection == 0) {
    result = ReadEEPROMStep(step);
  } else if (StepDirection == 1) {
    result = WriteEEPROMStep(step);
  }
  if (result != kDone && StepError == kDone) StepError = result;
}

}  // namespace tarvo::accessories
