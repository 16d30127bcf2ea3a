// The head's bus: which chip answers an address, its converters and its cooler.
// The EEPROM is sim_head_eeprom.cpp, the sequencer's loading and running
// sim_head_sequencer.cpp.
#include "sim_head.h"

#include <algorithm>

#include "head_registers.h"
#include "profile_heads.h"

namespace tarvo::sim {
namespace {

// Routes each bus transfer by device address to the EEPROM, the head logic, the converters or a
// fitted intensifier, and builds a complete head from a profile. Single-register writes go through
// the burst path, so both kinds of write obey the same rules. Reads differ: a register read names
// its register, while a burst read continues from the pointer that the device holds. Converter
// values sit in two maps that share one key format, and the cooler code is also held apart because
// its reading moves over time. The factory changes the record first, then derives both the EEPROM
// image and the sensor geometry from it.
constexpr std::size_t kConverterCommandBytes = 3;
// The cooler reading on the code's scale: about 20 degrees when off, and how far
// it moves toward the code on one read.
constexpr std::uint32_t kAmbientReading = 10;
constexpr std::uint32_t kCoolerStep = 8;

// Bytes without a record in them: the same for every head, never the maker tag.
std::vector<std::uint8_t> Garbage(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  // The fixed seed gives the same bytes on every call, so a shorter image is a prefix of a longer
  // one.
  std::uint32_t state = 0x2545F491u;
  for (std::uint8_t& byte : bytes) {
    state = state * 1664525u + 1013904223u;
    // The top byte is taken because the low bits of a generator modulo 2^32 repeat quickly: its
    // lowest byte has a period of at most 256.
    byte = static_cast<std::uint8_t>(state >> 24);
  }
  return bytes;
}

// Packs both bytes without overlap: device 0x2C and register 0x05 give 0x2C05.
constexpr std::uint16_t Key(std::uint8_t device, std::uint8_t value) {
  return static_cast<std::uint16_t>(device << 8 | value);
}

bool RegisterConverter(std::uint8_t device) {
  return device == head_device::kJKAmplitudeConverter || device == head_device::kGainConverter ||
         device == head_device::kCooler;
}

bool CommandConverter(std::uint8_t device) {
  return device == head_device::kAmplitudeConverter || device == head_device::kVoltageConverter;
}

}  // namespace

SimHead::SimHead(const SensorGeometry& sensor, HeadEepromForm form,
                 std::vector<std::uint8_t> eeprom)
    : form_(form), eeprom_(std::move(eeprom)), sensor_(sensor) {
  // For the PCI forms this pads or cuts to 2048 bytes; for the USB image EepromBytes returns the
  // vector's own size, so nothing changes.
  eeprom_.resize(EepromBytes(), 0xFF);
  sequencer_ = std::make_unique<Sequencer>(memory_, sensor_, listener_);
}

SimHead::~SimHead() = default;

// The two bytes mean what the device makes of them: on the two-byte-address EEPROM they are only
// an address, so this moves the pointer and stores nothing, and a command converter refuses them
// as too short.
bool SimHead::Write(std::uint8_t device, std::uint8_t reg, std::uint8_t value) {
  const std::array<std::uint8_t, 2> bytes = {reg, value};
  return BurstWrite(device, bytes);
}

std::optional<std::uint8_t> SimHead::Read(std::uint8_t device, std::uint8_t reg) {
  if (no_acknowledge_) return std::nullopt;
  if (EepromDevice(device)) {
    // On the two-byte-address chip this single byte is the high address byte, so reg 3 reads byte
    // 0x300.
    const std::array<std::uint8_t, 1> address = {reg};
    if (!SetEepromPointer(device, address)) return std::nullopt;
    std::array<std::uint8_t, 1> byte{};
    if (!EepromRead(device, byte)) return std::nullopt;
    return byte[0];
  }
  if (device == head_device::kLogic) {
    // A following burst read continues at the next register; after register 0xFF the pointer
    // returns to 0.
    logic_pointer_ = static_cast<std::uint8_t>(reg + 1);
    if (reg == head_register::kEmAmplifier) {
      // The ready bit is added to the answer only; the stored register keeps the value as written.
      return static_cast<std::uint8_t>(logic_registers_[reg] | head_register::kEmReady);
    }
    return logic_registers_[reg];
  }
  // Must come before the RegisterConverter case, which also matches the cooler and would answer
  // with the code written instead of the moving reading.
  if (device == head_device::kCooler && reg == head_register::kCoolerCode) return CoolerReading();
  if (intensifier_ && GatedIntensifier::Answers(device)) return intensifier_->Read(device, reg);
  // A register never written reads as 0, still acknowledged; nullopt is kept for a device that
  // does not answer.
  if (RegisterConverter(device)) return ConverterRegister(device, reg).value_or(0);
  return std::nullopt;
}

bool SimHead::BurstWrite(std::uint8_t device, std::span<const std::uint8_t> bytes) {
  // Refusing an empty transfer here lets the handlers below use bytes[0] unchecked.
  if (no_acknowledge_ || bytes.empty()) return false;
  if (EepromDevice(device)) return EepromWrite(device, bytes);
  if (device == head_device::kLogic) return LogicWrite(bytes);
  if (CommandConverter(device) || RegisterConverter(device)) return ConverterWrite(device, bytes);
  if (intensifier_ && GatedIntensifier::Answers(device)) {
    return intensifier_->BurstWrite(device, bytes);
  }
  return false;
}

bool SimHead::BurstRead(std::uint8_t device, std::span<std::uint8_t> bytes) {
  if (no_acknowledge_) return false;
  if (EepromDevice(device)) return EepromRead(device, bytes);
  if (intensifier_ && GatedIntensifier::Answers(device)) {
    return intensifier_->BurstRead(device, bytes);
  }
  if (device != head_device::kLogic) return false;
  // The 8-bit pointer wraps from 255 to 0, so it cannot leave the 256-entry array however long the
  // read is.
  for (std::uint8_t& byte : bytes) byte = logic_registers_[logic_pointer_++];
  return true;
}

void SimHead::FitIntensifier() {
  // Until this runs intensifier_ is null and its addresses go unacknowledged; a second call would
  // replace the device and lose its state.
  intensifier_ = std::make_unique<GatedIntensifier>();
  LightSensor();
}

std::optional<std::array<std::uint8_t, 2>> SimHead::ConverterChannel(std::uint8_t device,
                                                                     std::uint8_t select) const {
  const auto found = converter_channels_.find(Key(device, select));
  if (found == converter_channels_.end()) return std::nullopt;
  return found->second;
}

std::optional<std::uint8_t> SimHead::ConverterRegister(std::uint8_t device,
                                                       std::uint8_t reg) const {
  const auto found = converter_registers_.find(Key(device, reg));
  if (found == converter_registers_.end()) return std::nullopt;
  return found->second;
}

// A command converter takes exactly {select, high, low}; the others take a
// register and the bytes for it and the registers after it.
bool SimHead::ConverterWrite(std::uint8_t device, std::span<const std::uint8_t> bytes) {
  if (CommandConverter(device)) {
    if (bytes.size() != kConverterCommandBytes) return false;
    // Sending {1, 0x0F, 0xA0} to 0x0C stores {0x0F, 0xA0} under key 0x0C01, replacing the
    // channel's earlier pair.
    converter_channels_[Key(device, bytes[0])] = {bytes[1], bytes[2]};
    return true;
  }
  if (bytes.size() < 2) return true;  // only the register pointer
  std::uint8_t reg = bytes[0];
  for (std::uint8_t value : bytes.subspan(1)) {
    converter_registers_[Key(device, reg)] = value;
    // Checked for each byte, so a burst that starts lower also sets the code: {0x3F, 1, 50} puts 1
    // in 0x3F and 50 in 0x40.
    if (device == head_device::kCooler && reg == head_register::kCoolerCode) cooler_code_ = value;
    ++reg;
  }
  return true;
}

// Each call moves the reading, so polling is what makes the temperature change. With code 30 a
// head at 10 reads 18, 26, 30 and stays there; after code 0 it reads 22, 14, 10.
std::uint8_t SimHead::CoolerReading() {
  const std::uint32_t target = cooler_code_ == 0 ? kAmbientReading : cooler_code_;
  if (cooler_reading_ < target) {
    cooler_reading_ = std::min(target, cooler_reading_ + kCoolerStep);
  } else {
    // The inner min keeps the unsigned subtraction from wrapping below 0: from 5 toward 3 it gives
    // max(3, 5 - 5) = 3. A reading already at the target also comes here and stays put.
    cooler_reading_ = std::max(target, cooler_reading_ - std::min(cooler_reading_, kCoolerStep));
  }
  return static_cast<std::uint8_t>(cooler_reading_);
}

std::unique_ptr<SimHead> MakeProfileHead(std::string_view profile, const SimHeadOptions& options) {
  std::optional<ProfileHead> head = FindProfileHead(profile, options.record_version);
  if (!head) return nullptr;
  // A reference, so the changes below reach both the image and the geometry made from
  // head->record.
  SimHeadRecord& record = head->record;
  if (options.engine_version) {
    record.engine_version = static_cast<std::uint8_t>(*options.engine_version);
  }
  if (options.format) {
    if ((*options.format)[0] > 0) record.format_width = (*options.format)[0];
    if ((*options.format)[1] > 0) record.format_height = (*options.format)[1];
    // Zero rows mean no storage area, and that must stay so. Otherwise the area follows the new
    // height: 256 rows with 4 dark rows at each end give 264.
    if (record.storage_rows > 0) {
      record.storage_rows = record.format_height + record.dark_rows_bottom + record.dark_rows_top;
    }
  }
  // A USB profile ignores the requested form.
  const HeadEepromForm form = head->usb ? HeadEepromForm::kUsbImage : options.eeprom_form;
  std::vector<std::uint8_t> image;
  if (form == HeadEepromForm::kUsbImage) {
    image = UsbEepromImage(head->record, {.blocks = options.usb_blocks,
                                          .speed_pages = head->usb_speed_pages,
                                          .intensifier_page = head->usb_intensifier_page});
  } else {
    image = PciEepromImage(head->record);
  }
  if (options.eeprom_contents == HeadEepromContents::kErased) {
    // Only the bytes change; the image keeps the size its form needs.
    std::fill(image.begin(), image.end(), 0xFF);
  } else if (options.eeprom_contents == HeadEepromContents::kGarbage) {
    image = Garbage(image.size());
  }
  // The geometry comes from the record, not the image, so a head with an erased or garbage EEPROM
  // still has the profile's sensor.
  auto sim_head = std::make_unique<SimHead>(RecordGeometry(head->record), form, std::move(image));
  if (head->intensified) sim_head->FitIntensifier();
  return sim_head;
}

}  // namespace tarvo::sim
