#include "device/devasys_adapter.h"

#include <algorithm>
#include <cstdint>

namespace tarvo {
namespace {

constexpr const char* kLibraryNames[2] = {"usbi2cio.dll", "usbi2cioDep.dll"};
// The device name both libraries open and count their adapters by.
constexpr const char* kDeviceName = "UsbI2cIo";

// The libraries' functions, called with the system's standard convention.
using OpenInstanceFunction = void* TARVO_CALL(const char* name, std::uint8_t instance);
using CloseInstanceFunction = std::int32_t TARVO_CALL(void* handle);
using DeviceCountFunction = std::uint32_t TARVO_CALL(const char* name);
using TransferFunction = std::int32_t TARVO_CALL(void* handle, DevaSysI2CTransfer* record);
using ConfigIoFunction = std::int32_t TARVO_CALL(void* handle, std::uint32_t configuration);
using ReadWordFunction = std::int32_t TARVO_CALL(void* handle, std::int32_t* result);
using WriteIoFunction = std::int32_t TARVO_CALL(void* handle, std::uint32_t data,
                                                std::uint32_t mask);

// The system's own "no device" handle value.
// NOLINTNEXTLINE(performance-no-int-to-ptr)
void* const kInvalidHandle = reinterpret_cast<void*>(static_cast<std::intptr_t>(-1));

bool IsInstance(int instance) { return instance >= 0 && instance < kDevaSysInstances; }

DevaSysI2CTransfer Record(std::uint8_t type, std::int32_t device, std::int32_t subAddress,
                          std::size_t count) {
  DevaSysI2CTransfer record;
  record.type = type;
  record.slaveAddress = static_cast<std::uint8_t>(device * 2);
  record.memoryAddress = static_cast<std::uint16_t>(subAddress);
  record.count = static_cast<std::uint16_t>(count);
  return record;
}

}  // namespace

TDevaSysUSBI2CIO::TDevaSysUSBI2CIO() {
  handles_.fill(kInvalidHandle);
  for (int i = 0; i < 2; ++i) libraries_[i] = platform::DynamicLibrary::Load(kLibraryNames[i]);
}

TDevaSysUSBI2CIO::~TDevaSysUSBI2CIO() {
  for (int instance = 0; instance < kDevaSysInstances; ++instance) {
    if (openCounts_[instance] == 0) continue;
    openCounts_[instance] = 1;
    Close(instance);
  }
}

const platform::DynamicLibrary* TDevaSysUSBI2CIO::LibraryOf(int instance) const {
  return libraries_[instance < kDevaSysInstancesPerLibrary ? 0 : 1].get();
}

bool TDevaSysUSBI2CIO::IsOpen(int instance) const {
  return IsInstance(instance) && openCounts_[instance] > 0;
}

// An instance that is open already is counted once more rather than opened
// again, so that its first handle is the one released at the last close.
bool TDevaSysUSBI2CIO::TryOpen(int instance) {
  if (openCounts_[instance] > 0) {
    ++openCounts_[instance];
    return true;
  }
  const platform::DynamicLibrary* library = LibraryOf(instance);
  auto* open = library ? library->Find<OpenInstanceFunction>("DAPI_OpenDeviceInstance") : nullptr;
  if (open == nullptr) return false;
  void* handle =
      open(kDeviceName, static_cast<std::uint8_t>(instance % kDevaSysInstancesPerLibrary));
  if (handle == kInvalidHandle) return false;
  handles_[instance] = handle;
  openCounts_[instance] = 1;
  return true;
}

int TDevaSysUSBI2CIO::Open(int first) {
  if (!IsInstance(first)) return -1;
  for (int instance = first; instance < kDevaSysInstancesPerLibrary; ++instance) {
    if (TryOpen(instance)) return instance;
  }
  for (int instance = std::max(first, kDevaSysInstancesPerLibrary); instance < kDevaSysInstances;
       ++instance) {
    if (TryOpen(instance)) return instance;
  }
  return -1;
}

int TDevaSysUSBI2CIO::Probe(int first) {
  const int instance = Open(first);
  if (instance >= 0) Close(instance);
  return instance;
}

void TDevaSysUSBI2CIO::Close(int instance) {
  if (!IsInstance(instance) || openCounts_[instance] == 0) return;
  if (--openCounts_[instance] > 0) return;
  const platform::DynamicLibrary* library = LibraryOf(instance);
  if (auto* close =
          library ? library->Find<CloseInstanceFunction>("DAPI_CloseDeviceInstance") : nullptr) {
    close(handles_[instance]);
  }
  handles_[instance] = kInvalidHandle;
}

int TDevaSysUSBI2CIO::GetDeviceCount() const {
  int count = 0;
  for (const auto& library : libraries_) {
    auto* countDevices =
        library ? library->Find<DeviceCountFunction>("DAPI_GetDeviceCount") : nullptr;
    if (countDevices) count += static_cast<int>(countDevices(kDeviceName) & 0xFF);
  }
  return count;
}

TarvoStatus TDevaSysUSBI2CIO::Transfer(int instance, const char* function,
                                       DevaSysI2CTransfer& record, std::int32_t expected) const {
  if (!IsOpen(instance)) return ST_I2C_NO_ACK;
  auto* transfer = LibraryOf(instance)->Find<TransferFunction>(function);
  if (transfer == nullptr) return ST_I2C_NO_ACK;
  return transfer(handles_[instance], &record) == expected ? ST_SUCCESS : ST_I2C_NO_ACK;
}

TarvoStatus TDevaSysUSBI2CIO::WriteByte(int instance, std::int32_t device, std::int32_t reg,
                                        std::uint8_t value) const {
  DevaSysI2CTransfer record = Record(kDevaSysSubAddress8, device, reg, 1);
  record.data[0] = value;
  return Transfer(instance, "DAPI_WriteI2c", record, 1);
}

TarvoStatus TDevaSysUSBI2CIO::ReadByte(int instance, std::int32_t device, std::int32_t reg,
                                       std::uint8_t& value) const {
  DevaSysI2CTransfer record = Record(kDevaSysSubAddress8, device, reg, 1);
  const TarvoStatus status = Transfer(instance, "DAPI_ReadI2c", record, 1);
  if (status == ST_SUCCESS) value = record.data[0];
  return status;
}

// The first byte is the sub-address; the rest are the data, which must fit the
// record.
TarvoStatus TDevaSysUSBI2CIO::BurstWrite(int instance, std::int32_t device,
                                         std::span<const std::uint8_t> data) const {
  if (data.empty()) return ST_I2C_NO_ACK;
  if (data.size() == 1) return WriteByte(instance, device, data[0], data[0]);
  const std::span<const std::uint8_t> payload = data.subspan(1);
  if (payload.size() > DevaSysI2CTransfer{}.data.size()) return ST_I2C_NO_ACK;
  const std::uint8_t type = data.size() == 2 ? kDevaSysSubAddress8 : kDevaSysSubAddress16;
  DevaSysI2CTransfer record = Record(type, device, data[0], payload.size());
  std::copy(payload.begin(), payload.end(), record.data.begin());
  return Transfer(instance, "DAPI_WriteI2c", record, static_cast<std::int32_t>(payload.size()));
}

// The read carries no sub-address of its own: the device reads on from where
// it stands.
TarvoStatus TDevaSysUSBI2CIO::BurstRead(int instance, std::int32_t device,
                                        std::span<std::uint8_t> data) const {
  if (data.size() > DevaSysI2CTransfer{}.data.size()) return ST_I2C_NO_ACK;
  DevaSysI2CTransfer record = Record(kDevaSysSubAddress16, device, 0, data.size());
  const TarvoStatus status =
      Transfer(instance, "DAPI_ReadI2c", record, static_cast<std::int32_t>(data.size()));
  if (status == ST_SUCCESS) std::copy_n(record.data.begin(), data.size(), data.begin());
  return status;
}

TarvoStatus TDevaSysUSBI2CIO::ConfigIoPorts(int instance, std::uint32_t configuration) const {
  auto* configure = IoFunction<ConfigIoFunction>(instance, "DAPI_ConfigIoPorts");
  return configure && configure(handles_[instance], configuration) != 0 ? ST_SUCCESS
                                                                        : ST_I2C_NO_ACK;
}

TarvoStatus TDevaSysUSBI2CIO::GetIoConfig(int instance, std::int32_t& configuration) const {
  auto* read = IoFunction<ReadWordFunction>(instance, "DAPI_GetIoConfig");
  return read && read(handles_[instance], &configuration) != 0 ? ST_SUCCESS : ST_I2C_NO_ACK;
}

TarvoStatus TDevaSysUSBI2CIO::WriteIoPorts(int instance, std::uint32_t data,
                                           std::uint32_t mask) const {
  auto* write = IoFunction<WriteIoFunction>(instance, "DAPI_WriteIoPorts");
  return write && write(handles_[instance], data, mask) != 0 ? ST_SUCCESS : ST_I2C_NO_ACK;
}

TarvoStatus TDevaSysUSBI2CIO::ReadIoPorts(int instance, std::int32_t& data) const {
  auto* read = IoFunction<ReadWordFunction>(instance, "DAPI_ReadIoPorts");
  return read && read(handles_[instance], &data) != 0 ? ST_SUCCESS : ST_I2C_NO_ACK;
}

}  // namespace tarvo
