// What runs on the card's processor: the boot monitor, and once a controller
// program has arrived (or on a card of type 1, always) the program's commands.
//
// The boot monitor answers only the load and version commands. A program counts
// as running when its text section arrived and its data section carried an
// identity record that matches the text as the card received it, so a program
// sent in the wrong byte order never runs. The version that the firmware-version
// command answers comes from that record.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "accessories/accessory_bus.h"
#include "acquisition_engine.h"
#include "acquisition_plan.h"
#include "head_slot.h"
#include "host_commands.h"
#include "sim_control.h"
#include "standin_format.h"

namespace tarvo::sim {

// The cooler: a DAC code of 0..255 sets it (higher is colder), 999 switches it off.
// Its reading, on the same scale, moves toward the code by at most one step each
// time it is read, and back toward ambient while the cooler is off.
constexpr std::uint32_t kCoolerOff = 999;
constexpr std::uint32_t kCoolerMaxCode = 255;
constexpr std::uint32_t kAmbientReading = 16;  // about 20 degrees on the usual range
constexpr std::uint32_t kCoolerStep = 16;

// The auxiliary ports: lines 1 to 16, inputs and outputs apart.
constexpr std::uint32_t kAuxPorts = 16;

// The card's answer to one command: replies posted one after the other in incoming
// mailboxes 2..4, then single bytes, one per word in incoming mailbox 2.
struct Response {
  std::vector<ReplyWords> replies;
  std::vector<std::uint32_t> bytes;
};

class CardProgram {
 public:
  // `acquisition` runs the acquisitions that the program starts; `head` and
  // `accessories` are what the card's I2C bus reaches. All must outlive the
  // program.
  CardProgram(const TarvoSimCardOptions& options, AcquisitionEngine& acquisition, HeadSlot& head,
              AccessoryBus& accessories)
      : options_(options), acquisition_(acquisition), head_(head), accessories_(accessories) {}

  // Carries out one command. `checksum_ok` tells whether its data block (if it has
  // one) arrived with the right checksum.
  Response Execute(const CommandWords& command, std::span<const std::uint32_t> data,
                   bool checksum_ok);

  // A processor reset: a loaded program, the FPGA configuration and every value
  // the program stored are lost, and a running acquisition stops.
  void Restart();

  void SetOptions(const TarvoSimCardOptions& options) { options_ = options; }
  // The state an auxiliary input line reads; false for a port the card lacks.
  bool SetAuxInput(std::uint32_t port, std::uint32_t state);
  const TarvoSimCardOptions& options() const { return options_; }

  // Fills the program's part of the card's state.
  void Report(TarvoSimCardState& state) const;
  void Report(TarvoSimAcquisitionState& state) const;
  const std::vector<std::uint32_t>& row_table_words() const { return row_table_words_; }

 private:
  bool Running() const;
  Response Dispatch(const CommandWords& command, std::span<const std::uint32_t> data);
  Response LoadText(const CommandWords& command, std::span<const std::uint32_t> data,
                    bool checksum_ok);
  Response LoadData(const CommandWords& command, std::span<const std::uint32_t> data,
                    bool checksum_ok);
  Response LoadFpga(const CommandWords& command, std::span<const std::uint32_t> data,
                    bool checksum_ok);
  Response FirmwareVersion() const;
  Response SetCooler(const CommandWords& command);
  Response ReadCooler();
  Response StoreParameterBlock(const CommandWords& command, std::span<const std::uint32_t> data);
  Response I2CTransfer(const CommandWords& command, std::span<const std::uint32_t> data);
  Response TimedAccessoryCommand(const CommandWords& command, std::span<const std::uint32_t> data);
  // Single settings (card_settings.cpp).
  Response AuxPort(const CommandWords& command);
  Response StoreShutterWord(const CommandWords& command);
  Response StoreSetting(const CommandWords& command);
  // Acquisitions (card_acquisition.cpp).
  Response StoreAcquisitionBlock(const CommandWords& command, std::span<const std::uint32_t> data);
  Response StoreRowTable(const CommandWords& command, std::span<const std::uint32_t> data);
  Response StartAcquisition(const CommandWords& command);
  Response AbortAcquisition(const CommandWords& command);
  std::optional<FrameGeometry> Geometry() const;
  void ForgetAcquisition();

  TarvoSimCardOptions options_;
  std::vector<std::uint8_t> text_;
  std::optional<ProgramIdentity> identity_;
  std::uint32_t text_bytes_ = 0;
  std::uint32_t data_bytes_ = 0;
  std::uint32_t fpga_bytes_ = 0;
  std::optional<std::uint32_t> fpga_variant_;
  std::optional<std::array<std::int32_t, 6>> parameter_block_;
  std::optional<std::uint32_t> controller_mode_;
  std::uint32_t cooler_code_ = kCoolerOff;
  std::uint32_t cooler_reading_ = kAmbientReading;
  std::array<std::uint32_t, 2> cooler_ramp_{};

  std::array<std::uint32_t, kAuxPorts> aux_inputs_{};
  std::array<std::uint32_t, kAuxPorts> aux_outputs_{};
  std::array<std::uint32_t, 3> shutter_{};  // word, opening ms, closing ms
  std::uint32_t baseline_clamp_ = 0;
  std::array<std::uint32_t, 2> pci_mode_{};

  AcquisitionEngine& acquisition_;
  HeadSlot& head_;
  AccessoryBus& accessories_;
  std::optional<AcquisitionBlock> acquisition_block_;
  std::vector<std::uint32_t> row_table_words_;  // as received
  std::optional<RowTable> row_table_;           // when well formed
  std::uint32_t row_table_read_mode_ = 0;
  std::uint32_t gate_flag_ = 0;
};

}  // namespace tarvo::sim
