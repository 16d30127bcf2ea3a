// The card's side of the mailbox exchange with the host.
//
// The host writes outgoing mailboxes 4, 3, 2 and 1; when the card takes them
// (Take), mailbox 1 holds the command code and 2..4 its arguments. A command with a
// data block is followed by its data words, one at a time through mailbox 1, and
// one checksum word: the sum of the data words modulo 2^32. The card then posts its
// reply in incoming mailboxes 2, 3 and 4. Further replies or single bytes wait
// until the host has read everything posted before them.
//
// Mailbox status (register 13): a nibble per mailbox, 0xF while it holds a word
// that its reader has not taken, outgoing mailbox n in bits 4(n-1)..4(n-1)+3 and
// incoming mailbox n in bits 4(n+3)..4(n+3)+3.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

#include "card_program.h"
#include "host_commands.h"
#include "sim_control.h"

namespace tarvo::sim {

class MailboxLink {
 public:
  explicit MailboxLink(CardProgram& program) : program_(program) {}

  // Host side. Mailboxes are numbered 1..4.
  void WriteOutgoing(int mailbox, std::uint32_t value);
  std::uint32_t ReadIncoming(int mailbox);
  std::uint32_t Status() const;
  bool IncomingWaiting() const;

  // The card takes what the host wrote: a new command, or the next data word of the
  // command in progress. Answers false when the card is stuck and takes nothing.
  bool Take();

  // The mailbox logic's reset: everything in flight is dropped.
  void Reset();

  void SetStuck(bool on) { stuck_ = on; }
  void SetSilent(bool on) { silent_ = on; }
  void CorruptDataWord(std::uint32_t command, std::uint32_t nth) { corruption_ = {command, nth}; }

  const std::vector<TarvoSimCommand>& log() const { return log_; }

 private:
  struct Corruption {
    std::uint32_t command = 0;
    std::uint32_t nth = 0;  // 0 = none pending
  };
  // One post: a three-word reply (mailboxes 2..4) or one word (mailbox 2).
  struct Post {
    std::array<std::uint32_t, 3> words{};
    std::size_t count = 0;
  };

  void StartCommand();
  void TakeDataWord(std::uint32_t word);
  void Finish(bool checksum_ok);
  void PostNext();

  CardProgram& program_;
  std::array<std::uint32_t, 4> outgoing_{};
  std::array<std::uint32_t, 4> incoming_{};
  std::array<bool, 4> outgoing_full_{};
  std::array<bool, 4> incoming_full_{};
  std::deque<Post> posts_;

  // The command in progress.
  bool receiving_ = false;
  CommandWords command_{};
  std::uint32_t expected_words_ = 0;
  std::vector<std::uint32_t> data_;
  std::uint32_t sum_ = 0;
  std::uint32_t corrupt_word_ = 0;  // data word (from 1) of this block to corrupt

  bool stuck_ = false;
  bool silent_ = false;
  Corruption corruption_;
  std::vector<TarvoSimCommand> log_;
};

}  // namespace tarvo::sim
