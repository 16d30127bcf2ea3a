// The camera firmware's vendor requests to the head's I2C bus.
#include <gtest/gtest.h>

#include <cstring>

#include "sim/usb_fixture.h"

namespace tarvo::simtest::usb {
namespace {

// Nine blocks of 255 bytes make 2295 bytes, which the tests read in a single request.
constexpr std::size_t kImageBlockBytes = 255;
constexpr std::size_t kImageBlocks = 9;
constexpr uint8_t kBusSwitch = 0x11;
constexpr uint8_t kAbsentDevice = 0x33;
constexpr uint8_t kBootFpga = 0xB3;
constexpr uint8_t kFpgaPin = 0xB9;
constexpr uint8_t kSelectBlock = 0xBD;
constexpr uint8_t kEraseFpga = 0xC0;

class UsbRequestsTest : public UsbCameraTest {
 protected:
  // The base class goes first, since booting needs the directory it sets. If the product ID is not
  // 4 the firmware is not running, and the fatal failure keeps GoogleTest from entering the test
  // body.
  void SetUp() override {
    UsbCameraTest::SetUp();
    Attach("usb-spectro");
    handle_ = Open(0);
    BootProfile(handle_, "usb-spectro", "usbcam.hex");
    ASSERT_EQ(ProductId(handle_), 4);
  }

  std::vector<uint8_t> ReadRecordImage() {
    std::vector<uint8_t> image(kImageBlocks * kImageBlockBytes);
    EXPECT_EQ(Request(handle_, true, kRecordEeprom, 8, kRecordDevice, image), kSuccess);
    return image;
  }

  int32_t handle_ = -1;
};

TEST_F(UsbRequestsTest, RegisterWritesAreAcknowledgedAndReadBack) {
  EXPECT_TRUE(WriteRegister(handle_, kHeadLogic, 0x29, 0x5A));
  std::vector<uint8_t> byte(1);
  EXPECT_EQ(Request(handle_, true, kI2C, 0x29, kHeadLogic, byte), kSuccess);
  EXPECT_EQ(byte[0], 0x5A);
  // Looks at the register from the simulator's side as well, so a camera that merely echoed the
  // last write would not pass.
  uint8_t held = 0;
  ASSERT_EQ(tarvo_sim_usb_head_register(0, 0x29, &held), 1);
  EXPECT_EQ(held, 0x5A);
}

TEST_F(UsbRequestsTest, AnAbsentDeviceLeavesWritesUnacknowledgedAndStallsReads) {
  EXPECT_FALSE(WriteRegister(handle_, kAbsentDevice, 0x01, 0x02));
  std::vector<uint8_t> byte(1);
  // A write can succeed and report the missing device through the status afterwards; a read has no
  // byte to return, so the request itself fails.
  EXPECT_EQ(Request(handle_, true, kI2C, 0x01, kAbsentDevice, byte), kFailed);
  EXPECT_EQ(Request(handle_, true, kI2CBurst, 0, kAbsentDevice, byte), kFailed);

  // The fault silences the head logic and the bus switch alike, while the camera still answers the
  // status request. Once it is cleared, the same handle works again without a new boot.
  ASSERT_EQ(tarvo_sim_usb_set_fault(0, TARVO_SIM_USB_FAULT_NO_ACK, 1), 1);
  EXPECT_FALSE(WriteRegister(handle_, kHeadLogic, 0x29, 1));
  EXPECT_EQ(Request(handle_, true, kI2C, 0x29, kHeadLogic, byte), kFailed);
  EXPECT_EQ(Request(handle_, true, kI2C, 0, kBusSwitch, byte), kFailed);
  ASSERT_EQ(tarvo_sim_usb_set_fault(0, TARVO_SIM_USB_FAULT_NO_ACK, 0), 1);
  EXPECT_TRUE(WriteRegister(handle_, kHeadLogic, 0x29, 1));
}

TEST_F(UsbRequestsTest, TheRecordImageComesWholeWithBlockKAt255K) {
  const std::vector<uint8_t> image = ReadRecordImage();
  // Block 0: the maker tag at 0; block 1 (from byte 255): the sensor format at 8.
  EXPECT_EQ(std::memcmp(image.data(), "Tarvo", 5), 0);
  // Joins four bytes, lowest first: 00 04 00 00 is 4 << 8 = 1024. The two fields checked below
  // start at bytes 263 and 267 of the image.
  const auto little32 = [&](std::size_t at) {
    return image[at] | image[at + 1] << 8 | image[at + 2] << 16 | image[at + 3] << 24;
  };
  EXPECT_EQ(little32(kImageBlockBytes + 8), 1024);
  EXPECT_EQ(little32(kImageBlockBytes + 12), 256);
}

TEST_F(UsbRequestsTest, TheRecordTakesWritesOnlyWhileTheHeadFunctionIsOn) {
  // One byte short of the image, 2294 bytes, so the last byte written is at index 2293.
  std::vector<uint8_t> written(kImageBlocks * kImageBlockBytes - 1, 0x6C);
  EXPECT_EQ(Out(handle_, kRecordEeprom, 8, kRecordDevice, written), kSuccess);
  EXPECT_FALSE(LastWriteAcknowledged(handle_));
  // The refused write still returned success, so the unchanged first letter of the maker tag is
  // what proves that nothing was stored.
  EXPECT_EQ(ReadRecordImage()[0], 'T');

  ASSERT_EQ(Out(handle_, kHeadOn, 0, 0, {1}), kSuccess);
  EXPECT_EQ(Out(handle_, kRecordEeprom, 8, kRecordDevice, written), kSuccess);
  // The host sets the bus switch again around each request to the EEPROM, its
  // status request included; the status is still the EEPROM's.
  EXPECT_EQ(Out(handle_, kI2C, 8, kBusSwitch, {0xC3}), kSuccess);
  EXPECT_EQ(Out(handle_, kI2C, 8, kBusSwitch, {0xC3}), kSuccess);
  EXPECT_TRUE(LastWriteAcknowledged(handle_));
  ASSERT_EQ(Out(handle_, kHeadOff, 0, 0, {0}), kSuccess);
  const std::vector<uint8_t> image = ReadRecordImage();
  EXPECT_EQ(image[0], 0x6C);
  EXPECT_EQ(image[written.size() - 1], 0x6C);

  // With the head function off again the write is refused, although reading still works. The
  // switch write after it must not turn the status into an acknowledgement.
  EXPECT_EQ(Out(handle_, kRecordEeprom, 8, kRecordDevice, {0x00}), kSuccess);
  EXPECT_EQ(Out(handle_, kI2C, 8, kBusSwitch, {0xC3}), kSuccess);
  EXPECT_FALSE(LastWriteAcknowledged(handle_));
  std::vector<uint8_t> switch_byte(1);
  EXPECT_EQ(Request(handle_, true, kI2C, 0, kBusSwitch, switch_byte), kSuccess);
  // Shows that the switch did take its write, so the missing acknowledgement above belongs to the
  // EEPROM.
  EXPECT_EQ(switch_byte[0], 0xC3);
}

TEST_F(UsbRequestsTest, OnlyVendorRequestsToTheDeviceAreServed) {
  std::vector<uint8_t> version(4);
  // Built by hand because Request fixes the type to vendor and the recipient to the device. Each
  // case has one wrong field: first the type, then the recipient, and last an unknown request
  // number in an otherwise valid block.
  std::array<uint8_t, 10> setup = {1, 0, 0, 0, kFirmwareVersion, 0, 0, 0, 0, 0};  // standard type
  uint32_t transferred = 0;
  EXPECT_EQ(_mobRigVendorRequest(handle_, 4, &transferred, version.data(), setup.data()), kFailed);
  setup[1] = 2;
  setup[2] = 1;  // to an interface
  EXPECT_EQ(_mobRigVendorRequest(handle_, 4, &transferred, version.data(), setup.data()), kFailed);
  EXPECT_EQ(Request(handle_, true, 0xEE, 0, 0, version), kFailed);
}

TEST_F(UsbRequestsTest, TheFpgaMemoryIsErasedProgrammedBootedAndReadBack) {
  const auto pin = [&] {
    // Starts at 0xEE so that a byte left unfilled cannot pass for a pin level of 0 or 1.
    std::vector<uint8_t> byte(1, 0xEE);
    EXPECT_EQ(Request(handle_, true, kFpgaPin, 0, 0, byte), kSuccess);
    return byte[0];
  };
  // Selects a page, then reads 512 bytes from it over the bulk pipe. Pages count 256 bytes, so
  // page 2 starts at byte 512 and consecutive blocks are two pages apart.
  const auto block = [&](uint16_t page) {
    std::vector<uint8_t> bytes(512);
    EXPECT_EQ(Out(handle_, kSelectBlock, 0, page), kSuccess);
    EXPECT_EQ(_mobRigBulkTransferIn(handle_, bytes.data(), 512), kSuccess);
    return bytes;
  };
  std::vector<uint8_t> image(32768);
  // Adding i / 512 makes the blocks differ: block 0 starts with 0 and block 1 with 1. With i alone
  // every block would be the same, as 512 is a multiple of 256, and a misplaced block would go
  // unnoticed.
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i / 512 + i);

  EXPECT_EQ(pin(), 1);
  EXPECT_EQ(_mobRigBulkTransferOut(handle_, image.data(), 512), kFailed);  // not started
  ASSERT_EQ(Out(handle_, kEraseFpga, 0, 0), kSuccess);
  EXPECT_EQ(pin(), 1);  // the FPGA keeps its configuration until it boots
  // Booting from the erased memory leaves the FPGA without a configuration, and the pin drops to
  // 0.
  ASSERT_EQ(Out(handle_, kBootFpga, 0, 0), kSuccess);
  EXPECT_EQ(pin(), 0);

  // With value and index 0 and no data, this request starts the programming; the bulk write that
  // failed above is now accepted.
  ASSERT_EQ(Out(handle_, kRecordEeprom, 0, 0), kSuccess);
  ASSERT_EQ(_mobRigBulkTransferOut(handle_, image.data(), 32768), kSuccess);
  ASSERT_EQ(Out(handle_, kBootFpga, 0, 0), kSuccess);
  EXPECT_EQ(pin(), 1);
  EXPECT_EQ(block(0), std::vector<uint8_t>(image.begin(), image.begin() + 512));
  EXPECT_EQ(block(2), std::vector<uint8_t>(image.begin() + 512, image.begin() + 1024));
  // Page 128 starts at 128 * 256 = 32768, the first byte after the image, and still reads as
  // erased.
  EXPECT_EQ(block(128)[0], 0xFF);  // beyond what was programmed

  // Programming again without an erase only clears bits: 0x0F over 0x00 stays 0x00.
  ASSERT_EQ(Out(handle_, kRecordEeprom, 0, 0), kSuccess);
  std::vector<uint8_t> over(512, 0x0F);
  ASSERT_EQ(_mobRigBulkTransferOut(handle_, over.data(), 512), kSuccess);
  EXPECT_EQ(block(0)[0], image[0] & 0x0F);
  EXPECT_EQ(Out(handle_, kSelectBlock, 0, 4096), kFailed);  // beyond the memory
}

}  // namespace
}  // namespace tarvo::simtest::usb
