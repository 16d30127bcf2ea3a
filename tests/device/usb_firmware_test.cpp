// The USB camera's firmware download, with the files read from disk.
#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "device/ezusb_loader.h"
#include "support/fake_clock.h"
#include "usb_device_fixture.h"

namespace tarvo::test {
namespace {

namespace fs = std::filesystem;
using Step = FakeFirmwareStep;

class UsbFirmwareTest : public UsbDeviceTest {
 protected:
  void SetUp() override {
    UsbDeviceTest::SetUp();
    directory_ = fs::temp_directory_path() /
                 ("tarvo_usb_firmware_" +
                  std::to_string(::testing::UnitTest::GetInstance()->current_test_info()->line()));
    fs::create_directories(directory_);
    Write("detector.ini", "[System]\nTryDir=1\n");
    owner_.iniPath = (directory_ / "detector.ini").string();
  }
  void TearDown() override {
    UsbDeviceTest::TearDown();
    fs::remove_all(directory_);
  }
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(directory_ / name, std::ios::binary) << text;
  }
  std::string Path(const std::string& name) const { return (directory_ / name).string(); }

  fs::path directory_;
};

constexpr char kEnd[] = ":00000001FF\n";

std::int32_t TARVO_CALL FailingDownload(std::int32_t, std::uint16_t, const std::uint8_t*,
                                        std::uint32_t) {
  return ST_ERROR;
}

std::vector<std::uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<std::uint8_t> bytes;
  for (int v : values) bytes.push_back(static_cast<std::uint8_t>(v));
  return bytes;
}

TEST_F(UsbFirmwareTest, HoldsTheCpuWritesItsInternalRamAndReleasesIt) {
  Write("camera.hex", ":0300000002010000\n:02010000C3D400\n" + std::string(kEnd));
  Make().LoadFirmware(Path("camera.hex"), "");
  const std::vector<Step> steps = rig_.FirmwareSteps();
  ASSERT_EQ(steps.size(), 4u);
  EXPECT_EQ(steps[0].kind, Step::kHold);
  EXPECT_EQ(steps[1].kind, Step::kDownload);
  EXPECT_EQ(steps[1].address, 0x0000);
  EXPECT_EQ(steps[2].kind, Step::kDownload);
  EXPECT_EQ(steps[2].address, 0x0100);
  EXPECT_EQ(steps[3].kind, Step::kRelease);
  const std::vector<FakeDownload> downloads = rig_.Downloads();
  EXPECT_EQ(downloads[0].data, Bytes({0x02, 0x01, 0x00}));
  EXPECT_EQ(downloads[1].data, Bytes({0xC3, 0xD4}));
}

TEST_F(UsbFirmwareTest, FindsTheFileInTheDirectoryGiven) {
  Write("camera.hex", ":0100000042BD\n" + std::string(kEnd));
  for (const std::string& directory : {directory_.string(), directory_.string() + "/"}) {
    rig_.Reset();
    rig_.devices = {FakeUsbDevice{1}};
    device_.reset();  // a device must not outlive the binding it was made with
    binding_ = std::make_unique<CypressWindows>(rig_.Entries());
    Make().LoadFirmware("camera.hex", directory);
    EXPECT_EQ(rig_.Downloads().size(), 1u) << directory;
  }
}

// External RAM is reached only through the loader, which must run first.
TEST_F(UsbFirmwareTest, SendsExternalSegmentsThroughTheLoaderItDownloadsFirst) {
  Write("camera.hex", ":020000000201FB\n:03200000AABBCC00\n" + std::string(kEnd));
  Make().LoadFirmware(Path("camera.hex"), "");
  const std::vector<Step> steps = rig_.FirmwareSteps();
  ASSERT_EQ(steps.size(), 7u);
  EXPECT_EQ(steps[0].kind, Step::kHold);
  EXPECT_EQ(steps[1].kind, Step::kDownload);
  EXPECT_EQ(steps[1].address, 0x0000);
  EXPECT_EQ(steps[1].bytes, 128u);
  EXPECT_EQ(steps[2].kind, Step::kRelease);
  EXPECT_EQ(steps[3].kind, Step::kExternalWrite);
  EXPECT_EQ(steps[3].address, 0x2000);
  EXPECT_EQ(steps[3].bytes, 3u);
  EXPECT_EQ(steps[4].kind, Step::kHold);
  EXPECT_EQ(steps[5].kind, Step::kDownload);
  EXPECT_EQ(steps[5].bytes, 2u);
  EXPECT_EQ(steps[6].kind, Step::kRelease);
  const std::vector<FakeRequest> external = rig_.RequestsWith(0xA3);
  ASSERT_EQ(external.size(), 1u);
  EXPECT_EQ(external[0].data, Bytes({0xAA, 0xBB, 0xCC}));
  // The loader that ran is the built-in one.
  const std::vector<FakeDownload> downloads = rig_.Downloads();
  const LoaderRecord& loader = BuiltinLoaderRecords()[0];
  EXPECT_TRUE(std::equal(loader.data.begin(), loader.data.end(), downloads[0].data.begin(),
                         downloads[0].data.end()));
}

TEST_F(UsbFirmwareTest, AFileThatMustNotBeDownloadedLeavesTheCameraAlone) {
  const struct {
    const char* why;
    std::string text;
  } cases[] = {
      {"no end record", ":0100000042BD\n"},
      {"not a record", "hello\n" + std::string(kEnd)},
      {"data beyond 64 KiB", ":04FFFE0001020304F3\n" + std::string(kEnd)},
  };
  DeviceUSB& device = Make();
  for (const auto& c : cases) {
    Write("bad.hex", c.text);
    device.LoadFirmware(Path("bad.hex"), "");
    EXPECT_TRUE(rig_.FirmwareSteps().empty()) << c.why;
  }
  device.LoadFirmware(Path("missing.hex"), "");
  EXPECT_TRUE(rig_.FirmwareSteps().empty());
}

// The CPU stays held: it must not run half a firmware.
TEST_F(UsbFirmwareTest, StopsAtTheFirstFailedDownload) {
  Write("camera.hex", ":0100000042BD\n:0101000043BB\n" + std::string(kEnd));
  MobRigEntries failing = rig_.Entries();
  failing.Download = FailingDownload;
  binding_ = std::make_unique<CypressWindows>(failing);
  Make().LoadFirmware(Path("camera.hex"), "");
  const std::vector<Step> steps = rig_.FirmwareSteps();
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_EQ(steps[0].kind, Step::kHold);
}

// The configuration memory is read back in 512-byte blocks, each selected by
// its page number (two per block).
TEST_F(UsbFirmwareTest, VerifiesTheFlashAgainstTheFileBlockByBlock) {
  std::string image(524288, '\0');
  for (std::size_t i = 0; i < image.size(); ++i)
    image[i] = static_cast<char>((i * 7 + i / 512) & 0xFF);
  Write("fpga.bin", image);
  std::atomic<std::uint32_t> page{0};
  rig_.failRequest = [&page](const FakeRequest& r) {
    if (r.request == 0xBD) page = r.index;
    return false;
  };
  rig_.bulkIn = [&](std::int32_t, std::span<std::uint8_t> buffer) {
    const std::size_t at = std::size_t{page / 2} * 512;
    std::copy_n(image.begin() + static_cast<std::ptrdiff_t>(at), buffer.size(), buffer.begin());
    return static_cast<std::int32_t>(ST_SUCCESS);
  };
  DeviceUSB& device = Make();
  EXPECT_EQ(device.VerifyFlash(Path("fpga.bin")), ST_SUCCESS);
  const std::vector<FakeRequest> selects = rig_.RequestsWith(0xBD);
  ASSERT_EQ(selects.size(), 1024u);
  EXPECT_EQ(selects[1023].index, 2046);
  image[300000] = static_cast<char>(image[300000] ^ 1);
  Write("fpga.bin", image);
  image[300000] = static_cast<char>(image[300000] ^ 1);  // the flash holds the old byte
  EXPECT_EQ(device.VerifyFlash(Path("fpga.bin")), ST_ERROR);
}

class RecordedProgress final : public ProgressSink {
 public:
  void Progress(std::int32_t percent, const std::string& text) override {
    steps.emplace_back(percent, text);
  }
  std::vector<std::pair<std::int32_t, std::string>> steps;
};

TEST_F(UsbFirmwareTest, ProgramsTheFpgaMemoryEraseWriteBootAndPinCheck) {
  ScopedFakeClock clock;
  Write("fpga.bin", std::string(70000, 'x'));
  rig_.inData[0xB9] = {1};
  RecordedProgress progress;
  Make().ProgramFPGA(Path("fpga.bin"), &progress);
  std::vector<std::uint8_t> order;
  for (const FakeRequest& r : rig_.Requests()) order.push_back(r.request);
  EXPECT_EQ(order, (std::vector<std::uint8_t>{0xC0, 0xB2, 0xB2, 0xB3, 0xB9}));
  EXPECT_EQ(rig_.BulkOutLengths(), (std::vector<std::uint32_t>{32768, 32768, 4464}));
  ASSERT_FALSE(progress.steps.empty());
  EXPECT_EQ(progress.steps.front(), std::make_pair(10, std::string("Erasing FPGA ...")));
  EXPECT_EQ(progress.steps[12], std::make_pair(100, std::string("Programming FPGA ...")));
  EXPECT_EQ(progress.steps.back(), std::make_pair(0, std::string()));
  // The pin read 1 at the first try: ten checks, up to 50 per cent.
  EXPECT_EQ(progress.steps[progress.steps.size() - 2],
            std::make_pair(50, std::string("Checking Configuration Pin ...")));
  EXPECT_EQ(clock->NowMs(), 10 * 1000u + 1000 + 10 * 500 + 10 * 100);
}

}  // namespace
}  // namespace tarvo::test
