// The record to and from "spectrograph.ini".
#include <fmt/format.h>
#include <fmt/printf.h>

#include <vector>

#include "accessories/quillbay/eequil_data.h"
#include "accessories/quillbay/eequil_fields.h"
#include "accessories/spectrograph_ini.h"
#include "accessories/spectrograph_path.h"
#include "platform/ini_file.h"

namespace tarvo::accessories {

namespace {

using eequil::Clamp;
using eequil::Gate;
using eequil::Key;
using eequil::Place;
using eequil::Since;
using eequil::TextWidth;

// SplitAtCommas, the reader and the writer all sit on this: the reader offers to replace any other
// address, and the writer puts this value whatever the record holds.
constexpr std::uint8_t kRequiredCommAddress = 16;

// The parts are views into the caller's text, so that string must outlive them. There is one more
// part than there are commas: "1.5,,3" gives "1.5", "" and "3", and an empty text gives one empty
// part, so parts[0] exists in each result.
std::vector<std::string_view> SplitAtCommas(std::string_view text) {
  std::vector<std::string_view> parts;
  for (std::size_t comma = text.find(','); comma != std::string_view::npos;
       comma = text.find(',')) {
    parts.push_back(text.substr(0, comma));
    text.remove_prefix(comma + 1);
  }
  parts.push_back(text);
  return parts;
}

// Fills the record from the file; a missing key takes its default.
class FileReader {
 public:
  static constexpr bool kReads = true;
  static constexpr bool kFile = true;

  // Keeps a reference to the path, not a copy, so the string must outlive the reader; LoadFromFile
  // passes its own completed path.
  FileReader(EEQuilData& record, const std::string& path) : r_(record), path_(path) {}

  // Reading goes on whatever the answer.
  void CommAddress(std::uint8_t& field, Place, const Key& k) {
    field = static_cast<std::uint8_t>(Integer(k));
    // The question is put only when the address differs from 16. A refusal keeps the address from
    // the file in the record.
    if (field != kRequiredCommAddress && eequil::AskToSetCommAddress()) {
      field = kRequiredCommAddress;
    }
  }
  // The file's format version decides what may be read; the record keeps its own.
  void Version(std::string&, Place, const Key& k) { version_ = Number(k); }
  void Text(std::string& field, Place, TextWidth, const Key& k, Gate gate) {
    if (Open(gate)) field = String(k);
  }
  // The text is cut to kGratBlazeWidth characters; a shorter one is kept whole.
  void Blaze(std::string& field, Place, const Key& k, Gate gate) {
    if (Open(gate)) field = String(k).substr(0, eequil::kGratBlazeWidth);
  }
  // One-register items keep the low byte of the number.
  template <class T>
  void Byte(T& field, Place, const Key& k, Clamp clamp, Gate gate) {
    // The clamp sees the whole number before it is narrowed. Narrowed first, 300 would reach it as
    // 44 in an unsigned byte.
    if (Open(gate)) field = static_cast<T>(clamp(Integer(k)));
  }
  void Int32(std::int32_t& field, Place, const Key& k, Gate gate) {
    if (Open(gate)) field = Integer(k);
  }
  void Float(float& field, Place, const Key& k, Gate gate) {
    if (Open(gate)) field = static_cast<float>(Number(k));
  }
  // "a,b" or "a,b,c"; a list with fewer numbers leaves the field as it was.
  void FloatList(std::span<float> fields, Place, const Key& k, Gate gate) {
    // A shut gate leaves the field as it stood before the load; the default text applies only to a
    // key that is looked up and missing.
    if (!Open(gate)) return;
    // The text needs a name of its own here, because the parts point into it until the loop ends.
    const std::string text = String(k);
    const std::vector<std::string_view> parts = SplitAtCommas(text);
    // The count is checked before any field is set, so a short list never fills the front of the
    // span only. Surplus numbers are ignored: "1,2,3" read into two fields gives 1 and 2.
    if (parts.size() < fields.size()) return;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      fields[i] = static_cast<float>(LeadingNumber(parts[i]));
    }
  }
  // Two keys of "s,w" each; a key without its comma leaves its point as it was.
  void SlitPoints(std::array<std::int32_t, 4>& points, Place, const Key& first, const Key& second,
                  Gate gate) {
    if (!Open(gate)) return;
    Point(first, points[0], points[1]);
    Point(second, points[2], points[3]);
    // Runs after both points are in place, and also when one of them kept its old values, so the
    // coefficients follow whatever the points now hold.
    r_.DeriveSlitCoefficients();
  }

 private:
  // Compares the item's first format version with the one in the file. Version must therefore be
  // visited before any item with a later gate; until then version_ is 1.0 and only k1_0 items are
  // open.
  bool Open(Gate gate) const {
    switch (gate.file) {
      case Since::k1_0:
        return true;
      case Since::k1_1:
        return version_ >= 1.1;
      case Since::k1_2:
        return version_ >= 1.2;
      case Since::k1_3:
        return version_ >= 1.3;
    }
    return false;
  }
  std::string String(const Key& k) const {
    return platform::ReadIniString(k.section, k.name, k.defaultText, k.capacity, path_);
  }
  std::int32_t Integer(const Key& k) const {
    return ReadIniInteger(k.section, k.name, k.defaultText, path_, k.capacity);
  }
  double Number(const Key& k) const {
    return ReadIniNumber(k.section, k.name, k.defaultText, path_, k.capacity);
  }
  void Point(const Key& k, std::int32_t& steps, std::int32_t& width) const {
    const std::string text = String(k);
    const std::vector<std::string_view> parts = SplitAtCommas(text);
    if (parts.size() < 2) return;
    steps = LeadingInteger(parts[0]);
    width = LeadingInteger(parts[1]);
  }

  EEQuilData& r_;
  const std::string& path_;
  // A double on purpose of the comparisons in Open: 1.3 held as a float would be about 1.29999995,
  // below the double 1.3, and would shut the k1_3 items out.
  double version_ = 1.0;
};

// Writes every key; stops at the first write that fails.
class FileWriter {
 public:
  static constexpr bool kReads = false;
  static constexpr bool kFile = true;

  explicit FileWriter(const std::string& path) : path_(path) {}

  // A file is always written for the controller at 16.
  void CommAddress(std::uint8_t&, Place, const Key& k) {
    Put(k, fmt::format("{}", kRequiredCommAddress));
  }
  void Version(std::string& field, Place, const Key& k) { Put(k, field); }
  void Text(std::string& field, Place, TextWidth, const Key& k, Gate) { Put(k, field); }
  void Blaze(std::string& field, Place, const Key& k, Gate) { Put(k, fmt::sprintf("%s", field)); }
  // Signed fields as signed numbers, unsigned ones as unsigned.
  template <class T>
  void Byte(T& field, Place, const Key& k, Clamp, Gate) {
    // The cast to int makes the value print as a number with its sign: the bits 0xC8 come out as
    // 200 from an unsigned byte and as -56 from a signed one.
    Put(k, fmt::format("{}", static_cast<int>(field)));
  }
  void Int32(std::int32_t& field, Place, const Key& k, Gate) { Put(k, fmt::format("{}", field)); }
  void Float(float& field, Place, const Key& k, Gate) {
    // %g keeps six significant digits, so 1234.567 is stored, and later loaded, as 1234.57.
    Put(k, fmt::sprintf("%g", static_cast<double>(field)));
  }
  void FloatList(std::span<float> fields, Place, const Key& k, Gate) {
    std::string text;
    for (const float value : fields) {
      // The text is empty only before the first number, so commas stand between numbers and not at
      // the ends: 1.5 and 2 give "1.5,2", the form that FileReader::FloatList splits.
      if (!text.empty()) text += ',';
      text += fmt::sprintf("%g", static_cast<double>(value));
    }
    Put(k, text);
  }
  void SlitPoints(std::array<std::int32_t, 4>& points, Place, const Key& first, const Key& second,
                  Gate) {
    // Points of 10, 20, 30, 40 become "10,20" under the first key and "30,40" under the second, in
    // the order in which the reader fills them.
    Put(first, fmt::sprintf("%d,%d", points[0], points[1]));
    Put(second, fmt::sprintf("%d,%d", points[2], points[3]));
  }

  bool written = true;

 private:
  // After a failure the mapping still visits the remaining items, but each Put does nothing. Keys
  // put before the failure are not taken back.
  void Put(const Key& k, const std::string& value) {
    if (written) written = platform::WriteIniString(k.section, k.name, value, path_);
  }

  const std::string& path_;
};

}  // namespace

// The caller's path is replaced by the completed one. The answer is 0 even when keys are missing,
// so a caller that needs the file to exist must check first, as Quillbay::Initialise does.
int EEQuilData::LoadFromFile(std::string& path) {
  path = CompleteSpectrographPath(path);
  FileReader reader(*this, path);
  eequil::MapRecord(reader, *this);
  IniPath = path;
  // The two flags are set as a pair, so that the file alone counts as the record's source. The
  // notifier comes last and finds the fields, the path and the flags already in place.
  FromFile = 1;
  FromEEPROM = 0;
  if (Notifier != nullptr) Notifier->RecordLoaded();
  return 0;
}

// Also completes the caller's path, but leaves IniPath and the source flags alone: saving a copy
// does not change where the record came from.
int EEQuilData::SaveToFile(std::string& path) {
  path = CompleteSpectrographPath(path);
  FileWriter writer(path);
  eequil::MapRecord(writer, *this);
  return writer.written ? 0 : 1;
}

}  // namespace tarvo::accessories
