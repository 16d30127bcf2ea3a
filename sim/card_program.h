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

// The card's answer to one command: replies posted one after the other in incoming
// mailboxes 2..4, then single bytes, one per word in incoming mailbox 2.
struct Response {
  std::vector<ReplyWords> replies;
  std::vector<std::uint32_t> bytes;
};

class CardProgram {
 public:
  explicit CardProgram(const TarvoSimCardOptions& options) : options_(options) {}

  // Carries out one command. `checksum_ok` tells whether its data block (if it has
  // one) arrived with the right checksum.
  Response Execute(const CommandWords& command, std::span<const std::uint32_t> data,
                   bool checksum_ok);

  // A processor reset: a loaded program, the FPGA configuration and every value
  // the program stored are lost.
  void Restart();

  void SetOptions(const TarvoSimCardOptions& options) { options_ = options; }
  const TarvoSimCardOptions& options() const { return options_; }

  // Fills the program's part of the card's state.
  void Report(TarvoSimCardState& state) const;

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
  Response I2CTransfer(const CommandWords& command);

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
};

}  // namespace tarvo::sim
