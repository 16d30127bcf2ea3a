// The I2C adapter's binding, against a stand-in of the adapter's first library
// that the test program finds beside itself.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "device/devasys_adapter.h"
#include "platform/dynamic_library.h"

namespace tarvo::test {
namespace {

// Runs the real TDevaSysUSBI2CIO binding against a small library whose behaviour the tests
// control. StandIn loads that library by name and calls its control functions; the binding's own
// calls then change the counters that StandIn reads back. The fixture attaches two adapters before
// a test body builds its binding, and detaches them afterwards. A test drives the binding, then
// checks both the returned status and what arrived: open instances, number of transfers, or the
// last transfer, which LastTransfer holds as a copy.
struct LastTransfer {
  std::uint8_t type = 0;
  std::uint8_t slave = 0;
  std::uint16_t address = 0;
  std::uint16_t count = 0;
  std::array<std::uint8_t, 256> data{};
};

// The stand-in's test controls.
class StandIn {
 public:
  StandIn() : library_(platform::DynamicLibrary::Load("usbi2cio.dll")) {}
  bool Loaded() const { return library_ != nullptr; }

  // `acknowledged` caps the bytes a transfer gets through: with 2, a burst of three data bytes
  // comes up short. Under the default of -1 even 256 data bytes succeed.
  void Attach(int adapters, int acknowledged = -1) {
    library_->Find<void(int, int)>("standin_attach")(adapters, acknowledged);
  }
  int OpenInstances() const { return library_->Find<int()>("standin_open_instances")(); }
  int Transfers() const { return library_->Find<int()>("standin_transfers")(); }
  // The library fills the fields through pointers, so their types must match the function
  // signature given to Find exactly; nothing checks the cast. The 256 bytes of `data` equal the
  // longest burst the binding sends.
  LastTransfer Last() const {
    LastTransfer t;
    library_
        ->Find<void(std::uint8_t*, std::uint8_t*, std::uint16_t*, std::uint16_t*, std::uint8_t*)>(
            "standin_last_transfer")(&t.type, &t.slave, &t.address, &t.count, t.data.data());
    return t;
  }

 private:
  std::unique_ptr<platform::DynamicLibrary> library_;
};

class DevaSysAdapterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(standIn_.Loaded());
    standIn_.Attach(2);
  }
  void TearDown() override { standIn_.Attach(0); }

  StandIn standIn_;
};

TEST_F(DevaSysAdapterTest, WithoutAdaptersNothingOpensAndTransfersAreNotAcknowledged) {
  // Replaces the two adapters of SetUp, and does so before the binding exists.
  standIn_.Attach(0);
  TDevaSysUSBI2CIO adapter;
  EXPECT_EQ(adapter.GetDeviceCount(), 0);
  EXPECT_EQ(adapter.Open(0), -1);
  EXPECT_EQ(adapter.Probe(0), -1);
  std::uint8_t value = 0;
  EXPECT_EQ(adapter.WriteByte(0, 0x50, 1, 2), ST_I2C_NO_ACK);
  EXPECT_EQ(adapter.ReadByte(0, 0x50, 1, value), ST_I2C_NO_ACK);
  const std::array<std::uint8_t, 3> bytes{1, 2, 3};
  EXPECT_EQ(adapter.BurstWrite(0, 0x50, bytes), ST_I2C_NO_ACK);
  // The failures above came from the binding itself: with no open instance, none of the three
  // calls got as far as a transfer.
  EXPECT_EQ(standIn_.Transfers(), 0);
}

TEST_F(DevaSysAdapterTest, CountsTheAdaptersByTheLowByteOfTheLibrarysCount) {
  TDevaSysUSBI2CIO adapter;
  EXPECT_TRUE(adapter.IsLoaded());
  EXPECT_EQ(adapter.GetDeviceCount(), 2);  // the second library is absent
}

TEST_F(DevaSysAdapterTest, AnInstanceOpenedTwiceNeedsTwoCloses) {
  TDevaSysUSBI2CIO adapter;
  EXPECT_EQ(adapter.Open(0), 0);
  EXPECT_EQ(adapter.Open(0), 0);
  // Opens of one instance are counted. The first Close leaves the library's instance open (1), and
  // the second releases it (0).
  adapter.Close(0);
  EXPECT_EQ(standIn_.OpenInstances(), 1);
  adapter.Close(0);
  EXPECT_EQ(standIn_.OpenInstances(), 0);
  EXPECT_EQ(adapter.WriteByte(0, 0x50, 1, 2), ST_I2C_NO_ACK);  // closed
}

TEST_F(DevaSysAdapterTest, OpeningSearchesOnAndProbingLeavesNothingOpen) {
  TDevaSysUSBI2CIO adapter;
  // The result is the instance number found, not a status, so 1 is a success here and -1 the
  // failure.
  EXPECT_EQ(adapter.Probe(1), 1);
  EXPECT_EQ(standIn_.OpenInstances(), 0);
  EXPECT_EQ(adapter.Open(1), 1);
  EXPECT_EQ(adapter.Open(2), -1);  // two attached: 0 and 1
}

TEST_F(DevaSysAdapterTest, TheBindingClosesWhatIsStillOpenWhenItGoes) {
  {
    // The inner scope ends the binding's life before the count is read. It leaves three opens
    // behind, two of them on instance 0, so the destructor has to undo repeated opens as well.
    TDevaSysUSBI2CIO adapter;
    adapter.Open(0);
    adapter.Open(0);
    adapter.Open(1);
  }
  EXPECT_EQ(standIn_.OpenInstances(), 0);
}

TEST_F(DevaSysAdapterTest, ByteTransfersUseEightBitSubAddresses) {
  TDevaSysUSBI2CIO adapter;
  ASSERT_EQ(adapter.Open(0), 0);
  EXPECT_EQ(adapter.WriteByte(0, 0x48, 0x21, 0x7E), ST_SUCCESS);
  LastTransfer t = standIn_.Last();
  EXPECT_EQ(t.type, 1);
  // The 7-bit address goes out shifted left by one: 0x48 becomes 0x90, and in the burst tests 0x50
  // becomes 0xA0.
  EXPECT_EQ(t.slave, 0x90);
  EXPECT_EQ(t.address, 0x21);
  EXPECT_EQ(t.count, 1);
  EXPECT_EQ(t.data[0], 0x7E);

  std::uint8_t value = 0;
  EXPECT_EQ(adapter.ReadByte(0, 0x48, 0x22, value), ST_SUCCESS);
  EXPECT_EQ(value, 0xA0);
  EXPECT_EQ(standIn_.Last().address, 0x22);
}

// One burst and the transfer expected from it. The first byte is taken off as the sub-address, so
// three bytes give a count of 2; a lone byte still gives a count of 1, because it is sent as its
// own data.
struct BurstCase {
  std::vector<std::uint8_t> bytes;  // register first
  std::uint8_t type;
  std::uint16_t address;
  std::uint16_t count;
  std::uint8_t firstData;
};

// Deriving from the adapter fixture keeps its SetUp and TearDown; WithParamInterface adds the
// parameter without bringing in a second Test base.
class DevaSysBurstTest : public DevaSysAdapterTest,
                         public ::testing::WithParamInterface<BurstCase> {};

TEST_P(DevaSysBurstTest, BurstWriteSendsTheBytesAfterTheRegister) {
  TDevaSysUSBI2CIO adapter;
  ASSERT_EQ(adapter.Open(0), 0);
  EXPECT_EQ(adapter.BurstWrite(0, 0x50, GetParam().bytes), ST_SUCCESS);
  const LastTransfer t = standIn_.Last();
  EXPECT_EQ(t.type, GetParam().type);
  EXPECT_EQ(t.slave, 0xA0);
  EXPECT_EQ(t.address, GetParam().address);
  EXPECT_EQ(t.count, GetParam().count);
  EXPECT_EQ(t.data[0], GetParam().firstData);
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, DevaSysBurstTest,
    ::testing::Values(BurstCase{{0x10}, 1, 0x10, 1, 0x10},  // the register is also the value
                      BurstCase{{0x10, 0x33}, 1, 0x10, 1, 0x33},
                      BurstCase{{0x10, 0x33, 0x44}, 2, 0x10, 2, 0x33}));

TEST_F(DevaSysAdapterTest, ABurstThatDoesNotFitTheRecordIsRefusedUnsent) {
  TDevaSysUSBI2CIO adapter;
  ASSERT_EQ(adapter.Open(0), 0);
  std::vector<std::uint8_t> fits(257, 0x11);  // register + 256 data bytes
  EXPECT_EQ(adapter.BurstWrite(0, 0x50, fits), ST_SUCCESS);
  // Taken after the longest burst that fits, so that the equal count below shows the refused calls
  // were not sent in part either.
  const int sent = standIn_.Transfers();
  std::vector<std::uint8_t> tooLong(258, 0x11);
  EXPECT_EQ(adapter.BurstWrite(0, 0x50, tooLong), ST_I2C_NO_ACK);
  // A read carries no register byte, so its limit is 256 bytes and 257 is already one too many.
  std::vector<std::uint8_t> readTooLong(257);
  EXPECT_EQ(adapter.BurstRead(0, 0x50, readTooLong), ST_I2C_NO_ACK);
  EXPECT_EQ(standIn_.Transfers(), sent);
  EXPECT_EQ(adapter.BurstWrite(0, 0x50, {}), ST_I2C_NO_ACK);
}

TEST_F(DevaSysAdapterTest, AShortTransferIsNotAcknowledged) {
  standIn_.Attach(1, 2);  // the adapter acknowledges two bytes only
  TDevaSysUSBI2CIO adapter;
  ASSERT_EQ(adapter.Open(0), 0);
  // A register and three data bytes: two acknowledged out of three fail the whole call. The read
  // of three fails likewise, while the read of two below stays within the cap.
  const std::array<std::uint8_t, 4> write{0x10, 1, 2, 3};
  EXPECT_EQ(adapter.BurstWrite(0, 0x50, write), ST_I2C_NO_ACK);
  std::array<std::uint8_t, 3> read{};
  EXPECT_EQ(adapter.BurstRead(0, 0x50, read), ST_I2C_NO_ACK);
  EXPECT_EQ(read, (std::array<std::uint8_t, 3>{}));  // nothing copied from a short read
  std::array<std::uint8_t, 2> fits{};
  EXPECT_EQ(adapter.BurstRead(0, 0x50, fits), ST_SUCCESS);
  EXPECT_EQ(fits, (std::array<std::uint8_t, 2>{0xA0, 0xA1}));
  EXPECT_EQ(standIn_.Last().type, 2);
}

TEST_F(DevaSysAdapterTest, IoPortsAnswerThroughTheInstanceAndFailWhereTheLibraryLacksThem) {
  TDevaSysUSBI2CIO adapter;
  ASSERT_EQ(adapter.Open(0), 0);
  TDevaSysUsbI2CIODevice device(adapter, 0);
  std::int32_t data = 0;
  EXPECT_EQ(device.ReadIoPorts(data), ST_SUCCESS);
  EXPECT_EQ(data, 0x5A);
  EXPECT_EQ(device.ConfigIoPorts(0xFF), ST_I2C_NO_ACK);  // the stand-in has no such function
  // Instance 1 is attached but was not opened through this binding, and being attached is not
  // enough.
  EXPECT_EQ(TDevaSysUsbI2CIODevice(adapter, 1).ReadIoPorts(data), ST_I2C_NO_ACK);  // not open
}

}  // namespace
}  // namespace tarvo::test
