// A camera head for the head-record tests: the EEPROM chips behind the bus,
// behaving as the chips do, and the controller's side of applying a record.
//
// The EEPROM comes in one of the three forms: eight 256-byte devices at 0x50
// to 0x57 (a one-register read or a burst write sets the address pointer,
// reads and writes move it on within the device), one 2048-byte device at
// 0x51 whose burst writes start with two address bytes, or a USB head's image
// that the firmware moves whole (a write's first byte is the firmware's, the
// rest is the image). The PCI chips take data only while register 0xFB of
// device 0x70 is 1; the USB head only while it is switched on.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "head/head_controller.h"

namespace tarvo::test {

enum class EepromForm { kNone, kEightDevices, kTwoByteAddress, kUsb };

enum class Transfer { kRead, kWrite, kBurstRead, kBurstWrite };

class FakeHead final : public HeadController {
 public:
  static constexpr std::size_t kBlockSize = 256;
  static constexpr std::size_t kBlocks = 8;

  explicit FakeHead(EepromForm form) : form_(form) {}

  // ---- The EEPROM
  EepromForm form() const { return form_; }
  // Block k of the PCI forms (k < 8).
  std::array<std::uint8_t, kBlockSize>& Block(std::size_t k) { return blocks_[k]; }
  // The USB head's image.
  std::vector<std::uint8_t>& UsbImage() { return usbImage_; }
  void FillAll(std::uint8_t value);

  // A transfer for which `failWhen` answers true fails with ST_I2C_NO_ACK
  // and moves nothing.
  std::function<bool(Transfer, std::int32_t device)> failWhen;

  // ---- What the library did
  bool writeEnabled() const { return writeEnable_ == 1; }
  std::int32_t writeEnableChanges = 0;
  // The fake clock's time at every write that reached an EEPROM.
  std::vector<std::uint64_t> eepromWriteTimes;
  std::int32_t eepromTransfers = 0;  // of any kind
  std::vector<std::vector<std::uint8_t>> bursts0x0D;
  std::vector<bool> headSwitches;
  std::vector<std::pair<std::int32_t, std::vector<std::uint8_t>>> otherBursts;

  // ---- The controller's values
  std::int32_t usbCameraType = 0;
  bool galeth = false;
  std::uint8_t engineVersion = 0;
  std::uint8_t engineRevision = 0;
  std::int32_t serialNumber = -1;
  std::uint8_t usbModelTypeFlag = 0;
  std::int32_t temperatureOffset = 0;
  std::uint8_t preAmpBits = 0;
  std::array<std::uint8_t, 3> preAmpOffsets{};
  std::int32_t emGainDac = 0;  // what EMGainToDac answers

  // ---- The pattern files
  std::vector<std::string> patternFilesRead;            // "channel:path", then "master:path"
  std::map<std::string, std::int32_t> unreadableFiles;  // path -> code
  std::int32_t rowClocks = 8;

  // HeadBus
  TarvoStatus I2CRead(std::int32_t device, std::int32_t reg, std::uint8_t& value) override;
  TarvoStatus I2CWrite(std::int32_t device, std::int32_t reg, std::uint8_t value) override;
  TarvoStatus I2CBurstRead(std::int32_t device, std::span<std::uint8_t> data) override;
  TarvoStatus I2CBurstWrite(std::int32_t device, std::span<const std::uint8_t> data) override;
  std::int32_t UsbCameraType() override { return usbCameraType; }
  bool IsGalethCamera() override { return galeth; }
  TarvoStatus SwitchHead(bool on) override;

  // HeadController
  void SetHeadIdentity(std::uint8_t version, std::uint8_t revision, std::int32_t serial) override;
  void SetUsbModelTypeFlag(std::uint8_t flag) override { usbModelTypeFlag = flag; }
  void SetTemperatureOffset(std::int32_t offset) override { temperatureOffset = offset; }
  void SetPreAmpRegisterValues(std::uint8_t bits,
                               const std::array<std::uint8_t, 3>& offsets) override;
  std::int32_t EMGainToDac(std::int32_t) override { return emGainDac; }
  void BeginPatternLoading() override { patternFilesRead.clear(); }
  std::int32_t ReadPatternFile(int channel, const std::string& path,
                               const std::string& iniPath) override;
  std::int32_t ReadMasterFile(const std::string& path, const std::string& iniPath) override;
  std::int32_t VerticalShiftRowCount() override { return rowClocks; }

 private:
  static constexpr std::int32_t kFirstDevice = 0x50;
  static constexpr std::int32_t kTwoByteDevice = 0x51;

  bool Fails(Transfer kind, std::int32_t device);
  bool IsEeprom(std::int32_t device) const;
  // The bytes of a PCI device and its address pointer.
  std::uint8_t& At(std::int32_t device, std::size_t address);
  std::size_t& PointerOf(std::int32_t device);
  std::size_t Span(std::int32_t device) const;
  void NoteEepromWrite();

  EepromForm form_;
  std::array<std::array<std::uint8_t, kBlockSize>, kBlocks> blocks_{};
  std::array<std::size_t, kBlocks> pointers_{};
  std::size_t twoBytePointer_ = 0;
  std::vector<std::uint8_t> usbImage_;
  std::uint8_t writeEnable_ = 0;
  bool headOn_ = false;
};

}  // namespace tarvo::test
