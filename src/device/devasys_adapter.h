// The DevaSys USB-I2C/IO adapter: an external I2C bus and I/O ports on USB.
//
// TDevaSysUSBI2CIO binds the adapter's two libraries at run time:
// "usbi2cio.dll" serves instances 0 to 127 and "usbi2cioDep.dll" instances 128
// to 255. Each library function is looked up by name when it is called. When
// neither library is there, no instance opens, every transfer answers
// ST_I2C_NO_ACK and the device count is 0.
//
// An instance opened n times needs n closes before its handle is released; the
// destructor releases every instance still open. Not locked: use it from the
// thread that holds the camera's API lock.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "platform/dynamic_library.h"
#include "tarvo.h"

namespace tarvo {

inline constexpr int kDevaSysInstances = 256;
inline constexpr int kDevaSysInstancesPerLibrary = 128;

// The transfer record that the adapter library takes (its published layout).
struct DevaSysI2CTransfer {
  std::uint8_t type = 0;          // kDevaSysSubAddress8 or kDevaSysSubAddress16
  std::uint8_t slaveAddress = 0;  // the 7-bit device address x 2
  std::uint16_t memoryAddress = 0;
  std::uint16_t count = 0;
  std::array<std::uint8_t, 256> data{};
};
static_assert(sizeof(DevaSysI2CTransfer) == 262);
inline constexpr std::uint8_t kDevaSysSubAddress8 = 1;
inline constexpr std::uint8_t kDevaSysSubAddress16 = 2;

class TDevaSysUSBI2CIO {
 public:
  TDevaSysUSBI2CIO();
  ~TDevaSysUSBI2CIO();
  TDevaSysUSBI2CIO(const TDevaSysUSBI2CIO&) = delete;
  TDevaSysUSBI2CIO& operator=(const TDevaSysUSBI2CIO&) = delete;

  // True when at least one of the libraries loaded.
  bool IsLoaded() const { return libraries_[0] || libraries_[1]; }

  // Opens the first instance from `first` on that answers; its number, or -1.
  int Open(int first);
  // Opens and closes again: the first instance from `first` on that answers, or -1.
  int Probe(int first);
  void Close(int instance);
  // The adapters attached, as both libraries count them.
  int GetDeviceCount() const;

  TarvoStatus WriteByte(int instance, std::int32_t device, std::int32_t reg,
                        std::uint8_t value) const;
  TarvoStatus ReadByte(int instance, std::int32_t device, std::int32_t reg,
                       std::uint8_t& value) const;
  // `data` starts with the register.
  TarvoStatus BurstWrite(int instance, std::int32_t device,
                         std::span<const std::uint8_t> data) const;
  TarvoStatus BurstRead(int instance, std::int32_t device, std::span<std::uint8_t> data) const;

  TarvoStatus ConfigIoPorts(int instance, std::uint32_t configuration) const;
  TarvoStatus GetIoConfig(int instance, std::int32_t& configuration) const;
  TarvoStatus WriteIoPorts(int instance, std::uint32_t data, std::uint32_t mask) const;
  TarvoStatus ReadIoPorts(int instance, std::int32_t& data) const;

 private:
  // The library serving `instance`, when it is loaded.
  const platform::DynamicLibrary* LibraryOf(int instance) const;
  bool IsOpen(int instance) const;
  // A library function for an open instance, or null.
  template <class Function>
  Function* IoFunction(int instance, const char* name) const {
    return IsOpen(instance) ? LibraryOf(instance)->Find<Function>(name) : nullptr;
  }
  bool TryOpen(int instance);
  TarvoStatus Transfer(int instance, const char* function, DevaSysI2CTransfer& record,
                       std::int32_t expected) const;

  std::array<std::unique_ptr<platform::DynamicLibrary>, 2> libraries_;
  std::array<void*, kDevaSysInstances> handles_{};
  std::array<int, kDevaSysInstances> openCounts_{};
};

// One adapter instance of a binding.
class TDevaSysUsbI2CIODevice {
 public:
  TDevaSysUsbI2CIODevice(TDevaSysUSBI2CIO& adapter, int instance)
      : adapter_(adapter), instance_(instance) {}

  int Instance() const { return instance_; }
  TarvoStatus WriteByte(std::int32_t device, std::int32_t reg, std::uint8_t value) const {
    return adapter_.WriteByte(instance_, device, reg, value);
  }
  TarvoStatus ReadByte(std::int32_t device, std::int32_t reg, std::uint8_t& value) const {
    return adapter_.ReadByte(instance_, device, reg, value);
  }
  TarvoStatus BurstWrite(std::int32_t device, std::span<const std::uint8_t> data) const {
    return adapter_.BurstWrite(instance_, device, data);
  }
  TarvoStatus BurstRead(std::int32_t device, std::span<std::uint8_t> data) const {
    return adapter_.BurstRead(instance_, device, data);
  }
  TarvoStatus ConfigIoPorts(std::uint32_t configuration) const {
    return adapter_.ConfigIoPorts(instance_, configuration);
  }
  TarvoStatus GetIoConfig(std::int32_t& configuration) const {
    return adapter_.GetIoConfig(instance_, configuration);
  }
  TarvoStatus WriteIoPorts(std::uint32_t data, std::uint32_t mask) const {
    return adapter_.WriteIoPorts(instance_, data, mask);
  }
  TarvoStatus ReadIoPorts(std::int32_t& data) const {
    return adapter_.ReadIoPorts(instance_, data);
  }

 private:
  TDevaSysUSBI2CIO& adapter_;
  int instance_;
};

}  // namespace tarvo
