// A simulated sequencer head: the I2C chips on the head's bus, as the PCI card's
// I2C host commands and the USB camera's firmware reach them.
//
// The chips, by 7-bit device address:
//   0x70        the head logic: the clock sequencer with its pattern memory and
//               programs, and the registers the host writes (shutter, trigger,
//               speed table, amplifier switches, EM amplifier, EEPROM write
//               enable). See "The head logic" below.
//   0x50..0x57  the head record EEPROM in its eight-block form: eight chips of
//               256 bytes with one-byte addresses (0x51 is block 1)
//   0x51        ... or in its two-byte-address form: one chip of 8 x 256 bytes,
//               the address high byte first
//   0x51        ... or in the USB image form: the image of 9 or 16 blocks of 255
//               bytes that the USB camera's firmware moves whole
//   0x0C, 0x0D  converters: three-byte commands {channel select, high, low}; each
//               keeps the last two bytes sent for each select byte
//   0x2C, 0x2E  converters written register by register
//   0x4C        the cooler: register 0x40 takes the cooler's code (0 = off, higher
//               is colder) and reads back the sensor temperature on the same scale,
//               which moves one step toward the code on each read
//   0x2B, 0x48  on the intensified head only: the intensifier's gate generator and
//               status device (gate_intensifier.h); its head logic also holds the
//               delay generator that times the gate (internal_ddg.h)
// Every other address goes unacknowledged, as does every device while the
// no-acknowledge fault is on.
//
// The bus, as the host's transfers arrive on it:
//   Write(d, r, v)        one register: the same as BurstWrite(d, {r, v})
//   Read(d, r)            sets the device's address pointer to r, then reads one
//                         byte (the pointer moves on by one)
//   BurstWrite(d, bytes)  the first byte is the register or the EEPROM address
//                         (two bytes, high first, on the two-byte-address chip);
//                         the rest are written from there on
//   BurstRead(d, bytes)   reads from the device's address pointer on
// Each answers whether the device acknowledged. A device that does not answer
// its address stores nothing; the head logic refuses a commit it cannot carry
// out (below) but keeps the register written.
//
// The EEPROM forms:
//   - eight blocks: block k is chip 0x50 + k; a burst write stays within its
//     16-byte page (it wraps there, as the chip does), a read within its block.
//   - two-byte address: chip 0x51; a burst write of only the two address bytes
//     sets the pointer; reads run on through the 2048 bytes.
//   - USB image: chip 0x51 holds blocks * 255 bytes; every burst read of more
//     than one byte starts at byte 0 (a one-register read answers that byte); a
//     burst write must begin with the byte 8, and stores the bytes after it from
//     byte 0 on.
// Writes are refused (not acknowledged) unless register 0xFB of the head logic is
// 1, or, in the USB image form, the camera's firmware has enabled them
// (EnableEepromWrites).
//
// The head logic (0x70), registers by number:
//   0x01..0x06  the pattern word latch, bit 47 first; 0x26 commits it to the next
//               pattern address
//   0x07..0x0A  the instruction latch of loop block 1, strobe 0x22; blocks 2 to 5
//               latch at 0x0B, 0x10, 0x15, 0x1C and strobe at 0x25, 0x14, 0x19,
//               0x20. A strobe commits the latch to the block's next instruction.
//   0x35        1 = load mode: every address counter returns to 0. Commits are
//               refused outside load mode and while the sequencer runs.
//   0x1B        arms the block download: the next burst write to 0x70 carries
//               download bytes (no register byte), appended from the download
//               position. When 5632 bytes have arrived they replace the sequencer
//               memory. Stopping the sequencer returns the position to 0.
//   0x23        bit 0: the sequencer runs. Setting it starts the program from its
//               beginning (when a program was loaded); clearing it stops it.
//   0x1A        bit 0 set: starts the program from its beginning (the USB start
//               line; also its keep-alive).
//   0x2E        the output: 0 = the electron-multiplying output, else conventional.
//   0x80        reads back what was written, with bit 7 (the EM amplifier is ready)
//               set.
//   0xFB        1 = EEPROM writes enabled.
// Every register reads back what was last written to it (0 before). On the
// intensified head registers 0x01 to 0x0D also program the delay generator
// (internal_ddg.h); only their commit registers load the sequencer.
//
// Pixels: the head makes them only by running the program it was sent. The owner
// (the PCI card or the USB camera) calls BeginAcquisition when an acquisition
// starts and then draws the converted pixels with ReadPixels. Exposure k counts
// from 1 from BeginAcquisition on, across restarts of the program, and the scene
// lights the image pixels in each exposure.
//
// Threads: a SimHead has no lock; its owner serialises every call.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gate_intensifier.h"
#include "sequencer.h"
#include "sequencer_memory.h"
#include "sequencer_sensor.h"

namespace tarvo::sim {

namespace head_device {
constexpr std::uint8_t kLogic = 0x70;
constexpr std::uint8_t kEepromBlock0 = 0x50;
constexpr std::uint8_t kEepromWide = 0x51;
constexpr std::uint8_t kAmplitudeConverter = 0x0C;
constexpr std::uint8_t kVoltageConverter = 0x0D;
constexpr std::uint8_t kJKAmplitudeConverter = 0x2C;
constexpr std::uint8_t kGainConverter = 0x2E;
constexpr std::uint8_t kCooler = 0x4C;
}  // namespace head_device

enum class HeadEepromForm { kEightBlocks, kTwoByteAddress, kUsbImage };
enum class HeadEepromContents { kRecord, kErased, kGarbage };

constexpr std::size_t kEepromBlockBytes = 256;
constexpr std::size_t kEepromBlocks = 8;
constexpr std::size_t kUsbEepromBlockBytes = 255;
// The byte a USB image write begins with.
constexpr std::uint8_t kUsbImageWriteCommand = 8;

struct SimHeadOptions {
  HeadEepromForm eeprom_form = HeadEepromForm::kEightBlocks;
  HeadEepromContents eeprom_contents = HeadEepromContents::kRecord;
  // The layout version the record is written in (its EPROMVersion field).
  int record_version = 12;
  // USB image form: 9 blocks, or 16 on USB camera type 10.
  int usb_blocks = 9;
  // The record's head engine version, when not the profile's: above 100 the
  // host downloads the program to a PCI head as one block.
  std::optional<int> engine_version;
  // A sensor of another size than the profile's: image columns and rows, 0
  // keeping the profile's; a storage area stays as tall as the image area with
  // its dark rows.
  std::optional<std::array<int, 2>> format;
};

// What the owner draws from the head in one call.
struct HeadReadOut {
  std::vector<std::uint32_t> pixels;  // converted charges in conversion order, at most 2^32 - 1
  SequencerState state = SequencerState::kStopped;  // where the sequencer paused
  std::uint64_t clock = 0;                          // sequencer clocks since the program started
  std::uint32_t exposures = 0;                      // since BeginAcquisition
};

class SimHead {
 public:
  // `eeprom` holds the record chip's contents in `form`: 2048 bytes for the PCI
  // forms (padded with 0xFF or cut to that size), blocks * 255 for the USB image.
  SimHead(const SensorGeometry& sensor, HeadEepromForm form, std::vector<std::uint8_t> eeprom);
  ~SimHead();
  SimHead(const SimHead&) = delete;
  SimHead& operator=(const SimHead&) = delete;

  // ---- The bus ------------------------------------------------------------------
  bool Write(std::uint8_t device, std::uint8_t reg, std::uint8_t value);
  std::optional<std::uint8_t> Read(std::uint8_t device, std::uint8_t reg);
  bool BurstWrite(std::uint8_t device, std::span<const std::uint8_t> bytes);
  bool BurstRead(std::uint8_t device, std::span<std::uint8_t> bytes);

  // Makes this the intensified head: the intensifier answers on the bus and
  // gates the light (gate_intensifier.h).
  void FitIntensifier();

  // The USB camera's firmware switches EEPROM writes of the USB image form on and off.
  void EnableEepromWrites(bool on) { firmware_write_enable_ = on; }

  // ---- Acquisition ----------------------------------------------------------------
  // The light of exposure k on image pixel (x, y), both from 1, y from the bottom.
  void SetScene(SceneLight scene);
  // Empties the sensor, restarts the exposure count and starts the program from
  // its beginning when the sequencer runs (register 0x23).
  void BeginAcquisition();
  // Runs the program until it has converted `count` more pixels, or it ends,
  // waits for the trigger or faults.
  HeadReadOut ReadPixels(std::size_t count);
  // The external trigger; lost unless the program waits for it.
  void Trigger();
  // Whether the sequencer runs a loaded program that has not come to its end.
  bool Running() const;

  // ---- Faults ---------------------------------------------------------------------
  // No device answers while this is on.
  void SetNoAcknowledge(bool on) { no_acknowledge_ = on; }

  // ---- Inspection, for tests ------------------------------------------------------
  std::uint8_t LogicRegister(std::uint8_t reg) const { return logic_registers_[reg]; }
  // The intensifier of the intensified head; null on the others.
  GatedIntensifier* intensifier() { return intensifier_.get(); }
  const GatedIntensifier* intensifier() const { return intensifier_.get(); }
  // The last {high, low} sent to a converter's channel select byte.
  std::optional<std::array<std::uint8_t, 2>> ConverterChannel(std::uint8_t device,
                                                              std::uint8_t select) const;
  // A register of a converter written register by register (0x2C, 0x2E).
  std::optional<std::uint8_t> ConverterRegister(std::uint8_t device, std::uint8_t reg) const;
  std::uint32_t CoolerCode() const { return cooler_code_; }
  std::span<const std::uint8_t> Eeprom() const { return eeprom_; }
  HeadEepromForm eeprom_form() const { return form_; }
  const SequencerMemory& memory() const { return memory_; }
  const SensorGeometry& sensor_geometry() const { return sensor_.Geometry(); }
  const std::string& FaultText() const;
  // Sequencer memory loads: by the block download, and by word or instruction commits.
  std::uint32_t BlockDownloads() const { return block_downloads_; }
  std::uint32_t WordCommits() const { return word_commits_; }
  std::uint32_t InstructionCommits() const { return instruction_commits_; }

 private:
  class Listener : public SequencerListener {
   public:
    void Pixel(std::uint64_t charge) override;
    void Exposure(std::uint32_t k, std::uint64_t start, std::uint64_t end) override;
    std::vector<std::uint32_t>* pixels = nullptr;  // where ReadPixels collects
    std::uint32_t first_exposure = 0;  // exposures of the acquisition before the program's start
  };

  // The EEPROM (sim_head_eeprom.cpp).
  std::size_t EepromBytes() const;
  bool EepromDevice(std::uint8_t device) const;
  bool EepromWritable() const;
  bool SetEepromPointer(std::uint8_t device, std::span<const std::uint8_t> address);
  bool EepromWrite(std::uint8_t device, std::span<const std::uint8_t> bytes);
  bool EepromRead(std::uint8_t device, std::span<std::uint8_t> bytes);
  // The head logic (sim_head_sequencer.cpp).
  bool LogicWrite(std::span<const std::uint8_t> bytes);
  bool LogicRegisterWritten(std::uint8_t reg, std::uint8_t value);
  bool DownloadBytes(std::span<const std::uint8_t> bytes);
  bool CanCommit() const;
  bool CommitWord();
  bool CommitInstruction(std::size_t block);
  void StartProgram();
  void StopProgram();
  void LightSensor();
  // Converters and cooler (sim_head.cpp).
  bool ConverterWrite(std::uint8_t device, std::span<const std::uint8_t> bytes);
  std::uint8_t CoolerReading();

  HeadEepromForm form_;
  std::vector<std::uint8_t> eeprom_;
  std::size_t eeprom_pointer_ = 0;  // within the two-byte chip or the USB image
  std::array<std::uint8_t, kEepromBlocks> block_pointers_{};
  bool firmware_write_enable_ = false;
  bool no_acknowledge_ = false;

  std::array<std::uint8_t, 256> logic_registers_{};
  std::uint8_t logic_pointer_ = 0;
  std::map<std::uint16_t, std::array<std::uint8_t, 2>> converter_channels_;  // device << 8 | select
  std::map<std::uint16_t, std::uint8_t> converter_registers_;                // device << 8 | reg
  std::uint32_t cooler_code_ = 0;
  std::uint32_t cooler_reading_ = 10;
  std::unique_ptr<GatedIntensifier> intensifier_;

  // Loading the sequencer.
  SequencerMemory memory_;
  int next_word_ = 0;
  std::array<int, sequencer::kLoopBlocks> next_instruction_{};
  bool download_armed_ = false;
  std::vector<std::uint8_t> download_;
  bool program_loaded_ = false;
  std::uint32_t block_downloads_ = 0;
  std::uint32_t word_commits_ = 0;
  std::uint32_t instruction_commits_ = 0;

  // Running it.
  ClockedSensor sensor_;
  SceneLight scene_;
  Listener listener_;
  std::unique_ptr<Sequencer> sequencer_;
  bool running_ = false;                 // register 0x23
  bool started_in_acquisition_ = false;  // the program started since BeginAcquisition
};

// The head of a simulated profile with a sequencer head ("pci-em", "usb-spectro",
// "usb-em", "usb-gated"), its EEPROM holding the profile's head record in the
// version and contents the options ask for: in the USB image form on the usb-*
// profiles, in the form the options ask for on pci-em. Null for any other
// profile.
std::unique_ptr<SimHead> MakeProfileHead(std::string_view profile, const SimHeadOptions& options);

}  // namespace tarvo::sim
