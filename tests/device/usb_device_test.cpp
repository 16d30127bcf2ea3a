// The USB camera device's control transfers: I2C, head data and information.
#include <string>
#include <vector>

#include "usb_device_fixture.h"

namespace tarvo::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// One I2C write makes two vendor requests, the write itself and a read of the head's status. The
// register travels in the value field, the I2C address in the index field, and only the byte to be
// written is data.
TEST_F(UsbDeviceTest, SendsVendorRequestsInTheTenByteSetupBlock) {
  DeviceUSB& device = Make();
  EXPECT_EQ(device.I2CWriteByte(0x4C, 0x40, 0x99), ST_SUCCESS);
  const std::vector<FakeRequest> all = rig_.Requests();
  ASSERT_EQ(all.size(), 2u);
  const FakeRequest& write = all[0];
  EXPECT_EQ(write.direction, 0);
  EXPECT_EQ(write.type, 2);
  EXPECT_EQ(write.recipient, 0);
  EXPECT_EQ(write.request, 0xB0);
  EXPECT_EQ(write.value, 0x40);
  EXPECT_EQ(write.index, 0x4C);
  EXPECT_EQ(write.data, Bytes{0x99});
  // The status read keeps value and index from the write.
  EXPECT_EQ(all[1].request, 0xB8);
  EXPECT_EQ(all[1].direction, 1);
  EXPECT_EQ(all[1].value, 0x40);
  EXPECT_EQ(all[1].index, 0x4C);
  EXPECT_EQ(all[1].data.size(), 4u);
}

// The first byte of a burst is the register, and it goes into the value field in each of these
// cases. Where the data leaves it out, only 0x12 and 0x34 follow; with request 0xB1, and for
// device 0x11, the whole burst is sent as data as well.
TEST_F(UsbDeviceTest, BurstWritesTakeTheFormOfTheHeadFamily) {
  const struct {
    const char* description;
    std::int32_t device;
    std::uint8_t request;
    Bytes sent;
  } cases[] = {
      {"Tarvo USB", 0x4C, 0xB0, {0x12, 0x34}},
      {"Galeth", 0x4C, 0xB1, {0x40, 0x12, 0x34}},
      {"USB Pryzm head", 0x4C, 0xB1, {0x40, 0x12, 0x34}},
      {"Tarvo USB", 0x51, 0xB2, {0x12, 0x34}},
      {"Dexbox", 0x51, 0xB2, {0x12, 0x34}},
      {"Tarvo USB", 0x11, 0xB0, {0x40, 0x12, 0x34}},
  };
  owner_.accessoryMarker = 0;  // no bus switching around these
  DeviceUSB& device = Make();
  for (const auto& c : cases) {
    // The device is made once, before the loop, so it has to look at the owner's description at
    // each write for these cases to differ.
    owner_.description = c.description;
    const std::size_t before = rig_.Requests().size();
    const Bytes burst{0x40, 0x12, 0x34};
    EXPECT_EQ(device.I2CBurstWrite(c.device, burst), ST_SUCCESS);
    const std::vector<FakeRequest> sent = Sent(before);
    ASSERT_EQ(sent.size(), 1u) << c.description;
    EXPECT_EQ(sent[0].request, c.request) << c.description << " " << c.device;
    EXPECT_EQ(sent[0].value, 0x40);
    EXPECT_EQ(sent[0].index, c.device);
    EXPECT_EQ(sent[0].data, c.sent) << c.description << " " << c.device;
  }
}

// Without a spectrograph on the bus, transfers to the bridge and the EEPROM
// are framed by a switch request to the bridge.
TEST_F(UsbDeviceTest, SwitchesTheBusAroundTransfersToTheBridgeAndTheEeprom) {
  DeviceUSB& device = Make();
  device.I2CWriteByte(0x4C, 1, 2);
  EXPECT_EQ(rig_.Requests().size(), 2u);
  const std::size_t before = rig_.Requests().size();
  device.I2CWriteByte(0x51, 3, 7);
  const std::vector<FakeRequest> all = rig_.Requests();
  // The write and its status read are framed separately: switch, write, switch, then switch,
  // status read, switch. The switch requests have no status read of their own, or there would be
  // more than six.
  ASSERT_EQ(all.size() - before, 6u);
  for (std::size_t i : {before, before + 2, before + 3, before + 5}) {
    EXPECT_EQ(all[i].request, 0xB0);
    EXPECT_EQ(all[i].index, 0x11);
    EXPECT_EQ(all[i].data, Bytes{0xC3});
  }
  EXPECT_EQ(all[before + 1].index, 0x51);
  EXPECT_EQ(all[before + 1].data, Bytes{7});
  EXPECT_EQ(all[before + 4].request, 0xB8);
}

// The acknowledgement is bit 1 of the status: 0x02 has only that bit, 0xFD has all the others. A
// failed transfer of either request gives the same answer as a missing acknowledgement, so callers
// can't tell them apart.
TEST_F(UsbDeviceTest, AnI2CWriteIsOnlyASuccessWhenTheHeadAcknowledgedIt) {
  const struct {
    const char* what;
    std::uint8_t status;
    std::uint8_t failing;  // the request that fails, 0 none
    TarvoStatus answer;
  } cases[] = {
      {"acknowledged", 0x02, 0, ST_SUCCESS},
      {"not acknowledged", 0xFD, 0, ST_I2C_NO_ACK},
      {"write transfer failed", 0x02, 0xB0, ST_I2C_NO_ACK},
      {"status transfer failed", 0x02, 0xB8, ST_I2C_NO_ACK},
  };
  owner_.accessoryMarker = 0;
  DeviceUSB& device = Make();
  for (const auto& c : cases) {
    rig_.i2cStatus = c.status;
    const std::uint8_t failing = c.failing;
    // With 0 as the failing code the predicate matches none of the requests, so the first two
    // cases turn on the status byte alone.
    rig_.failRequest = [failing](const FakeRequest& r) { return r.request == failing; };
    EXPECT_EQ(device.I2CWriteByte(0x70, 0x23, 1), c.answer) << c.what;
    EXPECT_EQ(device.I2CBurstWrite(0x70, Bytes{0x23, 1}), c.answer) << c.what;
  }
}

TEST_F(UsbDeviceTest, AnI2CReadWhoseTransferFailedSaysSo) {
  DeviceUSB& device = Make();
  // The rig looks up its answer to a read by request code.
  rig_.inData[0xB0] = {0x5A};
  std::uint8_t value = 0;
  EXPECT_EQ(device.I2CReadByteChecked(0x70, 0x10, value), ST_SUCCESS);
  EXPECT_EQ(value, 0x5A);
  rig_.failRequest = [](const FakeRequest&) { return true; };
  EXPECT_EQ(device.I2CReadByteChecked(0x70, 0x10, value), ST_I2C_NO_ACK);
  Bytes data(4);
  EXPECT_FALSE(device.I2CBurstRead(0x70, data));
}

// Device 0x51 is read with request 0xB2 and value 8, other devices with 0xB1 and value 0. For a
// read the rig records a block as long as the length asked for, so the data sizes here are the
// requested lengths.
TEST_F(UsbDeviceTest, BurstReadsAskDevice51ThroughItsOwnRequest) {
  owner_.accessoryMarker = 0;
  DeviceUSB& device = Make();
  rig_.inData[0xB2] = {1, 2, 3};
  Bytes eeprom(3);
  ASSERT_TRUE(device.I2CBurstRead(0x51, eeprom));
  EXPECT_EQ(eeprom, (Bytes{1, 2, 3}));
  Bytes other(5);
  ASSERT_TRUE(device.I2CBurstRead(0x4C, other));
  const std::vector<FakeRequest> sent = Sent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].request, 0xB2);
  EXPECT_EQ(sent[0].value, 8);
  EXPECT_EQ(sent[0].direction, 1);
  EXPECT_EQ(sent[0].data.size(), 3u);
  EXPECT_EQ(sent[1].request, 0xB1);
  EXPECT_EQ(sent[1].value, 0);
  EXPECT_EQ(sent[1].index, 0x4C);
  EXPECT_EQ(sent[1].data.size(), 5u);
}

// The firmware keeps a burst in a scratch area of 9 x 255 bytes, 16 x 255 on
// camera type 10; a longer one would overrun it.
TEST_F(UsbDeviceTest, ABurstLongerThanTheFirmwaresScratchAreaIsNotSent) {
  const struct {
    std::int32_t productId;
    std::size_t bytes;
    bool sent;
  } cases[] = {
      {4, 9 * 255, true},
      {4, 9 * 255 + 1, false},
      {10, 16 * 255, true},
      {10, 16 * 255 + 1, false},
  };
  owner_.accessoryMarker = 0;
  for (const auto& c : cases) {
    rig_.devices[0].productId = c.productId;
    // A new device for each case, made after the camera type has changed.
    DeviceUSB& device = Make();
    const std::size_t before = rig_.Requests().size();
    const Bytes burst(c.bytes, 0x11);
    EXPECT_EQ(device.I2CBurstWrite(0x51, burst), c.sent ? ST_SUCCESS : ST_ARG2_INVALID);
    EXPECT_EQ(Sent(before).size(), c.sent ? 1u : 0u) << c.productId << " " << c.bytes;
  }
}

TEST_F(UsbDeviceTest, InDemoModeNothingIsSentAndEverythingSucceeds) {
  owner_.demoMode = 1;
  // Every request that did reach the rig would fail, so a success can only come from not sending.
  // The rig records failed requests too, which makes the empty list below a real proof.
  rig_.failRequest = [](const FakeRequest&) { return true; };
  DeviceUSB& device = Make();
  EXPECT_EQ(device.I2CWriteByte(0x51, 1, 2), ST_SUCCESS);
  device.ResetHead();
  EXPECT_TRUE(rig_.Requests().empty());
}

// 100 bytes make chunks of 48, 48 and 4. With one opening write and a ready write before each
// chunk, that is 1 + 3 * 2 = 7 requests.
TEST_F(UsbDeviceTest, HeadDataGoesInChunksOf48BytesEachAfterItsReadyWrite) {
  owner_.accessoryMarker = 0;
  DeviceUSB& device = Make();
  Bytes data(100);
  // Each byte differs from the others, so a chunk that is repeated, lost or out of order shows in
  // the joined data.
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i);
  device.WriteHeadData(data, "");
  const std::vector<FakeRequest> sent = Sent();
  ASSERT_EQ(sent.size(), 7u);
  EXPECT_EQ(sent[0].value, 0x23);
  EXPECT_EQ(sent[0].data, Bytes{0x30});
  Bytes joined;
  for (std::size_t chunk = 0; chunk < 3; ++chunk) {
    // After the opening write at 0, the ready writes lie at 1, 3 and 5 and their chunks at 2, 4
    // and 6.
    const FakeRequest& ready = sent[1 + 2 * chunk];
    const FakeRequest& part = sent[2 + 2 * chunk];
    EXPECT_EQ(ready.request, 0xB0);
    EXPECT_EQ(ready.value, 0x1B);
    EXPECT_EQ(ready.data, Bytes{0x30});
    EXPECT_EQ(part.request, 0xB1);
    EXPECT_EQ(part.value, 0);
    EXPECT_EQ(part.index, 0x70);
    joined.insert(joined.end(), part.data.begin(), part.data.end());
  }
  EXPECT_EQ(sent[2].data.size(), 48u);
  EXPECT_EQ(sent[6].data.size(), 4u);
  EXPECT_EQ(joined, data);

  // Reading stops at the first chunk that fails.
  rig_.inData[0xB1] = Bytes(48, 0xAB);
  int reads = 0;
  // The tests before the counter short-circuit, so only reads with 0xB1 are counted, not the ready
  // writes between them. 130 bytes need three reads; the third fails, and the 2 * 48 = 96 bytes
  // already read are kept.
  rig_.failRequest = [&reads](const FakeRequest& r) {
    return r.request == 0xB1 && r.direction == 1 && ++reads == 3;
  };
  Bytes read;
  device.ReadHeadData(130, read);
  EXPECT_EQ(read, Bytes(96, 0xAB));
}

// The order matters as much as the values: the reset request 0xB4, which carries no data, lies
// between the writes of 0x34 and 0x35 to register 0x80, and the two writes to 0x23 enclose them
// all.
TEST_F(UsbDeviceTest, ResetsTheHeadInItsFiveSteps) {
  owner_.accessoryMarker = 0;
  DeviceUSB& device = Make();
  device.ResetHead();
  const std::vector<FakeRequest> sent = Sent();
  ASSERT_EQ(sent.size(), 5u);
  const struct {
    std::uint8_t request;
    std::uint16_t value;
    Bytes data;
  } steps[] = {
      {0xB0, 0x23, {0x30}}, {0xB0, 0x80, {0x34}}, {0xB4, 0x80, {}},
      {0xB0, 0x80, {0x35}}, {0xB0, 0x23, {0x31}},
  };
  for (std::size_t i = 0; i < sent.size(); ++i) {
    EXPECT_EQ(sent[i].request, steps[i].request) << i;
    EXPECT_EQ(sent[i].value, steps[i].value) << i;
    EXPECT_EQ(sent[i].index, 0x70) << i;
    EXPECT_EQ(sent[i].data, steps[i].data) << i;
  }
}

// The version holds the major number in its top byte, the minor in the next and the build in the
// low 16 bits, so 0x0527 is build 1319. The build counts only when major and minor are equal:
// 1.5.4095 is old although its build is higher. A driver that gives no answer is not taken for an
// old one.
TEST_F(UsbDeviceTest, AnOldUsbDriverIsOneBefore1Point6Build1319) {
  const struct {
    std::uint32_t version;
    std::int32_t status;
    bool old;
  } cases[] = {
      {0x01060527, ST_SUCCESS, false},  // 1.6.1319
      {0x01060526, ST_SUCCESS, true},   // 1.6.1318
      {0x01050FFF, ST_SUCCESS, true},   // 1.5.4095
      {0x00090527, ST_SUCCESS, true},   // 0.9.1319
      {0x01070001, ST_SUCCESS, false},  // 1.7.1
      {0x02000000, ST_SUCCESS, false},  // 2.0.0
      {0x00000000, ST_ERROR, false},    // no answer
  };
  DeviceUSB& device = Make();
  for (const auto& c : cases) {
    rig_.driverVersion = c.version;
    rig_.driverVersionStatus = c.status;
    EXPECT_EQ(device.IsOldUSBDriver(), c.old) << std::hex << c.version;
  }
}

TEST_F(UsbDeviceTest, InformationRequestsAnswerTheCamerasValuesOrAnError) {
  DeviceUSB& device = Make(1);
  // Index 1 is the second camera of the fixture, whose product ID is 6.
  std::int32_t productId = 0;
  EXPECT_EQ(device.GetProductID(productId), 6);
  EXPECT_EQ(productId, 6);
  EXPECT_EQ(device.IsFirmwareRunning(0), 1);
  EXPECT_EQ(device.GetMaxPacketSize(), 512);
  // The first three bytes are the version, read as signed numbers, so 0xFE comes out as -2. The
  // fourth byte appears in none of the results.
  rig_.inData[0xB7] = {1, 0xFE, 3, 9};
  std::int8_t a = 0, b = 0, c = 0;
  EXPECT_EQ(device.GetFirmwareVersion(a, b, c), ST_SUCCESS);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, -2);
  EXPECT_EQ(c, 3);
  rig_.failRequest = [](const FakeRequest&) { return true; };
  EXPECT_EQ(device.GetFirmwareVersion(a, b, c), ST_ERROR);
  // A failed request clears the results instead of leaving the values of the call before.
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(c, 0);
  // Starts at 5 so that the zero below must have been written by the failed call.
  std::int8_t bb = 5;
  EXPECT_EQ(device.ReadRequestBB(bb), ST_ERROR);
  EXPECT_EQ(bb, 0);
  EXPECT_EQ(device.SendRequestC3(7), ST_ERROR);
}

// Destroying the device must both close the handle in the library and free the index in the
// binding, or a later device could not tell that the camera is available.
TEST_F(UsbDeviceTest, ClosesItsUsbDeviceWhenItGoes) {
  Make(1);
  EXPECT_EQ(rig_.OpenHandles().size(), 1u);
  EXPECT_TRUE(binding_->InUse(1).has_value());
  device_.reset();
  EXPECT_TRUE(rig_.OpenHandles().empty());
  EXPECT_FALSE(binding_->InUse(1).has_value());
}

}  // namespace
}  // namespace tarvo::test
