// A controller object over a FakeCard, with a fake clock and a configuration
// directory of its own.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "controller/fake_card.h"
#include "controller/micro.h"
#include "support/fake_clock.h"

namespace tarvo::test {

class MicroFixture : public ::testing::Test {
 protected:
  MicroFixture();
  ~MicroFixture() override;

  // A PCI camera whose driver is open; `ini` is the text of its detector.ini.
  void OpenPciCamera(const std::string& ini = "[System]\nTryDir=1\n");
  // A USB camera (the library sees `usbDevices` of them), driver opened.
  void OpenUsbCamera(std::int32_t usbDevices = 1);
  // A controller object whose driver has not been opened; a USB one sees
  // `usbDevices` cameras through its library.
  void MakeMicro(bool usb, const std::string& ini, std::int32_t usbDevices = 1);

  std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }
  void WriteFile(const std::string& name, const std::vector<std::uint8_t>& bytes) const;
  // The commands the card took, by code.
  std::vector<CardLog::Received> CommandsWithCode(std::uint32_t code) const;

  ScopedFakeClock clock_;
  std::filesystem::path dir_;
  CameraRecords records_;
  CardLog log_;
  FakeCard* card_ = nullptr;  // owned by micro_
  std::unique_ptr<Micro> micro_;
};

}  // namespace tarvo::test
