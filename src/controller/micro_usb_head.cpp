// The serial number of a USB camera's head, read from its EEPROM image while
// the camera is being opened.
//
// At that point the head record is only looked at, not applied: the settings
// get the record when the camera is started. The reader below therefore lets
// the record reach the bus and nothing else of the controller.
#include <string>

#include "controller/head_link.h"
#include "controller/micro.h"
#include "device/usb_camera_types.h"
#include "head/head_controller.h"
#include "head/head_record.h"
#include "settings/acq_data.h"

namespace tarvo {
namespace {

class HeadImageReader final : public MicroI2CForwarder<HeadController> {
 public:
  HeadImageReader(Micro& micro, std::int32_t usbType)
      : MicroI2CForwarder(micro), usbType_(usbType) {}

  std::int32_t UsbCameraType() override { return usbType_; }
  bool IsGalethCamera() override { return IsGalethType(usbType_); }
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
