// One simulated PCI controller card as its driver sees it: registers 13 to 16, the
// mailboxes, the reset lines of the control register, the DMA buffers the driver
// maps for it, and its acquisitions with the events registered for them.
//
// A card of type 0 takes a command or data word as soon as the host writes outgoing
// mailbox 1. A card of type 1 waits for its doorbell (register 16): writing 3 rings
// it (the card takes the mailboxes and sets bit 0), writing 1 acknowledges (bit 0
// clears), and writing 0 lets the card raise bit 0 again while something waits in
// its incoming mailboxes. Writes to register 13 choose the mailbox interrupts and leave the
// mailbox status as it is.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "accessories/accessory_bus.h"
#include "acquisition_engine.h"
#include "card_program.h"
#include "mailbox_link.h"
#include "sim_control.h"

namespace tarvo::sim {

class Card {
 public:
  Card(std::string profile, const TarvoSimCardOptions& options);
  Card(const Card&) = delete;
  Card& operator=(const Card&) = delete;

  const std::string& profile() const { return profile_; }
  const TarvoSimCardOptions& options() const { return program_.options(); }
  void SetOptions(const TarvoSimCardOptions& options) { program_.SetOptions(options); }
  bool SetAuxInput(std::uint32_t port, std::uint32_t state) {
    return program_.SetAuxInput(port, state);
  }

  // Registers. Answer nothing / false for a register the card does not have.
  std::optional<std::uint32_t> ReadRegister(std::uint32_t reg);
  bool WriteRegister(std::uint32_t reg, std::uint32_t value);

  // Mailboxes 1..4.
  void WriteMailbox(int mailbox, std::uint32_t value);
  std::uint32_t ReadMailbox(int mailbox) { return link_.ReadIncoming(mailbox); }

  // The DMA buffers: two of `bytes` each (at most 64 MiB); answers their bus
  // addresses, or nothing when the size is 0 or beyond the card's DMA memory.
  std::optional<std::array<std::uint32_t, 2>> MapDma(std::uint32_t bytes, int card_number);
  void UnmapDma();

  AcquisitionEngine& acquisition() { return acquisition_; }
  HeadSlot& head() { return head_; }
  AccessoryBus& accessories() { return accessories_; }
  void SetDriverControllerMode(std::uint32_t mode) { driver_controller_mode_ = mode; }
  void SetTriggerMode(std::uint32_t mode) { trigger_mode_ = mode; }

  // Whether a handle is open on the card's device (opened without sharing).
  bool open() const { return open_; }
  void SetOpen(bool open) { open_ = open; }
  // The handle closed: a running acquisition stops, and the host's buffer and
  // events are forgotten.
  void Close();

  // Fault injection and bookkeeping of control calls.
  void SetFault(int fault, bool on);
  void FailControl(std::uint32_t code, std::uint32_t nth);
  void FailControlOnce(std::uint32_t code, std::uint32_t nth);
  void CorruptDataWord(std::uint32_t command, std::uint32_t nth) {
    link_.CorruptDataWord(command, nth);
  }
  // Counts one call of `code`; answers false when the call is to fail.
  bool CountControlCall(std::uint32_t code);
  std::uint32_t ControlCalls(std::uint32_t code) const;
  // The codes called so far, in ascending order.
  std::vector<std::uint32_t> ControlCodes() const;

  TarvoSimCardState State() const;
  TarvoSimAcquisitionState AcquisitionState();
  const std::vector<std::uint32_t>& row_table_words() const { return program_.row_table_words(); }
  const std::vector<TarvoSimCommand>& commands() const { return link_.log(); }

 private:
  bool type1() const { return options().card_type == 1; }
  void WriteControl(std::uint32_t value);
  void WriteDoorbell(std::uint32_t value);

  std::string profile_;
  HeadSlot head_;                  // before the program, whose I2C bus reaches it
  AccessoryBus accessories_;       // likewise
  AcquisitionEngine acquisition_;  // before the program, which starts and stops it
  CardProgram program_;
  MailboxLink link_{program_};

  std::uint32_t mailbox_interrupts_ = 0;  // register 13 as written
  std::uint32_t interrupt_mask_ = 0;      // register 14
  std::uint32_t control_ = 0;             // register 15
  bool doorbell_ = false;                 // register 16, bit 0
  std::uint32_t card_resets_ = 0;
  std::uint32_t reset_pulses_ = 0;

  // What the driver holds for an acquisition.
  std::array<std::vector<std::uint8_t>, 2> dma_;
  std::uint32_t driver_controller_mode_ = 0;
  std::uint32_t trigger_mode_ = 0;
  bool open_ = false;

  std::map<std::uint32_t, std::uint32_t> control_calls_;
  std::map<std::uint32_t, std::uint32_t> fail_from_call_;  // code -> call number
  std::map<std::uint32_t, std::uint32_t> fail_only_call_;  // code -> call number
};

}  // namespace tarvo::sim
