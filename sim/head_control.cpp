// The control functions of sim_control.h for the cards' sequencer heads.
#include <algorithm>

#include "head_slot.h"
#include "sim_control.h"
#include "simulator.h"

using tarvo::sim::Card;
using tarvo::sim::HeadEepromContents;
using tarvo::sim::HeadEepromForm;
using tarvo::sim::SimHead;
using tarvo::sim::SimHeadOptions;
using tarvo::sim::Simulator;

namespace {

constexpr int kDefaultRecordVersion = 12;
// The greatest width or height that tarvo_sim_set_head accepts; 4096 itself still passes.
constexpr int kLargestSide = 4096;

// Runs `action` on the card's head; false without such a card or head.
template <class Action>
bool OnHead(int card, Action&& action) {
  // Set only in the inner callback, once the action has run, so it stays false if either callback
  // is not reached or the head pointer is null.
  bool done = false;
  Simulator::Instance().WithCard(card, [&](Card& c) {
    c.head().With([&](SimHead* head) {
      if (head == nullptr) return;
      action(*head);
      done = true;
    });
  });
  return done;
}

}  // namespace

extern "C" {

void tarvo_sim_default_head_options(TarvoSimHeadOptions* options) {
  if (options == nullptr) return;
  *options = {
      TARVO_SIM_EEPROM_EIGHT_BLOCKS, TARVO_SIM_EEPROM_RECORD, kDefaultRecordVersion, -1, 0, 0};
}

// Answers 1 only if the head was replaced. All options are checked before the card is touched, so
// a refused call leaves the present head as it was. engine_version has no lower bound because a
// negative number means "not given".
int tarvo_sim_set_head(int card, const TarvoSimHeadOptions* options) {
  if (options == nullptr || options->eeprom_form < TARVO_SIM_EEPROM_EIGHT_BLOCKS ||
      options->eeprom_form > TARVO_SIM_EEPROM_TWO_BYTE_ADDRESS ||
      options->eeprom_contents < TARVO_SIM_EEPROM_RECORD ||
      options->eeprom_contents > TARVO_SIM_EEPROM_GARBAGE || options->record_version < 0 ||
      options->record_version > 255 || options->engine_version > 255 || options->width < 0 ||
      options->height < 0 || options->width > kLargestSide || options->height > kLargestSide) {
    return 0;
  }
  SimHeadOptions head;
  // The range check above has passed, so any form other than the eight-block one is taken as the
  // two-byte form.
  head.eeprom_form = options->eeprom_form == TARVO_SIM_EEPROM_EIGHT_BLOCKS
                         ? HeadEepromForm::kEightBlocks
                         : HeadEepromForm::kTwoByteAddress;
  // The number is carried over unchanged, so HeadEepromContents has to number its values as the
  // TARVO_SIM_EEPROM contents constants do.
  head.eeprom_contents = static_cast<HeadEepromContents>(options->eeprom_contents);
  head.record_version = options->record_version;
  if (options->engine_version >= 0) head.engine_version = options->engine_version;
  // Width and height are overridden as a pair; with both 0 the head keeps the format that
  // SimHeadOptions starts with.
  if (options->width != 0 || options->height != 0) {
    head.format = std::array<int, 2>{options->width, options->height};
  }
  bool replaced = false;
  Simulator::Instance().WithCard(card, [&](Card& c) { replaced = c.head().Replace(head); });
  return replaced ? 1 : 0;
}

int tarvo_sim_set_head_no_acknowledge(int card, int on) {
  return OnHead(card, [&](SimHead& head) { head.SetNoAcknowledge(on != 0); }) ? 1 : 0;
}

// Without a head the caller's structure is left untouched, because it is cleared and filled only
// inside the callback.
int tarvo_sim_head_state(int card, TarvoSimHeadState* state) {
  if (state == nullptr) return 0;
  return OnHead(card,
                [&](SimHead& head) {
                  *state = {};
                  // The counter is an int because an 8-bit one would wrap from 255 to 0 and never
                  // end the loop.
                  for (int reg = 0; reg < 256; ++reg) {
                    state->registers[reg] = head.LogicRegister(static_cast<std::uint8_t>(reg));
                  }
                  // Running() also asks for a loaded program, so a head whose run bit is set but
                  // which has no program reports 0 here.
                  state->sequencer_running = head.Running() ? 1 : 0;
                  state->block_downloads = head.BlockDownloads();
                  state->word_commits = head.WordCommits();
                  state->instruction_commits = head.InstructionCommits();
                  state->cooler_code = head.CoolerCode();
                })
             ? 1
             : 0;
}

// Returns the full EEPROM size even when fewer bytes were copied: with 256 bytes and a capacity of
// 100, it copies 100 and returns 256. A null buffer with capacity 0 therefore asks for the size
// alone. Without a head the answer is 0.
uint32_t tarvo_sim_head_eeprom(int card, uint8_t* bytes, uint32_t capacity) {
  if (bytes == nullptr && capacity != 0) return 0;
  uint32_t size = 0;
  OnHead(card, [&](SimHead& head) {
    const auto eeprom = head.Eeprom();
    size = static_cast<uint32_t>(eeprom.size());
    std::copy_n(eeprom.begin(), std::min<std::size_t>(capacity, eeprom.size()), bytes);
  });
  return size;
}

int tarvo_sim_head_converter(int card, uint32_t device, uint32_t select, uint8_t value[2]) {
  // Larger numbers are refused before the casts below, which would otherwise turn 0x148 into 0x48
  // and read another channel.
  if (value == nullptr || device > 0xFF || select > 0xFF) return 0;
  bool found = false;
  OnHead(card, [&](SimHead& head) {
    const auto channel =
        head.ConverterChannel(static_cast<std::uint8_t>(device), static_cast<std::uint8_t>(select));
    if (!channel) return;
    value[0] = (*channel)[0];
    value[1] = (*channel)[1];
    found = true;
  });
  return found ? 1 : 0;
}

}  // extern "C"
