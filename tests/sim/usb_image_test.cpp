// Images from the head through the camera's image memory and bulk pipe.
//
// The head runs a program of ours, written out here in the sequencer's download
// form: three exposures of the ramp scene, then ten pixels of the bottom row and
// ten of the other rows binned. The usb-spectro sensor has six dark columns at the
// left and no dark rows at the bottom, so the pixels are, by hand (pixel value
// (x + 3y + 7k) mod 251 in exposure k):
//   0 x 6, then for x = 1..4 the sum over k = 1..3 of x + 3 + 7k = 3x + 51;
//   0 x 6, then for x = 1..4 the sum over y = 2..256 and k = 1..3, above 65535.
// A restart of the program takes exposures 4 to 6: 3x + 114.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "sim/usb_fixture.h"
#include "sim_control.h"

namespace tarvo::simtest::usb {
namespace {

using namespace std::chrono_literals;

// The sequencer's download: 512 pattern words of 6 bytes, then loop blocks 1 to 5
// of 128 instructions of 4 bytes.
constexpr std::size_t kDownloadBytes = 512 * 6 + 5 * 128 * 4;
constexpr std::size_t kProgramsAt = 512 * 6;
constexpr std::size_t kChunk = 48;
constexpr uint64_t kLastWord = uint64_t{1} << 44;
constexpr uint8_t kLastInBlock = 0x02;
constexpr uint8_t kBlockEnd = 0x80;

// Clock lines.
constexpr uint64_t kShift = 1 << 0, kConvert = 1 << 1, kResetNode = 1 << 2, kClearRegister = 1 << 3,
                   kExposing = 1 << 8, kRowDown = 1 << 16;
// Pattern addresses.
enum : uint8_t { kClear, kExpose, kGap, kRow, kSkip, kPixel };

constexpr uint32_t kPixels = 20;
constexpr uint16_t kImageByteCount = 2 * kPixels;
constexpr uint32_t kTransfer = 1024;
constexpr uint8_t kStartLine = 0x1A;
constexpr uint8_t kSequencerRun = 0x23;
constexpr uint8_t kArmDownload = 0x1B;
constexpr uint8_t kRun = 0x31;

std::vector<uint8_t> Program() {
  std::vector<uint8_t> image(kDownloadBytes, 0);
  const auto word = [&](uint8_t address, uint64_t lines) {
    const uint64_t bits = lines | kLastWord;
    for (int i = 0; i < 6; ++i)
      image[address * 6u + i] = static_cast<uint8_t>(bits >> (40 - 8 * i));
  };
  word(kClear, kClearRegister | kResetNode);
  word(kExpose, kExposing);
  word(kGap, 0);
  word(kRow, kRowDown);
  word(kSkip, kResetNode | kShift);
  word(kPixel, kConvert | kShift);
  const std::vector<std::pair<uint8_t, uint16_t>> block1 = {
      {kClear, 1}, {kExpose, 1}, {kGap, 1},   {kExpose, 1}, {kGap, 1},  {kExpose, 1}, {kRow, 1},
      {kSkip, 1},  {kPixel, 10}, {kClear, 1}, {kRow, 255},  {kSkip, 1}, {kPixel, 10}};
  for (std::size_t i = 0; i < block1.size(); ++i) {
    uint8_t* at = &image[kProgramsAt + 4 * i];
    at[0] = block1[i].first;
    at[1] = i + 1 == block1.size() ? kLastInBlock : 0;
    at[2] = static_cast<uint8_t>(block1[i].second - 1);
    at[3] = static_cast<uint8_t>((block1[i].second - 1) >> 8);
  }
  // Blocks 2 to 5: one instruction each, running the block below once.
  for (std::size_t block = 1; block < 5; ++block) image[kProgramsAt + 512 * block] = kBlockEnd;
  return image;
}

std::vector<uint8_t> Expected(uint32_t first_k) {
  std::vector<uint8_t> bytes(kTransfer, 0);
  const auto put = [&](std::size_t pixel, uint32_t value) {
    bytes[2 * pixel] = static_cast<uint8_t>(value >> 8);
    bytes[2 * pixel + 1] = static_cast<uint8_t>(value);
  };
  for (uint32_t x = 1; x <= 4; ++x) {
    uint32_t row = 0;
    uint64_t binned = 0;
    for (uint32_t k = first_k; k < first_k + 3; ++k) {
      row += (x + 3 + 7 * k) % 251;
      for (uint32_t y = 2; y <= 256; ++y) binned += (x + 3 * y + 7 * k) % 251;
    }
    EXPECT_GT(binned, 65535u);
    put(6 + x - 1, row);
    put(16 + x - 1, 0xFFFF);
  }
  return bytes;
}

class UsbImageTest : public UsbCameraTest {
 protected:
  void SetUp() override {
    UsbCameraTest::SetUp();
    Attach("usb-spectro");
    ASSERT_EQ(tarvo_sim_usb_set_scene(0, TARVO_SIM_SCENE_RAMP), 1);
    handle_ = Open(0);
    BootProfile(handle_, "usb-spectro", "usbcam.hex");
    const std::vector<uint8_t> program = Program();
    for (std::size_t at = 0; at < program.size(); at += kChunk) {
      ASSERT_TRUE(WriteRegister(handle_, kHeadLogic, kArmDownload, 0x30));
      const auto end =
          program.begin() + static_cast<std::ptrdiff_t>(std::min(at + kChunk, program.size()));
      ASSERT_EQ(Out(handle_, kI2CBurst, 0, kHeadLogic,
                    {program.begin() + static_cast<std::ptrdiff_t>(at), end}),
                kSuccess);
      ASSERT_TRUE(LastWriteAcknowledged(handle_));
    }
    ASSERT_TRUE(WriteRegister(handle_, kHeadLogic, kSequencerRun, kRun));
  }

  void Start() {
    ASSERT_EQ(Out(handle_, kImageBytes, 0, kImageByteCount), kSuccess);
    ASSERT_TRUE(WriteRegister(handle_, kHeadLogic, kStartLine, kRun));
  }

  // Polls as the host does until the camera says an image is ready.
  bool WaitForImage() {
    for (int i = 0; i < 5000; ++i) {
      uint8_t ready = 0xFF;
      EXPECT_EQ(_mobRigBulkTransferIn(handle_, &ready, 1), kSuccess);
      if (ready == 1) return true;
      EXPECT_EQ(ready, 0);
      std::this_thread::sleep_for(1ms);
    }
    return false;
  }

  std::vector<uint8_t> Read(uint32_t bytes, int32_t expected = kSuccess) {
    std::vector<uint8_t> image(bytes, 0xEE);
    EXPECT_EQ(_mobRigBulkTransferIn(handle_, image.data(), bytes), expected);
    return image;
  }

  TarvoSimUsbCameraState State() {
    TarvoSimUsbCameraState state{};
    EXPECT_EQ(tarvo_sim_usb_camera_state(0, &state), 1);
    return state;
  }

  int32_t handle_ = -1;
};

TEST_F(UsbImageTest, AnImageIsTheHeadsPixelsBigEndianSaturatedAndZeroFilled) {
  Start();
  ASSERT_TRUE(WaitForImage());
  EXPECT_EQ(Read(kTransfer), Expected(1));

  // The program has ended: nothing more until the start line restarts it.
  uint8_t ready = 0xFF;
  EXPECT_EQ(_mobRigBulkTransferIn(handle_, &ready, 1), kSuccess);
  EXPECT_EQ(ready, 0);
  ASSERT_TRUE(WriteRegister(handle_, kHeadLogic, kStartLine, kRun));
  ASSERT_TRUE(WaitForImage());
  EXPECT_EQ(Read(kTransfer), Expected(4));
  EXPECT_EQ(State().images_sent, 2u);
}

TEST_F(UsbImageTest, ATransferTakesPartOfAnImageButNeverMoreThanIsLeft) {
  Start();
  ASSERT_TRUE(WaitForImage());
  const std::vector<uint8_t> expected = Expected(1);
  std::vector<uint8_t> first = Read(512);
  EXPECT_TRUE(std::equal(first.begin(), first.end(), expected.begin()));
  std::vector<uint8_t> rest = Read(1024, kFailed);
  EXPECT_TRUE(std::equal(rest.begin(), rest.begin() + 512, expected.begin() + 512));
  EXPECT_EQ(rest[512], 0xEE);
}

TEST_F(UsbImageTest, AFailedTransferLosesItsImageAndTheNextOneComes) {
  ASSERT_EQ(tarvo_sim_usb_fail_image_transfer(0, 1), 1);
  Start();
  ASSERT_TRUE(WaitForImage());
  Read(kTransfer, kFailed);
  EXPECT_EQ(State().images_dropped, 1u);

  ASSERT_TRUE(WriteRegister(handle_, kHeadLogic, kStartLine, kRun));
  ASSERT_TRUE(WaitForImage());
  EXPECT_EQ(Read(kTransfer), Expected(4));
}

TEST_F(UsbImageTest, AHungCameraMakesNoMoreImagesUntilTheHoldIsLifted) {
  ASSERT_EQ(tarvo_sim_usb_hold_images(0, 1), 1);
  Start();
  ASSERT_TRUE(WaitForImage());
  EXPECT_EQ(Read(kTransfer), Expected(1));
  ASSERT_TRUE(WriteRegister(handle_, kHeadLogic, kStartLine, kRun));
  std::this_thread::sleep_for(20ms);
  uint8_t ready = 0xFF;
  EXPECT_EQ(_mobRigBulkTransferIn(handle_, &ready, 1), kSuccess);
  EXPECT_EQ(ready, 0);

  ASSERT_EQ(tarvo_sim_usb_hold_images(0, 0), 1);
  ASSERT_TRUE(WaitForImage());
  EXPECT_EQ(Read(kTransfer), Expected(4));
}

TEST_F(UsbImageTest, AReadWithoutAnImageEndsAtItsTimeOutOrAtTheAbort) {
  _mobRigSetTimeOut(handle_, 30);
  const auto started = std::chrono::steady_clock::now();
  Read(kTransfer, kFailed);
  EXPECT_GE(std::chrono::steady_clock::now() - started, 30ms);

  _mobRigSetTimeOut(handle_, 60000);
  auto waiting = std::async(std::launch::async, [&] {
    std::vector<uint8_t> image(kTransfer);
    return _mobRigBulkTransferIn(handle_, image.data(), kTransfer);
  });
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(_mobRigUSBDeviceAbort(handle_), kSuccess);
  ASSERT_EQ(waiting.wait_for(10s), std::future_status::ready);
  EXPECT_EQ(waiting.get(), kFailed);
}

TEST_F(UsbImageTest, TheHeadResetStepStopsTheImagesAndEmptiesTheMemory) {
  Start();
  ASSERT_TRUE(WaitForImage());
  ASSERT_EQ(Out(handle_, kHeadReset, 0x80, kHeadLogic), kSuccess);
  const TarvoSimUsbCameraState state = State();
  EXPECT_EQ(state.taking_images, 0);
  EXPECT_EQ(state.images_waiting, 0u);
  // Without a new byte count the start line takes no images.
  ASSERT_TRUE(WriteRegister(handle_, kHeadLogic, kStartLine, kRun));
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(State().images_made, 1u);
}

}  // namespace
}  // namespace tarvo::simtest::usb
