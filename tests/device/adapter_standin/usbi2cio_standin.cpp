// A stand-in for the I2C adapter's first library ("usbi2cio"), for the tests of
// its binding. It serves the adapters that the test attaches, acknowledges
// every byte unless told otherwise, answers reads with bytes 0xA0, 0xA1, ...
// and keeps the last transfer record it was given. An instance opens once.
#include <cstdint>
#include <cstring>

#include "tarvo.h"

namespace {

// The adapter's transfer record, as the adapter's own interface lays it out.
struct TransferRecord {
  std::uint8_t type;
  std::uint8_t slaveAddress;
  std::uint16_t memoryAddress;
  std::uint16_t count;
  std::uint8_t data[256];
};

constexpr int kInstances = 128;
int attached = 0;
int acknowledgedBytes = -1;  // -1: all
bool openTable[kInstances] = {};
TransferRecord last = {};
int transfers = 0;

void* HandleOf(int instance) {
  return reinterpret_cast<void*>(static_cast<std::intptr_t>(instance + 1));
}
int InstanceOf(void* handle) {
  return static_cast<int>(reinterpret_cast<std::intptr_t>(handle)) - 1;
}
void* const kInvalid = reinterpret_cast<void*>(static_cast<std::intptr_t>(-1));

std::int32_t Acknowledged(std::int32_t count) {
  return acknowledgedBytes < 0 || acknowledgedBytes > count ? count : acknowledgedBytes;
}

}  // namespace

extern "C" {

// Test control.
TARVO_API void standin_attach(int adapters, int acknowledged) {
  attached = adapters;
  acknowledgedBytes = acknowledged;
  std::memset(openTable, 0, sizeof openTable);
  last = {};
  transfers = 0;
}
TARVO_API int standin_open_instances() {
  int count = 0;
  for (bool isOpen : openTable) count += isOpen ? 1 : 0;
  return count;
}
TARVO_API int standin_transfers() { return transfers; }
TARVO_API void standin_last_transfer(std::uint8_t* type, std::uint8_t* slave,
                                     std::uint16_t* address, std::uint16_t* count,
                                     std::uint8_t* data) {
  *type = last.type;
  *slave = last.slaveAddress;
  *address = last.memoryAddress;
  *count = last.count;
  std::memcpy(data, last.data, sizeof last.data);
}

// The adapter library.
TARVO_API void* TARVO_CALL DAPI_OpenDeviceInstance(const char* name, std::uint8_t instance) {
  if (std::strcmp(name, "UsbI2cIo") != 0 || instance >= attached || openTable[instance]) {
    return kInvalid;
  }
  openTable[instance] = true;
  return HandleOf(instance);
}

TARVO_API std::int32_t TARVO_CALL DAPI_CloseDeviceInstance(void* handle) {
  const int instance = InstanceOf(handle);
  if (instance < 0 || instance >= kInstances || !openTable[instance]) return 0;
  openTable[instance] = false;
  return 1;
}

TARVO_API std::uint32_t TARVO_CALL DAPI_GetDeviceCount(const char* name) {
  // Only the low byte is the count.
  return std::strcmp(name, "UsbI2cIo") == 0 ? 0xABCD00u | static_cast<std::uint32_t>(attached) : 0u;
}

TARVO_API std::int32_t TARVO_CALL DAPI_WriteI2c(void* handle, TransferRecord* record) {
  if (!openTable[InstanceOf(handle)]) return 0;
  last = *record;
  ++transfers;
  return Acknowledged(record->count);
}

TARVO_API std::int32_t TARVO_CALL DAPI_ReadI2c(void* handle, TransferRecord* record) {
  if (!openTable[InstanceOf(handle)]) return 0;
  last = *record;
  ++transfers;
  for (int i = 0; i < record->count; ++i) record->data[i] = static_cast<std::uint8_t>(0xA0 + i);
  return Acknowledged(record->count);
}

TARVO_API std::int32_t TARVO_CALL DAPI_ReadIoPorts(void* handle, std::int32_t* data) {
  if (!openTable[InstanceOf(handle)]) return 0;
  *data = 0x5A;
  return 1;
}

}  // extern "C"
