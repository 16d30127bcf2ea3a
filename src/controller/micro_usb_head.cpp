// The serial number of a USB camera's head, read from its EEPROM image while
// the camera is being opened.
//
// At that point the head record is only looked at, not applied: the settings
// get the record when the camera is started. The reader below therefore lets
// the record reach the bus and nothing else of the controller.
#include <string>

#include "controller/micro.h"
#include "head/head_controller.h"
#include "head/head_record.h"
#include "settings/acq_data.h"

namespace tarvo {
namespace {

class HeadImageReader final : public HeadController {
 public:
  HeadImageReader(Micro& micro, std::int32_t usbType) : micro_(micro), usbType_(usbType) {}

  TarvoStatus I2CRead(std::int32_t device, std::int32_t reg, std::uint8_t& value) override {
    return micro_.I2CRead(device, reg, value);
  }
  TarvoStatus I2CWrite(std::int32_t device, std::int32_t reg, std::uint8_t value) override {
    return micro_.I2CWrite(device, reg, value);
  }
  TarvoStatus I2CBurstRead(std::int32_t device, std::span<std::uint8_t> data) override {
    return micro_.I2CBurstRead(device, data);
  }
  TarvoStatus I2CBurstWrite(std::int32_t device, std::span<const std::uint8_t> data) override {
    return micro_.I2CBurstWrite(device, data);
  }
  std::int32_t UsbCameraType() override { return usbType_; }
  bool IsGalethCamera() override { return usbType_ == 5 || usbType_ == 6; }
  TarvoStatus SwitchHead(bool) override { return ST_SUCCESS; }  // nothing is written

  // The record is read, not applied.
  void SetHeadIdentity(std::uint8_t, std::uint8_t, std::int32_t) override {}
  void SetUsbModelTypeFlag(std::uint8_t) override {}
  void SetTemperatureOffset(std::int32_t) override {}
  void SetPreAmpRegisterValues(std::uint8_t, const std::array<std::uint8_t, 3>&) override {}
  std::int32_t EMGainToDac(std::int32_t) override { return -1; }
  void BeginPatternLoading() override {}
  std::int32_t ReadPatternFile(int, const std::string&, const std::string&) override {
    return kHeadRecordPatternMissing;
  }
  std::int32_t ReadMasterFile(const std::string&, const std::string&) override {
    return kHeadRecordPatternMissing;
  }
  std::int32_t VerticalShiftRowCount() override { return 8; }

 private:
  Micro& micro_;
  std::int32_t usbType_;
};

}  // namespace

// The image is read into a copy of the settings: its reader marks the QT5 and
// QR5 models in the settings it is given, which the real application of the
// record does later.
bool Micro::ReadUsbHeadIdentity(const AcqData& settings, std::string& instrumentVersion) {
  AcqData scratch = settings;
  scratch.IsUSB = 1;
  HeadImageReader reader(*this, UsbProductId());
  EEVexaData record(reader, scratch);
  if (record.ReadImage() == kHeadRecordTransferFailed) return false;
  instrumentVersion = record.InstrumentVersionInfo;
  return true;
}

}  // namespace tarvo
