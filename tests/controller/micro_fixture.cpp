/*
 * Gives each test a directory of its own and builds a Micro whose device factory hands out a
 * FakeCard. The card is given log_ and records_, members of the fixture that outlive the
 * controller, so a test can still read them after resetting micro_. Both Open methods go through
 * MakeMicro, which writes detector.ini into the directory the constructor made, and then open
 * driver 0.
 */
#include "controller/micro_fixture.h"

#include <fstream>
#include <random>

namespace tarvo::test {

MicroFixture::MicroFixture() {
  std::random_device seed;
  dir_ = std::filesystem::temp_directory_path() /
         ("tarvo-controller-" + std::to_string(seed()) + "-" +
          ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::create_directories(dir_);
}

MicroFixture::~MicroFixture() {
  // Members are destroyed only after this body, so without the reset the directory would vanish
  // under a live controller.
  micro_.reset();
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of a destructor.
  std::filesystem::remove_all(dir_, ignored);
}

void MicroFixture::MakeMicro(bool usb, const std::string& ini, std::int32_t usbDevices) {
  // The temporary stream closes at the end of this statement, so the text is on disk before Micro
  // is built.
  std::ofstream(dir_ / "detector.ini") << ini;
  MicroSetup setup;
  setup.IniPath = PathOf("detector.ini");
  setup.Records = &records_;
  setup.UsbCameraCount = usb ? 1 : 0;
  setup.MakeDevice = [this, usbDevices](DeviceKind kind, CameraRecords& records, DeviceOwner& owner,
                                        std::int32_t) -> std::unique_ptr<Device> {
    auto card = std::make_unique<FakeCard>(records, owner, log_, kind == DeviceKind::kUsb);
    card->usbDeviceCount = usbDevices;
    // Taken before the return gives ownership away. Resetting micro_ does not clear it, so it is
    // valid only until then.
    card_ = card.get();
    return card;
  };
  micro_ = std::make_unique<Micro>(std::move(setup));
}

void MicroFixture::OpenPciCamera(const std::string& ini) {
  MakeMicro(false, ini);
  ASSERT_EQ(micro_->OpenDriver(0), ST_SUCCESS);
}

void MicroFixture::OpenUsbCamera(std::int32_t usbDevices) {
  MakeMicro(true, "[System]\n", usbDevices);
  ASSERT_EQ(micro_->OpenDriver(0), ST_SUCCESS);
}

void MicroFixture::WriteFile(const std::string& name,
                             const std::vector<std::uint8_t>& bytes) const {
  std::ofstream file(dir_ / name, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

std::vector<CardLog::Received> MicroFixture::CommandsWithCode(std::uint32_t code) const {
  std::vector<CardLog::Received> found;
  for (const auto& received : log_.commands) {
    if (received.command[0] == code) found.push_back(received);
  }
  return found;
}

}  // namespace tarvo::test
