// The head record of a USB head: the camera firmware moves the whole EEPROM
// as one image of 9 blocks of 255 bytes (16 on USB camera type 10).
//
// On reading, block k is the 256 bytes from byte 255 k, so the last byte of
// a block is the first of the next. On writing, the image starts with the
// byte 8 and block k is placed from byte 1 + 255 k, so a block's last byte
// gives way to the next block's first. Heads in the field hold their images
// this way, so both are kept as they are.
//
// Blocks 0 identity, 1 settings, 2 to 4 calibration, 5 high-resolution
// offsets; on the Galeth family and type 10 then the first output's speed
// records, on type 10 the intensifier page, and with two outputs the second
// output's speed records, each in the next block.
#include <algorithm>
#include <vector>

#include "head/head_controller.h"
#include "head/head_record.h"
#include "platform/text.h"
#include "settings/acq_data.h"

namespace tarvo {
namespace {

constexpr std::size_t kUsbBlockStride = 255;
constexpr std::size_t kUsbBlocks = 9;
constexpr std::size_t kIntensifiedUsbBlocks = 16;
constexpr std::int32_t kIntensifiedUsbType = 10;
constexpr std::uint8_t kImageWriteLead = 8;
constexpr std::size_t kFirstCalibrationBlock = 2;
constexpr std::size_t kOffsetBlock = 5;
constexpr std::size_t kFirstOptionalBlock = 6;

// Which optional blocks a USB head's image holds.
struct UsbLayout {
  std::size_t blocks = kUsbBlocks;
  bool speedRecords = false;  // the first output's, and the second's with two outputs
  bool intensifierPage = false;
  bool secondOutput = false;
};

UsbLayout LayoutOf(HeadBus& bus, const AcqData& settings) {
  const bool intensified = bus.UsbCameraType() == kIntensifiedUsbType;
  UsbLayout layout;
  layout.blocks = intensified ? kIntensifiedUsbBlocks : kUsbBlocks;
  layout.speedRecords = intensified || bus.IsGalethCamera();
  layout.intensifierPage = intensified;
  layout.secondOutput = layout.speedRecords && settings.NoSensorOutputs == 2;
  return layout;
}

// Block k of an image read from the head; bytes past the image read as 0.
EepromPage BlockOf(const std::vector<std::uint8_t>& image, std::size_t k) {
  EepromPage page{};
  const std::size_t start = std::min(kUsbBlockStride * k, image.size());
  const std::size_t count = std::min(kEepromPageSize, image.size() - start);
  std::copy_n(image.begin() + static_cast<std::ptrdiff_t>(start), count, page.begin());
  return page;
}

// Puts a packed block into the image to write, as far as the image reaches.
void PlaceBlock(std::vector<std::uint8_t>& image, std::size_t k, const EepromPage& page) {
  const std::size_t start = std::min(1 + kUsbBlockStride * k, image.size());
  const std::size_t count = std::min(kEepromPageSize, image.size() - start);
  std::copy_n(page.begin(), count, image.begin() + static_cast<std::ptrdiff_t>(start));
}

}  // namespace

std::int32_t EEVexaData::ReadUsbImage() {
  const UsbLayout layout = LayoutOf(controller_, settings_);
  std::vector<std::uint8_t> image(layout.blocks * kUsbBlockStride);
  if (controller_.I2CBurstRead(EepromAddress, image) != ST_SUCCESS) {
    return kHeadRecordTransferFailed;
  }
  const std::int32_t tag = UnpackIdentityPage(BlockOf(image, 0));
  if (ModelType == "QT5" || ModelType == "QR5") {
    settings_.USBModelFlag = 1;
    controller_.SetUsbModelTypeFlag(1);
  }
  UnpackSettingsPage(BlockOf(image, 1));
  for (std::string& prefix : PatternPrefix) {
    if (prefix.empty() || !IsAsciiLetter(prefix.front())) prefix.clear();
  }
  for (std::size_t g = 0; g < kGainSets; ++g) {
    UnpackChannelCalPage(BlockOf(image, kFirstCalibrationBlock + g), static_cast<int>(g));
  }
  UnpackOffsetPage(BlockOf(image, kOffsetBlock));
  std::size_t next = kFirstOptionalBlock;
  if (layout.speedRecords) UnpackSpeedTables(BlockOf(image, next++), 0);
  if (layout.intensifierPage) UnpackIntensifierPage(BlockOf(image, next++));
  if (layout.secondOutput) UnpackSpeedTables(BlockOf(image, next++), 1);
  return tag;
}

std::int32_t EEVexaData::ReadFromUsbCamera() {
  if (ReadUsbImage() == kHeadRecordTransferFailed) return kHeadRecordTransferFailed;
  SendIntensifierTempOffset();
  return Apply(settings_);
}

std::int32_t EEVexaData::WriteToUsbCamera() {
  const UsbLayout layout = LayoutOf(controller_, settings_);
  std::vector<std::uint8_t> image(layout.blocks * kUsbBlockStride);
  image[0] = kImageWriteLead;
  std::size_t next = 0;
  auto place = [&](auto pack) {
    EepromPage page{};
    pack(std::span<std::uint8_t>(page));
    PlaceBlock(image, next++, page);
  };
  place([&](std::span<std::uint8_t> p) { PackIdentityPage(p); });
  place([&](std::span<std::uint8_t> p) { PackSettingsPage(p); });
  for (int g = 0; g < static_cast<int>(kGainSets); ++g) {
    place([&](std::span<std::uint8_t> p) { PackChannelCalPage(p, g); });
  }
  place([&](std::span<std::uint8_t> p) { PackOffsetPage(p); });
  if (layout.speedRecords) place([&](std::span<std::uint8_t> p) { PackSpeedTables(p, 0); });
  if (layout.intensifierPage) {
    place([&](std::span<std::uint8_t> p) { PackIntensifierPage(p); });
    SendIntensifierTempOffset();
  }
  if (layout.secondOutput) place([&](std::span<std::uint8_t> p) { PackSpeedTables(p, 1); });

  const bool ok = controller_.SwitchHead(true) == ST_SUCCESS &&
                  controller_.I2CBurstWrite(EepromAddress, image) == ST_SUCCESS;
  // The image is in the EEPROM or not by now; switching off does not change that.
  controller_.SwitchHead(false);
  return ok ? Apply(settings_) : kHeadRecordTransferFailed;
}

}  // namespace tarvo
