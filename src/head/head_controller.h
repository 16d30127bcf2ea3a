// What the head configuration needs of a camera's controller.
//
// The head record lives in an EEPROM on the head's I2C bus and, once read, is
// applied partly to the controller itself. The controller layer sits above
// this folder, so it implements these two interfaces and hands itself down;
// nothing here knows how the bytes reach the head.
//
// Every call is made from the thread that holds the camera's API lock; the
// implementations need no lock of their own for the head configuration.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "tarvo.h"

namespace tarvo {

// The camera's I2C bus. Each transfer answers ST_SUCCESS or the status number
// of its failure (ST_I2C_NO_ACK for a device that does not answer). A USB head
// moves its whole EEPROM image as one burst transfer at the image address.
class HeadBus {
 public:
  virtual ~HeadBus() = default;

  // One register of `device`; afterwards the device's address pointer is
  // `reg + 1`, as an EEPROM leaves it.
  virtual TarvoStatus I2CRead(std::int32_t device, std::int32_t reg, std::uint8_t& value) = 0;
  virtual TarvoStatus I2CWrite(std::int32_t device, std::int32_t reg, std::uint8_t value) = 0;
  // Bytes from the device's address pointer on, or bytes sent as they stand
  // (an EEPROM takes the first one or two as the address to write at).
  virtual TarvoStatus I2CBurstRead(std::int32_t device, std::span<std::uint8_t> data) = 0;
  virtual TarvoStatus I2CBurstWrite(std::int32_t device, std::span<const std::uint8_t> data) = 0;

  // The USB camera's type number (0 for a camera on the PCI card).
  virtual std::int32_t UsbCameraType() = 0;
  // Whether the USB camera belongs to the family of USB camera types 5 and 6.
  virtual bool IsGalethCamera() = 0;
  // Powers the USB head's electronics on or off around an EEPROM image write.
  virtual TarvoStatus SwitchHead(bool on) = 0;
};

// The bus together with what applying a head record sets in the controller,
// and the seam through which the record's clock-pattern files are loaded.
class HeadController : public HeadBus {
 public:
  // The head's engine version, revision and serial number.
  virtual void SetHeadIdentity(std::uint8_t engineVersion, std::uint8_t engineRevision,
                               std::int32_t serialNumber) = 0;
  // 1 for a USB head of the QT5 and QR5 models.
  virtual void SetUsbModelTypeFlag(std::uint8_t flag) = 0;
  // The cooler's temperature offset, degrees.
  virtual void SetTemperatureOffset(std::int32_t offset) = 0;
  // The pre-amplifier register values of the Galeth head family.
  virtual void SetPreAmpRegisterValues(std::uint8_t registerBits,
                                       const std::array<std::uint8_t, 3>& referenceOffsets) = 0;
  // The DAC code of EM gain `gain`; negative when the head has no calibration
  // that gives one.
  virtual std::int32_t EMGainToDac(std::int32_t gain) = 0;

  // Loading the clock-pattern files of this camera. BeginPatternLoading drops
  // the patterns loaded before; each read answers 0, or 3 when the file cannot
  // be read (from disk or the built-in archive, by the TryDir rule of
  // `iniPath`). VerticalShiftRowCount answers the clock words of the loaded
  // vertical-shift pattern (8 when there is none).
  virtual void BeginPatternLoading() = 0;
  virtual std::int32_t ReadPatternFile(int channel, const std::string& path,
                                       const std::string& iniPath) = 0;
  virtual std::int32_t ReadMasterFile(const std::string& path, const std::string& iniPath) = 0;
  virtual std::int32_t VerticalShiftRowCount() = 0;
};

}  // namespace tarvo
