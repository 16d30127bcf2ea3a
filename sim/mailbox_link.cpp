/*
 * Takes commands and their data words from the outgoing mailboxes, runs them on the card program
 * and hands the answers back piece by piece. Take sends mailbox 1 to StartCommand or, while
 * receiving_ is set, to TakeDataWord; both end in Finish, which executes the command and queues
 * its answers. PostNext moves one queued post at a time, called from Finish and again after each
 * read by the host.
 */
#include "mailbox_link.h"

#include <algorithm>

namespace tarvo::sim {
namespace {

constexpr std::uint32_t kFullNibble = 0xF;
constexpr unsigned kIncomingShift = 16;
// Reply mailboxes: incoming 2, 3 and 4 (indexes 1..3).
constexpr std::size_t kFirstReplyMailbox = 1;

}  // namespace

void MailboxLink::WriteOutgoing(int mailbox, std::uint32_t value) {
  outgoing_[mailbox - 1] = value;
  outgoing_full_[mailbox - 1] = true;
}

std::uint32_t MailboxLink::ReadIncoming(int mailbox) {
  // The value is fetched before PostNext runs, since the next post may overwrite this very
  // mailbox.
  std::uint32_t value = incoming_[mailbox - 1];
  incoming_full_[mailbox - 1] = false;
  PostNext();
  return value;
}

std::uint32_t MailboxLink::Status() const {
  std::uint32_t status = 0;
  for (unsigned i = 0; i < 4; ++i) {
    // With outgoing 1 and incoming 2 full, the result is 0x00F0000F.
    if (outgoing_full_[i]) status |= kFullNibble << (4 * i);
    if (incoming_full_[i]) status |= kFullNibble << (kIncomingShift + 4 * i);
  }
  return status;
}

bool MailboxLink::IncomingWaiting() const {
  return std::any_of(incoming_full_.begin(), incoming_full_.end(), [](bool full) { return full; });
}

bool MailboxLink::Take() {
  if (stuck_) return false;
  // Mailbox 1 alone triggers the card, so a command's arguments must be written before its code.
  if (!outgoing_full_[0]) return true;  // nothing new in mailbox 1
  outgoing_full_ = {};
  if (receiving_) {
    TakeDataWord(outgoing_[0]);
  } else {
    StartCommand();
  }
  return true;
}

void MailboxLink::StartCommand() {
  command_ = {outgoing_[0], outgoing_[1], outgoing_[2], outgoing_[3]};
  posts_.clear();  // a host that starts over no longer wants earlier answers
  TarvoSimCommand entry{};
  std::copy(command_.begin(), command_.end(), entry.words);
  // Finish completes this entry through log_.back(), so a command cut off by Reset stays logged
  // without an answer.
  log_.push_back(entry);
  data_.clear();  // a command without a data block carries none of the last one's

  DataPhase phase = DataPhaseOf(command_);
  if (!phase.present) {
    Finish(true);
    return;
  }
  receiving_ = true;
  expected_words_ = phase.words;
  sum_ = 0;
  corrupt_word_ = 0;
  // Command 0 matches any command with a data block. The request is used up by the first match,
  // even if the block is shorter than nth.
  if (corruption_.nth != 0 && (corruption_.command == 0 || corruption_.command == command_[0])) {
    corrupt_word_ = corruption_.nth;
    corruption_ = {};
  }
}

void MailboxLink::TakeDataWord(std::uint32_t word) {
  if (data_.size() < expected_words_) {
    if (data_.size() + 1 == corrupt_word_) word ^= 1u;  // a bit flipped on the way
    data_.push_back(word);
    // The sum includes the flipped bit, so it no longer equals the host's checksum.
    sum_ += word;
    return;
  }
  Finish(word == sum_);
}

void MailboxLink::Finish(bool checksum_ok) {
  receiving_ = false;
  TarvoSimCommand& entry = log_.back();
  entry.data_words = static_cast<std::uint32_t>(data_.size());
  entry.checksum_ok = DataPhaseOf(command_).present && checksum_ok ? 1 : 0;
  // A silent card still logs the command but does not execute it.
  if (silent_) return;

  Response response = program_.Execute(command_, data_, checksum_ok);
  for (const ReplyWords& reply : response.replies) posts_.push_back({reply, 3});
  for (std::uint32_t byte : response.bytes) posts_.push_back({{byte, 0, 0}, 1});
  if (!response.replies.empty()) {
    entry.answered = 1;
    std::copy(response.replies.back().begin(), response.replies.back().end(), entry.reply);
  }
  PostNext();
}

void MailboxLink::PostNext() {
  // A post waits until all incoming mailboxes are empty, so words of two answers never mix.
  if (IncomingWaiting() || posts_.empty()) return;
  const Post& post = posts_.front();
  for (std::size_t i = 0; i < post.count; ++i) {
    incoming_[kFirstReplyMailbox + i] = post.words[i];
    incoming_full_[kFirstReplyMailbox + i] = true;
  }
  posts_.pop_front();
}

// The log, the pending corruption and the stuck and silent switches survive a reset.
void MailboxLink::Reset() {
  outgoing_full_ = {};
  incoming_full_ = {};
  posts_.clear();
  receiving_ = false;
  data_.clear();
}

}  // namespace tarvo::sim
