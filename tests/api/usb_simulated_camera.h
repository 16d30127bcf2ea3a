// A test fixture with simulated USB cameras (and, when asked, PCI cards)
// attached, each camera's configuration directory written, the ramp scene in
// view, and a fake clock installed so that the start-up's pauses take no real
// time.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "api/ramp_scene.h"
#include "support/fake_clock.h"
#include "tarvo.h"

namespace tarvo::test {

// Expects `got` to be the ramp image of `area` over exposures first..last.
void ExpectRampImage(const std::vector<std::int32_t>& got, const RampArea& area,
                     std::int32_t firstExposure, std::int32_t lastExposure);

class UsbSimulatedCameras : public ::testing::Test {
 protected:
  // Camera indices give the USB cameras first, then the PCI cards.
  void Attach(const std::vector<std::string>& usbProfiles,
              const std::vector<std::string>& pciProfiles = {});

  void TearDown() override;

  // The configuration directory written for camera `index`.
  std::string ConfigDir(std::int32_t index) const;
  // Makes camera `index` current (through its handle).
  void Select(std::int32_t index);
  std::uint32_t Handle(std::int32_t index);

  // Polls GetStatus of camera `index` until it is no longer acquiring
  // (aborting it after `limit`); answers the last status GetStatus wrote.
  std::int32_t WaitUntilIdle(std::int32_t index,
                             std::chrono::seconds limit = std::chrono::seconds(60));

 private:
  std::unique_ptr<ScopedFakeClock> clock_;
  std::filesystem::path root_;
  std::vector<std::string> profiles_;  // by camera index
};

}  // namespace tarvo::test
