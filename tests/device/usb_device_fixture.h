// A USB camera device on the scripted USB library.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "device/camera_records.h"
#include "device/device_usb.h"
#include "device/usb_library.h"
#include "usb_fake_library.h"

namespace tarvo::test {

// Ties a DeviceUSB to the one rig of the process, which SetUp clears so that no requests or
// scripts carry over between tests.
class UsbDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rig_.Reset();
    rig_.devices = {FakeUsbDevice{4}, FakeUsbDevice{6}};
    binding_ = std::make_unique<CypressWindows>(rig_.Entries());
  }
  void TearDown() override {
    // The device goes first, because it was built with a reference to the binding.
    device_.reset();
    binding_.reset();
  }

  DeviceUSB& Make(std::int32_t cameraIndex = 0) {
    // Destroys the old device before the new one is built; the assignment alone would build the
    // new one while the old still held its USB handle.
    device_.reset();
    device_ = std::make_unique<DeviceUSB>(records_, owner_, *binding_, cameraIndex);
    return *device_;
  }

  // The requests after the first `skip` ones, without the status reads.
  std::vector<FakeRequest> Sent(std::size_t skip = 0) const {
    // A skip beyond the end gives an empty list.
    std::vector<FakeRequest> sent;
    const std::vector<FakeRequest> all = rig_.Requests();
    for (std::size_t i = skip; i < all.size(); ++i) {
      if (all[i].request != 0xB8) sent.push_back(all[i]);
    }
    return sent;
  }

  FakeMobRig& rig_ = FakeMobRig::Get();
  std::unique_ptr<CypressWindows> binding_;
  CameraRecords records_;
  FakeUsbOwner owner_;
  std::unique_ptr<DeviceUSB> device_;
};

}  // namespace tarvo::test
