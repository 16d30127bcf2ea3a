// A USB camera's side of the controller object, against a camera that arrives
// with or without its firmware: downloads, the pause while it enumerates
// again, the description, the head's serial number, the refusals of a camera
// that can't be used, and reads from its head that fail.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "api/usb_fake_camera.h"
#include "controller/micro.h"
#include "settings/acq_data.h"
#include "support/fake_clock.h"

namespace tarvo::test {
namespace {

constexpr char kDirectory[] = "C:\\camera";

class UsbController : public ::testing::Test {
 protected:
  UsbController() {
    dir_ = std::filesystem::temp_directory_path() /
           ("tarvo-usb-controller-" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::create_directories(dir_);
    std::ofstream(dir_ / "detector.ini") << "[System]\n";
    settings_.IsUSB = 1;
  }
  ~UsbController() override {
    micro_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  // A controller object over a USB camera that announces `productId`.
  UsbFakeCamera& MakeCamera(std::int32_t productId, std::int32_t productIdWithFirmware) {
    MicroSetup setup;
    setup.IniPath = (dir_ / "detector.ini").string();
    setup.Records = &records_;
    setup.UsbCameraCount = 1;
    setup.MakeDevice = [this](DeviceKind kind, CameraRecords& records, DeviceOwner& owner,
                              std::int32_t) -> std::unique_ptr<Device> {
      if (kind != DeviceKind::kUsb) return nullptr;
      auto camera = std::make_unique<UsbFakeCamera>(records, owner, events_);
      camera_ = camera.get();
      return camera;
    };
    micro_ = std::make_unique<Micro>(std::move(setup));
    camera_->productId = productId;
    camera_->productIdWithFirmware = productIdWithFirmware;
    return *camera_;
  }

  std::vector<std::string> Downloads() const {
    std::vector<std::string> found;
    std::copy_if(events_.begin(), events_.end(), std::back_inserter(found),
                 [](const std::string& e) { return e.rfind("LoadFirmware", 0) == 0; });
    return found;
  }

  // A head EEPROM image whose identity block carries the maker tag and
  // `instrumentVersion` (bytes 0-9 and 11-18).
  static std::vector<std::uint8_t> HeadImage(const std::string& instrumentVersion) {
    std::vector<std::uint8_t> image(9 * 255, 0);
    const std::string tag = "Tarvo";
    std::copy(tag.begin(), tag.end(), image.begin());
    std::copy(instrumentVersion.begin(), instrumentVersion.end(), image.begin() + 11);
    return image;
  }

  ScopedFakeClock clock_;
  std::filesystem::path dir_;
  CameraRecords records_;
  std::vector<std::string> events_;
  UsbFakeCamera* camera_ = nullptr;  // owned by micro_
  std::unique_ptr<Micro> micro_;
  AcqData settings_;
};

TEST_F(UsbController, CameraWithoutFirmwareGetsItsFamilysFileThenEnumeratesAgain) {
  struct Case {
    std::int32_t arriving, running;
    const char* file;
    const char* description;
  };
  const Case cases[] = {{1, 4, "usbcam.hex", "Tarvo Omro"},
                        {3, 4, "usbcam.hex", "Tarvo Omro"},
                        {5, 6, "galeth.hex", "Tarvo Galeth"},
                        {7, 8, "dexbox.hex", "Tarvo Dexbox"},
                        {9, 10, "pryzm.hex", "Tarvo USB Pryzm"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    events_.clear();
    MakeCamera(c.arriving, c.running);
    const std::uint64_t start = clock_->NowMs();

    ASSERT_EQ(micro_->BringUpUsbCamera(kDirectory, settings_, 1), ST_SUCCESS);
    ASSERT_GE(events_.size(), 2u);
    // The download, and only after the pause the re-enumeration.
    EXPECT_EQ(events_[0], std::string("LoadFirmware ") + c.file + " in " + kDirectory);
    EXPECT_EQ(events_[1], "RefreshUSB");
    EXPECT_EQ(Downloads().size(), 1u);
    EXPECT_GE(clock_->NowMs() - start, 3000u);
    EXPECT_EQ(camera_->productId, c.running);
    EXPECT_EQ(micro_->identity.Description, c.description);
    EXPECT_TRUE(micro_->IsUsb());
  }
}

TEST_F(UsbController, CameraRunningItsFirmwareIsNotDownloadedTo) {
  MakeCamera(4, 4);
  EXPECT_EQ(micro_->BringUpUsbCamera(kDirectory, settings_, 1), ST_SUCCESS);
  EXPECT_TRUE(Downloads().empty());
}

TEST_F(UsbController, ThreeDownloadsWithoutEffectGiveUp) {
  MakeCamera(5, 6).ignoresDownloads = true;
  EXPECT_EQ(micro_->BringUpUsbCamera(kDirectory, settings_, 1), ST_LOAD_FAILED);
  EXPECT_EQ(Downloads().size(), 3u);
  // Nothing after the last re-enumeration: the camera is not read or sized.
  EXPECT_EQ(events_.back(), "RefreshUSB");
}

TEST_F(UsbController, FullSpeedConnectionIsRefused) {
  MakeCamera(4, 4).maxPacketSize = 64;
  EXPECT_EQ(micro_->BringUpUsbCamera(kDirectory, settings_, 1), ST_USB_LIMIT);
}

TEST_F(UsbController, HeadSerialNumberComesFromTheRecordsInstrumentVersion) {
  struct Case {
    bool answers;
    std::string version;
    std::uint32_t serial;
  };
  const Case cases[] = {
      {true, "SN04711", 4711},  // the first run of digits
      {true, "none", 0},        // a text without digits
      {false, "SN04711", 0},    // an image that can't be read
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version + (c.answers ? "" : " unread"));
    UsbFakeCamera& camera = MakeCamera(4, 4);
    camera.eepromAnswers = c.answers;
    camera.eepromImage = HeadImage(c.version);
    settings_.USBFirmwareIds.fill(99);
    ASSERT_EQ(micro_->BringUpUsbCamera(kDirectory, settings_, 1), ST_SUCCESS);
    EXPECT_EQ(settings_.USBFirmwareIds[0], c.serial);
    EXPECT_EQ(settings_.USBFirmwareIds[1], 0u);
    EXPECT_EQ(settings_.USBFirmwareIds[3], 99u);  // only the first three are cleared
  }
}

// When the firmware does not run by the check, the host program's copy is
// sent once and the camera is looked at up to five times, a second apart.
TEST_F(UsbController, FirmwareCheckDownloadsOnceAndLooksFiveTimes) {
  MakeCamera(5, 6).ignoresDownloads = true;
  const std::uint64_t start = clock_->NowMs();
  EXPECT_EQ(micro_->UploadUsbFirmware(settings_), 1);
  ASSERT_EQ(Downloads().size(), 1u);
  EXPECT_NE(Downloads()[0].find("galeth.hex in "), std::string::npos);
  // One re-enumeration before the check, five after the download.
  EXPECT_EQ(std::count(events_.begin(), events_.end(), "RefreshUSB"), 6);
  EXPECT_GE(clock_->NowMs() - start, 5000u);
}

TEST_F(UsbController, StorageModeIsRefusedOnAUsbCamera) {
  MakeCamera(4, 4);
  AcqData a;
  a.AcqMode = 1;
  a.ReadoutAreas = {{1, 256, 1024, 1, 256, 1}};
  a.NumberReadoutAreas = 1;
  micro_->SetImageSize(1024);
  micro_->SetStorageMode(1);
  events_.clear();
  EXPECT_EQ(micro_->PrepareAcquisition(a), ST_INVALID_MODE);
  EXPECT_TRUE(events_.empty());  // nothing reached the device

  micro_->SetStorageMode(0);
  EXPECT_NE(micro_->PrepareAcquisition(a), ST_INVALID_MODE);
  EXPECT_NE(std::find(events_.begin(), events_.end(), "SetTriggerMode 0"), events_.end());
}

TEST_F(UsbController, ReadsFromTheHeadWhoseTransferFailedAnswerNoAcknowledge) {
  UsbFakeCamera& camera = MakeCamera(4, 4);
  std::uint8_t value = 0;
  std::vector<std::uint8_t> burst(4, 0);
  EXPECT_EQ(micro_->I2CRead(0x70, 0x23, value), ST_SUCCESS);
  EXPECT_EQ(value, 0x5A);
  EXPECT_EQ(micro_->I2CBurstRead(0x51, burst), ST_SUCCESS);

  camera.eepromAnswers = false;
  EXPECT_EQ(micro_->I2CRead(0x70, 0x23, value), ST_I2C_NO_ACK);
  EXPECT_EQ(micro_->I2CBurstRead(0x51, burst), ST_I2C_NO_ACK);
}

}  // namespace
}  // namespace tarvo::test
