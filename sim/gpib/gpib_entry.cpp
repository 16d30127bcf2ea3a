// The bus calls of the simulated GPIB library and its control functions.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "gpib_sim_control.h"
#include "profile_list.h"
#include "sim_generators.h"

// The status words of the last call, as the library exports them.
extern "C" {
__attribute__((visibility("default"))) int32_t ibsta = 0;
__attribute__((visibility("default"))) int32_t iberr = 0;
__attribute__((visibility("default"))) int32_t ibcntl = 0;
}

namespace tarvo::sim {
namespace {

constexpr int32_t kStatusError = 0x8000;
constexpr int32_t kStatusTimeout = 0x4000;
constexpr int32_t kStatusEnd = 0x2000;
constexpr int32_t kStatusComplete = 0x0100;
constexpr int32_t kErrorNoListener = 2;
constexpr int32_t kErrorArgument = 4;
constexpr int32_t kErrorAborted = 6;  // a read that timed out
constexpr int32_t kErrorNoBoard = 7;
constexpr int kBoard = 0;
constexpr uint16_t kNoAddress = 0xFFFF;
constexpr int32_t kEndWithNewline = 1;
constexpr int kDefaultAddress = 12;
constexpr int kHighestAddress = 30;

struct Bus {
  std::mutex lock;
  bool configured = false;
  std::map<int, SimGenerator> generators;
  std::vector<std::pair<int, std::string>> texts;
  int calls = 0;
};

Bus& TheBus() {
  static Bus bus;
  return bus;
}

// Until a test attaches generators, a "pci-gated" camera comes with one.
void ConfigureFromEnvironment(Bus& bus) {
  if (bus.configured) return;
  bus.configured = true;
  const char* profiles = std::getenv("TARVO_SIM_PROFILES");
  if (profiles == nullptr) return;
  for (std::string_view name : SplitProfileList(profiles)) {
    if (name == "pci-gated") {
      bus.generators.insert_or_assign(kDefaultAddress, SimGenerator(TARVO_SIM_GPIB_DT));
    }
  }
}

void SetStatus(int32_t status, int32_t error, int32_t count) {
  ibsta = status;
  iberr = error;
  ibcntl = count;
}

void Fail(int32_t error) { SetStatus(kStatusError, error, 0); }

// Starts a call: false (with the status set) when the board is not there.
bool Begin(Bus& bus, int board) {
  ConfigureFromEnvironment(bus);
  ++bus.calls;
  if (board != kBoard) {
    Fail(kErrorNoBoard);
    return false;
  }
  return true;
}

SimGenerator* Find(Bus& bus, int address) {
  auto it = bus.generators.find(address);
  return it == bus.generators.end() ? nullptr : &it->second;
}

}  // namespace
}  // namespace tarvo::sim

using tarvo::sim::TheBus;

extern "C" {

__attribute__((visibility("default"))) void SendIFC(int32_t board) {
  auto& bus = TheBus();
  std::lock_guard lock(bus.lock);
  if (!tarvo::sim::Begin(bus, board)) return;
  tarvo::sim::SetStatus(tarvo::sim::kStatusComplete, 0, 0);
}

__attribute__((visibility("default"))) void EnableRemote(int32_t board, const uint16_t* list) {
  auto& bus = TheBus();
  std::lock_guard lock(bus.lock);
  if (!tarvo::sim::Begin(bus, board)) return;
  if (list == nullptr) return tarvo::sim::Fail(tarvo::sim::kErrorArgument);
  for (; *list != tarvo::sim::kNoAddress; ++list) {
    if (tarvo::sim::Find(bus, *list) == nullptr) {
      return tarvo::sim::Fail(tarvo::sim::kErrorNoListener);
    }
  }
  tarvo::sim::SetStatus(tarvo::sim::kStatusComplete, 0, 0);
}

__attribute__((visibility("default"))) void Send(int32_t board, uint16_t address, const void* data,
                                                 int32_t count, int32_t end_mode) {
  auto& bus = TheBus();
  std::lock_guard lock(bus.lock);
  if (!tarvo::sim::Begin(bus, board)) return;
  if (data == nullptr || count < 0) return tarvo::sim::Fail(tarvo::sim::kErrorArgument);
  tarvo::sim::SimGenerator* generator = tarvo::sim::Find(bus, address);
  if (generator == nullptr) return tarvo::sim::Fail(tarvo::sim::kErrorNoListener);
  std::string text(static_cast<const char*>(data), static_cast<std::size_t>(count));
  bus.texts.emplace_back(address, text);
  if (end_mode == tarvo::sim::kEndWithNewline) text += '\n';
  generator->Receive(text);
  tarvo::sim::SetStatus(tarvo::sim::kStatusComplete | tarvo::sim::kStatusEnd, 0, count);
}

__attribute__((visibility("default"))) void Receive(int32_t board, uint16_t address, void* buffer,
                                                    int32_t count, int32_t /*termination*/) {
  auto& bus = TheBus();
  std::lock_guard lock(bus.lock);
  if (!tarvo::sim::Begin(bus, board)) return;
  if (buffer == nullptr || count < 0) return tarvo::sim::Fail(tarvo::sim::kErrorArgument);
  tarvo::sim::SimGenerator* generator = tarvo::sim::Find(bus, address);
  if (generator == nullptr) return tarvo::sim::Fail(tarvo::sim::kErrorNoListener);
  std::string& answer = generator->Answer();
  if (answer.empty()) {
    return tarvo::sim::SetStatus(tarvo::sim::kStatusError | tarvo::sim::kStatusTimeout,
                                 tarvo::sim::kErrorAborted, 0);
  }
  const std::size_t taken = std::min(answer.size(), static_cast<std::size_t>(count));
  std::memcpy(buffer, answer.data(), taken);
  answer.erase(0, taken);
  const int32_t end = answer.empty() ? tarvo::sim::kStatusEnd : 0;
  tarvo::sim::SetStatus(tarvo::sim::kStatusComplete | end, 0, static_cast<int32_t>(taken));
}

void tarvo_sim_gpib_clear(void) {
  auto& bus = TheBus();
  std::lock_guard lock(bus.lock);
  bus.configured = true;
  bus.generators.clear();
  bus.texts.clear();
  bus.calls = 0;
}

int tarvo_sim_gpib_attach(int address, int model) {
  if (address < 1 || address > tarvo::sim::kHighestAddress) return 0;
  if (model < TARVO_SIM_GPIB_DT || model > TARVO_SIM_GPIB_SCPI) return 0;
  auto& bus = TheBus();
  std::lock_guard lock(bus.lock);
  bus.configured = true;
  bus.generators.insert_or_assign(address, tarvo::sim::SimGenerator(model));
  return 1;
}

int tarvo_sim_gpib_text_count(void) {
  auto& bus = TheBus();
  std::lock_guard lock(bus.lock);
  return static_cast<int>(bus.texts.size());
}

int tarvo_sim_gpib_text(int index, int* address, char* text, int size) {
  auto& bus = TheBus();
  std::lock_guard lock(bus.lock);
  if (index < 0 || static_cast<std::size_t>(index) >= bus.texts.size()) return -1;
  const auto& [to, sent] = bus.texts[static_cast<std::size_t>(index)];
  if (address != nullptr) *address = to;
  if (text != nullptr && size > 0) {
    const std::size_t copied = std::min(sent.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(text, sent.data(), copied);
    text[copied] = '\0';
  }
  return static_cast<int>(sent.size());
}

int tarvo_sim_gpib_gate(int address, int64_t* delay_ps, int64_t* width_ps) {
  auto& bus = TheBus();
  std::lock_guard lock(bus.lock);
  tarvo::sim::ConfigureFromEnvironment(bus);
  const tarvo::sim::SimGenerator* generator = tarvo::sim::Find(bus, address);
  if (generator == nullptr) return 0;
  if (delay_ps != nullptr) *delay_ps = generator->DelayPs();
  if (width_ps != nullptr) *width_ps = generator->WidthPs();
  return 1;
}

int tarvo_sim_gpib_delay_count(int address) {
  auto& bus = TheBus();
  std::lock_guard lock(bus.lock);
  tarvo::sim::ConfigureFromEnvironment(bus);
  const tarvo::sim::SimGenerator* generator = tarvo::sim::Find(bus, address);
  return generator == nullptr ? -1 : static_cast<int>(generator->Delays().size());
}

int tarvo_sim_gpib_delay(int address, int index, int64_t* delay_ps) {
  auto& bus = TheBus();
  std::lock_guard lock(bus.lock);
  const tarvo::sim::SimGenerator* generator = tarvo::sim::Find(bus, address);
  if (generator == nullptr || index < 0 ||
      static_cast<std::size_t>(index) >= generator->Delays().size()) {
    return 0;
  }
  if (delay_ps != nullptr) *delay_ps = generator->Delays()[static_cast<std::size_t>(index)];
  return 1;
}

int tarvo_sim_gpib_call_count(void) {
  auto& bus = TheBus();
  std::lock_guard lock(bus.lock);
  return bus.calls;
}

}  // extern "C"
