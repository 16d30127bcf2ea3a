#include "sim/sim_test_driver.h"

#include <condition_variable>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <random>

namespace tarvo::simtest {
namespace {

constexpr std::uint32_t kResultWord = 0x1234;
constexpr std::uint32_t kFirstSharedWord = 0x5000;
std::uint32_t result_word = 0;

struct Shared {
  void* memory;
  std::size_t bytes;
};

// What the host knows; the driver calls it from the card's thread too.
struct HostState {
  std::mutex mutex;
  std::condition_variable event_set;
  std::map<std::uint32_t, Shared> memory;
  std::uint32_t next_word = kFirstSharedWord;
  std::map<std::uint32_t, std::uint32_t> events;
};

HostState& State() {
  static HostState state;
  return state;
}

void RecordEvent(std::uint32_t word) {
  HostState& state = State();
  {
    std::lock_guard lock(state.mutex);
    ++state.events[word];
  }
  state.event_set.notify_all();
}

void* Resolve(std::uint32_t word, std::uint32_t bytes) {
  if (word == kResultWord) return bytes <= sizeof result_word ? &result_word : nullptr;
  HostState& state = State();
  std::lock_guard lock(state.mutex);
  auto found = state.memory.find(word);
  if (found == state.memory.end() || bytes > found->second.bytes) return nullptr;
  return found->second.memory;
}

const TarvoDriverHost kHost{1, RecordEvent, Resolve};

std::uint32_t BigEndian(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
  return std::uint32_t{bytes[offset]} << 24 | std::uint32_t{bytes[offset + 1]} << 16 |
         std::uint32_t{bytes[offset + 2]} << 8 | bytes[offset + 3];
}

std::uint32_t ByteReversed(std::uint32_t word) {
  return word >> 24 | (word >> 8 & 0xFF00) | (word << 8 & 0xFF0000) | word << 24;
}

std::vector<std::uint8_t> Slice(const std::vector<std::uint8_t>& file, std::uint32_t offset,
                                std::uint32_t size) {
  return {file.begin() + offset, file.begin() + offset + size};
}

}  // namespace

const TarvoDriverHost* TestHost() { return &kHost; }

std::uint32_t ShareMemory(void* memory, std::size_t bytes) {
  HostState& state = State();
  std::lock_guard lock(state.mutex);
  std::uint32_t word = state.next_word++;
  state.memory[word] = {memory, bytes};
  return word;
}

void UnshareMemory(std::uint32_t word) {
  HostState& state = State();
  std::lock_guard lock(state.mutex);
  state.memory.erase(word);
}

std::uint32_t EventCount(std::uint32_t word) {
  HostState& state = State();
  std::lock_guard lock(state.mutex);
  return state.events[word];
}

bool WaitForEvent(std::uint32_t word, std::uint32_t count, std::chrono::milliseconds timeout) {
  HostState& state = State();
  std::unique_lock lock(state.mutex);
  return state.event_set.wait_for(lock, timeout, [&] { return state.events[word] >= count; });
}

void ForgetEvents() {
  HostState& state = State();
  std::lock_guard lock(state.mutex);
  state.events.clear();
}

std::uint32_t Checksum(const std::vector<std::uint32_t>& words) {
  std::uint32_t sum = 0;
  for (std::uint32_t word : words) sum += word;
  return sum;
}

Driver::Driver(int card) {
  std::string name = "\\\\.\\QELTR" + std::to_string(card + 1);
  handle_ = tarvo_driver_open(name.c_str(), TestHost());
}

Driver::~Driver() {
  if (handle_ >= 0) tarvo_driver_close(handle_);
}

int Driver::Control(std::uint32_t code, const std::vector<std::uint32_t>& in, std::size_t out_words,
                    std::vector<std::uint32_t>* out) {
  std::vector<std::uint32_t> reply(out_words);
  std::uint32_t returned = 0;
  int result =
      tarvo_driver_control(handle_, code, in.data(), static_cast<std::uint32_t>(4 * in.size()),
                           reply.data(), static_cast<std::uint32_t>(4 * out_words), &returned);
  reply.resize(returned / 4);
  if (out != nullptr) *out = reply;
  return result;
}

std::optional<std::uint32_t> Driver::ReadRegister(std::uint32_t reg) {
  std::vector<std::uint32_t> out;
  if (Control(kReadRegister, {reg}, 1, &out) != 1 || out.size() != 1) return std::nullopt;
  return out[0];
}

bool Driver::WriteRegister(std::uint32_t reg, std::uint32_t value) {
  return Control(kWriteRegister, {reg, value}, 0) == 1;
}

void Driver::WriteMailbox(int mailbox, std::uint32_t value) {
  Control(kWriteMailbox, {static_cast<std::uint32_t>(mailbox - 1), value}, 0);
}

// The card writes the word into the caller's result word, named by its address word.
std::uint32_t Driver::ReadMailbox(int mailbox) {
  result_word = 0xDEADBEEF;
  Control(kReadMailbox, {static_cast<std::uint32_t>(mailbox + 3), kResultWord}, 0);
  return result_word;
}

std::vector<Reply> Driver::Exchange(const Command& command,
                                    const std::optional<std::vector<std::uint32_t>>& data,
                                    std::optional<std::uint32_t> checksum,
                                    std::size_t max_replies) {
  for (int mailbox = 4; mailbox >= 1; --mailbox) WriteMailbox(mailbox, command[mailbox - 1]);
  if (data) {
    for (std::uint32_t word : *data) {
      if ((MailboxStatus() & 0xF) != 0) return {};  // the card did not take the last word
      WriteMailbox(1, word);
    }
    WriteMailbox(1, checksum.value_or(Checksum(*data)));
  }
  std::vector<Reply> replies;
  while (replies.size() < max_replies && IncomingFull(2)) {
    replies.push_back({ReadMailbox(2), ReadMailbox(3), ReadMailbox(4)});
  }
  return replies;
}

std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::vector<std::uint32_t> StoredWords(const std::vector<std::uint8_t>& bytes) {
  std::vector<std::uint32_t> words((bytes.size() + 3) / 4);
  for (std::size_t i = 0; i < bytes.size(); ++i)
    words[i / 4] |= std::uint32_t{bytes[i]} << (8 * (i % 4));
  return words;
}

// File header 20 bytes, optional header 28 bytes from offset 20, section headers of
// 40 bytes from offset 48: name at 0, physical address at 8, size at 16, raw data
// offset at 20, flags at 36.
Sections ReadSections(const std::vector<std::uint8_t>& file) {
  Sections sections;
  sections.entry = BigEndian(file, 36);
  std::uint32_t count = std::uint32_t{file[2]} << 8 | file[3];
  for (std::uint32_t i = 0; i < count; ++i) {
    std::size_t header = 48 + 40 * i;
    std::uint32_t address = BigEndian(file, header + 8);
    std::uint32_t size = BigEndian(file, header + 16);
    std::uint32_t offset = BigEndian(file, header + 20);
    std::uint32_t flags = BigEndian(file, header + 36);
    if (flags & 0x20) {
      sections.text = Slice(file, offset, size);
      sections.text_address = address;
    }
    if (flags & 0x40) {
      sections.data = Slice(file, offset, size);
      sections.data_address = address;
    }
  }
  return sections;
}

std::vector<Reply> LoadProgram(Driver& driver, const Sections& sections, bool reverse) {
  auto text_size = static_cast<std::uint32_t>(sections.text.size());
  auto data_size = static_cast<std::uint32_t>(sections.data.size());
  std::vector<std::uint32_t> text = StoredWords(sections.text);
  if (reverse) {
    for (std::size_t i = 0; i < text_size / 4; ++i) text[i] = ByteReversed(text[i]);
  }
  std::vector<Reply> replies =
      driver.Exchange({1, text_size, sections.text_address, sections.entry}, text);
  std::vector<Reply> data =
      driver.Exchange({6, data_size, sections.data_address, 0}, StoredWords(sections.data));
  replies.insert(replies.end(), data.begin(), data.end());
  return replies;
}

TempDir::TempDir() {
  std::random_device random;
  path_ = std::filesystem::temp_directory_path() / ("tarvo-sim-test-" + std::to_string(random()));
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace tarvo::simtest
