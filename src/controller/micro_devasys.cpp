// The external USB-to-I2C adapter, as the controller object offers it.
#include "controller/micro.h"
#include "device/devasys_adapter.h"

namespace tarvo {
namespace {

constexpr std::int32_t kNoAdapter = -1;
// The spectrograph record's flag for the bus it is handed.
constexpr std::uint8_t kCameraBus = 0;
constexpr std::uint8_t kAdapterBus = 1;

}  // namespace

// One device object per adapter attached, each opened from the instance after
// the previous one's, so that each holds its own adapter.
void Micro::CreateDevaSysDevices() {
  devaSysAdapter_ = std::make_unique<TDevaSysUSBI2CIO>();
  devaSysDeviceIndex_ = kNoAdapter;
  const int count = devaSysAdapter_->GetDeviceCount();
  int next = 0;
  for (int i = 0; i < count && next < kDevaSysInstances; ++i) {
    const int instance = devaSysAdapter_->Open(next);
    if (instance < 0) break;
    devaSysDevices_.push_back(std::make_unique<TDevaSysUsbI2CIODevice>(*devaSysAdapter_, instance));
    next = instance + 1;
  }
}

// A USB camera, or a PCI camera beside an attached adapter, talks to its
// accessories through the adapter.
void Micro::ConnectDevaSysAdapter() {
  OpenDevaSysAdapter(!isPci_ || IsDevaSysAdapterPresent() ? 0 : 1);
}

void Micro::ReleaseDevaSysDevices() {
  for (auto& device : devaSysDevices_) {
    const int instance = device->Instance();
    device.reset();
    devaSysAdapter_->Close(instance);
  }
  devaSysDevices_.clear();
  devaSysAdapter_.reset();
}

std::int32_t Micro::DevaSysDeviceCount() const {
  return static_cast<std::int32_t>(devaSysDevices_.size());
}

std::int32_t Micro::OpenDevaSysAdapter(std::int32_t close) {
  if (close == 0 && devaSysDeviceIndex_ < 0) {
    devaSysDeviceIndex_ = devaSysAdapter_->Open(0);
    if (devaSysDeviceIndex_ >= 0) HandSpectrographTheBus();
  } else if (close != 0 && devaSysDeviceIndex_ >= 0) {
    if (spectrograph_) spectrograph_->Record->SetI2CInterface(&MicroI2C(), kCameraBus);
    devaSysAdapter_->Close(devaSysDeviceIndex_);
    devaSysDeviceIndex_ = kNoAdapter;
  }
  return 0;
}

void Micro::SetAccessory(std::unique_ptr<accessories::Quillbay> spectrograph) {
  spectrograph_ = std::move(spectrograph);
  HandSpectrographTheBus();
}

// The spectrograph talks over the adapter while one is open, else over the
// camera's own bus.
void Micro::HandSpectrographTheBus() {
  if (!spectrograph_) return;
  if (devaSysDeviceIndex_ >= 0) {
    spectrograph_->Record->SetI2CInterface(&DevaSysI2C(), kAdapterBus);
  } else {
    spectrograph_->Record->SetI2CInterface(&MicroI2C(), kCameraBus);
  }
}

bool Micro::IsDevaSysAdapterPresent() { return devaSysAdapter_->Probe(0) >= 0; }

TarvoStatus Micro::DevaSysWriteByte(std::int32_t device, std::int32_t reg, std::uint8_t value) {
  if (devaSysDeviceIndex_ < 0) return ST_I2C_NO_ACK;
  return devaSysAdapter_->WriteByte(devaSysDeviceIndex_, device, reg, value);
}

TarvoStatus Micro::DevaSysReadByte(std::int32_t device, std::int32_t reg, std::uint8_t& value) {
  if (devaSysDeviceIndex_ < 0) return ST_I2C_NO_ACK;
  return devaSysAdapter_->ReadByte(devaSysDeviceIndex_, device, reg, value);
}

TarvoStatus Micro::DevaSysBurstWrite(std::int32_t device, std::span<const std::uint8_t> data) {
  if (devaSysDeviceIndex_ < 0) return ST_I2C_NO_ACK;
  return devaSysAdapter_->BurstWrite(devaSysDeviceIndex_, device, data);
}

TarvoStatus Micro::DevaSysBurstRead(std::int32_t device, std::span<std::uint8_t> data) {
  if (devaSysDeviceIndex_ < 0) return ST_I2C_NO_ACK;
  return devaSysAdapter_->BurstRead(devaSysDeviceIndex_, device, data);
}

}  // namespace tarvo
