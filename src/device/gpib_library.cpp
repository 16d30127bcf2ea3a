// The binding of the GPIB bus library.
#include <memory>
#include <mutex>
#include <vector>

#include "device/gpib_bus.h"
#include "platform/dynamic_library.h"
#include "tarvo.h"

namespace tarvo {
namespace {

struct GpibEntries {
  void(TARVO_CALL* SendIFC)(std::int32_t board) = nullptr;
  void(TARVO_CALL* EnableRemote)(std::int32_t board, const std::uint16_t* addresses) = nullptr;
  void(TARVO_CALL* Send)(std::int32_t board, std::uint16_t address, const void* data,
                         std::int32_t count, std::int32_t endMode) = nullptr;
  void(TARVO_CALL* Receive)(std::int32_t board, std::uint16_t address, void* buffer,
                            std::int32_t count, std::int32_t termination) = nullptr;
  // The library's status words, exported as data.
  const volatile std::int32_t* ibsta = nullptr;
  const volatile std::int32_t* iberr = nullptr;
  const volatile std::int32_t* ibcntl = nullptr;

  bool Complete() const {
    return SendIFC && EnableRemote && Send && Receive && ibsta && iberr && ibcntl;
  }
};

class GpibLibrary final : public GpibBus {
 public:
  GpibLibrary(std::unique_ptr<platform::DynamicLibrary> library, const GpibEntries& entries)
      : library_(std::move(library)), entries_(entries) {}

  GpibResult SendIFC(std::int32_t board) override {
    std::lock_guard lock(lock_);
    entries_.SendIFC(board);
    return Status();
  }

  GpibResult EnableRemote(std::int32_t board, std::span<const std::uint16_t> addresses) override {
    // The library reads up to the end mark, so one is always there.
    std::vector<std::uint16_t> list(addresses.begin(), addresses.end());
    if (list.empty() || list.back() != gpib::kNoAddress) list.push_back(gpib::kNoAddress);
    std::lock_guard lock(lock_);
    entries_.EnableRemote(board, list.data());
    return Status();
  }

  GpibResult Send(std::int32_t board, std::uint16_t address, std::string_view text,
                  std::int32_t endMode) override {
    std::lock_guard lock(lock_);
    entries_.Send(board, address, text.data(), static_cast<std::int32_t>(text.size()), endMode);
    return Status();
  }

  GpibResult Receive(std::int32_t board, std::uint16_t address, std::span<std::uint8_t> buffer,
                     std::int32_t termination) override {
    std::lock_guard lock(lock_);
    entries_.Receive(board, address, buffer.data(), static_cast<std::int32_t>(buffer.size()),
                     termination);
    GpibResult result = Status();
    // A library that reports more than it was given room for is not believed.
    if (result.count < 0) result.count = 0;
    if (static_cast<std::size_t>(result.count) > buffer.size()) {
      result.count = static_cast<std::int32_t>(buffer.size());
    }
    return result;
  }

 private:
  GpibResult Status() const { return {*entries_.ibsta, *entries_.iberr, *entries_.ibcntl}; }

  std::unique_ptr<platform::DynamicLibrary> library_;
  GpibEntries entries_;
  std::mutex lock_;
};

template <class Pointer>
void Resolve(const platform::DynamicLibrary& library, const char* name, Pointer& entry) {
  entry = reinterpret_cast<Pointer>(library.Symbol(name));
}

std::unique_ptr<GpibBus> LoadGpibLibrary() {
  std::unique_ptr<platform::DynamicLibrary> library =
      platform::DynamicLibrary::Load(gpib::kLibraryName);
  if (!library) return nullptr;
  GpibEntries entries;
  Resolve(*library, "SendIFC", entries.SendIFC);
  Resolve(*library, "EnableRemote", entries.EnableRemote);
  Resolve(*library, "Send", entries.Send);
  Resolve(*library, "Receive", entries.Receive);
  Resolve(*library, "ibsta", entries.ibsta);
  Resolve(*library, "iberr", entries.iberr);
  Resolve(*library, "ibcntl", entries.ibcntl);
  if (!entries.Complete()) return nullptr;
  return std::make_unique<GpibLibrary>(std::move(library), entries);
}

}  // namespace

GpibBus* GetGpibBus() {
  static const std::unique_ptr<GpibBus> bus = LoadGpibLibrary();
  return bus.get();
}

}  // namespace tarvo
