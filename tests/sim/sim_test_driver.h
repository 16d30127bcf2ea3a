// Drives the simulated driver through its C entry points, as the library's platform
// layer does, with a host that resolves one result word. The control codes and the
// exchange are written out here from the wire format, independently of the module.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/driver_module.h"

extern "C" {
int tarvo_driver_open(const char* deviceName, const TarvoDriverHost* host);
int tarvo_driver_control(int handle, uint32_t code, const void* in, uint32_t inBytes, void* out,
                         uint32_t outBytes, uint32_t* returned);
void tarvo_driver_close(int handle);
int tarvo_driver_registry(const char* key, const char* value, void* data, uint32_t* bytes);
}

namespace tarvo::simtest {

constexpr std::uint32_t kReadMailbox = 0x222004;
constexpr std::uint32_t kWriteMailbox = 0x222008;
constexpr std::uint32_t kReadRegister = 0x22200C;
constexpr std::uint32_t kWriteRegister = 0x222010;
constexpr std::uint32_t kMapDma = 0x222284;
constexpr std::uint32_t kDriverVersion = 0x222298;
constexpr std::uint32_t kPciLocation = 0x222310;
constexpr std::uint32_t kCardType = 0x222314;

constexpr std::uint32_t kMailboxStatus = 13;
constexpr std::uint32_t kControl = 15;
constexpr std::uint32_t kDoorbell = 16;

constexpr std::uint32_t kAccepted = 0x80000000u;

using Command = std::array<std::uint32_t, 4>;
using Reply = std::array<std::uint32_t, 3>;

// The host that every Driver hands to the module. It resolves the result word of
// the mailbox reads and the memory shared below, and counts the events set.
const TarvoDriverHost* TestHost();

// Makes `bytes` at `memory` known to the driver under the answered word, until
// UnshareMemory.
std::uint32_t ShareMemory(void* memory, std::size_t bytes);
void UnshareMemory(std::uint32_t word);

// How often the driver set the event `word`; waiting for a count answers false
// when it was not reached in time. ForgetEvents sets every count back to 0.
std::uint32_t EventCount(std::uint32_t word);
bool WaitForEvent(std::uint32_t word, std::uint32_t count,
                  std::chrono::milliseconds timeout = std::chrono::seconds(10));
void ForgetEvents();

// The sum of the words modulo 2^32.
std::uint32_t Checksum(const std::vector<std::uint32_t>& words);

// One open driver device.
class Driver {
 public:
  explicit Driver(int card = 0);
  ~Driver();
  Driver(const Driver&) = delete;
  Driver& operator=(const Driver&) = delete;

  bool is_open() const { return handle_ >= 0; }

  // A call with word blocks; `out_words` words are asked for. Answers the
  // entry point's result and the words returned.
  int Control(std::uint32_t code, const std::vector<std::uint32_t>& in, std::size_t out_words,
              std::vector<std::uint32_t>* out = nullptr);

  std::optional<std::uint32_t> ReadRegister(std::uint32_t reg);
  bool WriteRegister(std::uint32_t reg, std::uint32_t value);
  void WriteMailbox(int mailbox, std::uint32_t value);
  std::uint32_t ReadMailbox(int mailbox);
  std::uint32_t MailboxStatus() { return ReadRegister(kMailboxStatus).value_or(0xDEADBEEF); }
  bool IncomingFull(int mailbox) { return (MailboxStatus() >> (12 + 4 * mailbox) & 0xF) != 0; }

  // One exchange with a card of type 0: the command through outgoing mailboxes
  // 4..1, then (when `data` is given) its words through mailbox 1 and the
  // checksum (the right one unless `checksum` says otherwise), then every reply
  // the card posts (at most `max_replies`).
  std::vector<Reply> Exchange(const Command& command,
                              const std::optional<std::vector<std::uint32_t>>& data = {},
                              std::optional<std::uint32_t> checksum = {},
                              std::size_t max_replies = 2);

 private:
  int handle_ = -1;
};

// Reads a file whole.
std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path);

// The words of a block as stored in memory (four bytes to a little-endian word,
// the last padded with zeros).
std::vector<std::uint32_t> StoredWords(const std::vector<std::uint8_t>& bytes);

// A controller program file's text and data sections, read by hand from its
// big-endian COFF headers.
struct Sections {
  std::vector<std::uint8_t> text;
  std::vector<std::uint8_t> data;
  std::uint32_t text_address = 0;
  std::uint32_t data_address = 0;
  std::uint32_t entry = 0;
};
Sections ReadSections(const std::vector<std::uint8_t>& file);

// Sends the program as the host does: the text with each whole word byte-reversed
// (`reverse` false sends it as stored), then the data. Answers the two replies.
std::vector<Reply> LoadProgram(Driver& driver, const Sections& sections, bool reverse = true);

// A fresh temporary directory, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace tarvo::simtest
