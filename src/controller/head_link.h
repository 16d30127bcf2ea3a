// The head configuration's view of a camera's controller: the head record is
// read and written over the controller's I2C operations and applied partly to
// the controller itself; its pattern files go to the controller's pattern
// store (Micro::AttachPatterns).
//
// Made for one head-record operation under the camera's API lock; the
// controller and the settings must outlive it.
#pragma once

#include "controller/micro.h"
#include "head/head_controller.h"

namespace tarvo {

// The head bus's four I2C operations (HeadBus or HeadController), each passed
// to the controller's own; a head adapter derives from it and adds the rest.
template <class Bus>
class MicroI2CForwarder : public Bus {
 public:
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

 protected:
  explicit MicroI2CForwarder(Micro& micro) : micro_(micro) {}
  Micro& micro_;
};

// The camera's I2C bus alone, over the controller's I2C operations. The
// controller owns one for its potentiometer table; the controller must outlive it.
class MicroHeadBus final : public MicroI2CForwarder<HeadBus> {
 public:
  explicit MicroHeadBus(Micro& micro) : MicroI2CForwarder(micro) {}

  std::int32_t UsbCameraType() override;
  bool IsGalethCamera() override { return micro_.IsGalethCamera(); }
  TarvoStatus SwitchHead(bool on) override { return micro_.SwitchHead(on); }
};

class HeadLink final : public MicroI2CForwarder<HeadController> {
 public:
  HeadLink(Micro& micro, AcqData& settings)
      : MicroI2CForwarder(micro), settings_(settings), bus_(micro) {}

  std::int32_t UsbCameraType() override { return bus_.UsbCameraType(); }
  bool IsGalethCamera() override { return bus_.IsGalethCamera(); }
  TarvoStatus SwitchHead(bool on) override { return bus_.SwitchHead(on); }

  void SetHeadIdentity(std::uint8_t engineVersion, std::uint8_t engineRevision,
                       std::int32_t serialNumber) override;
  void SetUsbModelTypeFlag(std::uint8_t flag) override { micro_.UsbModelTypeFlag = flag; }
  void SetTemperatureOffset(std::int32_t offset) override { micro_.SetTemperatureOffset(offset); }
  void SetPreAmpRegisterValues(std::uint8_t registerBits,
                               const std::array<std::uint8_t, 3>& referenceOffsets) override {
    micro_.SetPreAmpRegisterValues(registerBits, referenceOffsets);
  }
  std::int32_t EMGainToDac(std::int32_t gain) override {
    return micro_.EMGainToDac(settings_, gain);
  }

  // Without an attached pattern store every file counts as unreadable.
  void BeginPatternLoading() override;
  std::int32_t ReadPatternFile(int channel, const std::string& path,
                               const std::string& iniPath) override;
  std::int32_t ReadMasterFile(const std::string& path, const std::string& iniPath) override;
  std::int32_t VerticalShiftRowCount() override;

 private:
  AcqData& settings_;
  MicroHeadBus bus_;
};

}  // namespace tarvo
