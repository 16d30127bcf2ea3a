// The 1-Wire network and its chip classes against the simulated bridge and
// chips, reached directly rather than through a camera.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <numeric>
#include <utility>
#include <vector>

#include "accessories/one_wire/ow_network.h"
#include "accessories/one_wire/sim_one_wire_bridge.h"
#include "support/fake_clock.h"

namespace tarvo::accessories {
namespace {

using sim::SimOneWireBridge;
using sim::SimOneWireChip;

// Drives the network and the slave objects it finds through a minimal I2C bus wired straight to a
// simulated bridge. A test attaches simulated chips, has Init search them, then runs operations by
// device index and compares the returned statuses with what the chips hold in memory. Attach
// replaces the bridge, the bus and the chip list together, while the network and the fake clock
// last for the whole test, so cases run in a loop initialise the same network again.
constexpr std::int32_t kBridgeAddress = 0x18;
constexpr std::uint8_t kForeignFamily = 0x0D;  // differs from 0x2D at bit 5 only

// The camera's I2C bus with nothing on it but the bridge.
class BridgeBus final : public TI2CInterface {
 public:
  explicit BridgeBus(SimOneWireBridge& bridge) : bridge_(bridge) {}
  // The single-register calls always refuse, so traffic reaches the bridge only as bursts.
  TarvoStatus Write(std::int32_t, std::int32_t, std::uint8_t) override { return ST_I2C_NO_ACK; }
  TarvoStatus Read(std::int32_t, std::int32_t, std::uint8_t&) override { return ST_I2C_NO_ACK; }
  TarvoStatus BurstWrite(std::int32_t address, std::span<const std::uint8_t> data) override {
    const auto device = static_cast<std::uint8_t>(address);
    // The address is checked first, so a burst for another device never reaches the bridge. An
    // unanswered address and a failed burst both come back as ST_I2C_NO_ACK.
    return bridge_.Answers(device) && bridge_.BurstWrite(device, data) ? ST_SUCCESS : ST_I2C_NO_ACK;
  }
  TarvoStatus BurstRead(std::int32_t address, std::span<std::uint8_t> data) override {
    const auto device = static_cast<std::uint8_t>(address);
    return bridge_.Answers(device) && bridge_.BurstRead(device, data) ? ST_SUCCESS : ST_I2C_NO_ACK;
  }

 private:
  // Not owned. Attach replaces the bridge just before the bus, so nothing may transfer through the
  // old bus in between.
  SimOneWireBridge& bridge_;
};

struct ChipOnBus {
  std::uint8_t family;
  std::uint64_t serial;
};

RomCode RomOf(const ChipOnBus& chip) {
  RomCode rom{};
  // The family is the lowest byte and the serial follows, low byte first: family 0x2D with serial
  // 0x00112233445566 gives 2D 66 55 44 33 22 11 00. The shift drops the top byte of the serial, so
  // serials here stay within 56 bits.
  const std::uint64_t code = chip.family | (chip.serial << 8);
  for (std::size_t i = 0; i < rom.size(); ++i) rom[i] = static_cast<std::uint8_t>(code >> (8 * i));
  return rom;
}

// Consecutive values make a shifted or swapped byte visible in a comparison: Pattern(3, 40) is 40,
// 41, 42. Values wrap after 255.
std::vector<std::uint8_t> Pattern(std::size_t length, std::uint8_t first) {
  std::vector<std::uint8_t> bytes(length);
  std::iota(bytes.begin(), bytes.end(), first);
  return bytes;
}

class OneWireNetworkTest : public ::testing::Test {
 protected:
  // Leaves network_ alone, so Init has to follow before an operation can reach the new chips.
  void Attach(const std::vector<ChipOnBus>& chips) {
    std::vector<SimOneWireChip> simulated;
    for (const ChipOnBus& chip : chips) simulated.emplace_back(chip.family, chip.serial);
    bridge_ = std::make_unique<SimOneWireBridge>(kBridgeAddress, std::move(simulated));
    bus_ = std::make_unique<BridgeBus>(*bridge_);
    // Kept in the order of the simulated chips, because ChipOf uses a position in this list as the
    // chip index.
    attached_ = chips;
  }
  TarvoStatus Init() { return network_.Init(*bus_, kBridgeAddress); }
  // Attaches one chip and finds it.
  void AttachOne(std::uint8_t family) {
    Attach({{family, 0x0000A1B2C3D4E5}});
    // A failed ASSERT leaves only this helper; the calling test still runs on.
    ASSERT_EQ(Init(), ST_SUCCESS);
  }
  SimOneWireChip& Chip(std::size_t index) { return *bridge_->Chip(index); }
  // The simulated chip behind device `index` (devices are in search order).
  SimOneWireChip& ChipOf(std::int32_t index) {
    RomCode rom{};
    EXPECT_EQ(network_.GetDeviceID(index, rom), ST_SUCCESS);
    // Search order need not be attach order, so the chip is identified by its ROM code and not by
    // the device index.
    for (std::size_t chip = 0; chip < attached_.size(); ++chip) {
      if (RomOf(attached_[chip]) == rom) return Chip(chip);
    }
    ADD_FAILURE() << "no chip for device " << index;
    // A reference must be returned even without a match; the test has already been marked as
    // failed.
    return Chip(0);
  }
  std::vector<std::uint8_t> Stored(std::size_t chip, std::size_t address, std::size_t length) {
    // Looks into the simulated chip directly, so a write is checked without relying on ReadMem.
    // The range must lie inside the chip's memory.
    const std::vector<std::uint8_t>& memory = Chip(chip).Memory();
    return {memory.begin() + static_cast<long>(address),
            memory.begin() + static_cast<long>(address + length)};
  }
  template <class Operation>
  TarvoStatus OnDevice(std::int32_t index, Operation&& operation) {
    return network_.WithSlave(index, operation);
  }
  TarvoStatus Write(std::int32_t index, std::uint16_t address, std::vector<std::uint8_t> data) {
    return OnDevice(index, [&](OWSlave& slave) { return slave.WriteMem(address, data); });
  }
  std::vector<std::uint8_t> Read(std::int32_t index, std::uint16_t address, std::size_t length) {
    std::vector<std::uint8_t> data(length);
    // A failed read is recorded but does not stop the test; the caller then gets the buffer, which
    // started as zeros.
    EXPECT_EQ(OnDevice(index, [&](OWSlave& slave) { return slave.ReadMem(address, data); }),
              ST_SUCCESS);
    return data;
  }

  // Members are destroyed in reverse order: the network goes first, then the bus, then the bridge
  // the bus refers to, and the clock last.
  test::ScopedFakeClock clock_;
  std::unique_ptr<SimOneWireBridge> bridge_;
  std::unique_ptr<BridgeBus> bus_;
  std::vector<ChipOnBus> attached_;
  OWNetwork network_;
};

// ---- The search ------------------------------------------------------------------

TEST_F(OneWireNetworkTest, SearchFindsTheZeroBranchFirstWhereRomCodesFirstDiffer) {
  // The two ROM codes first differ at bit 5 (0x2D and 0x0D).
  const ChipOnBus eeprom{family_code::kDS2431, 0x00112233445566};
  const ChipOnBus foreign{kForeignFamily, 0x00112233445566};
  // Attached in the opposite order to the expected one, so the result cannot come from the attach
  // order.
  Attach({eeprom, foreign});
  ASSERT_EQ(Init(), ST_SUCCESS);
  EXPECT_EQ(network_.GetNbDevices(), 2u);
  RomCode rom{};
  ASSERT_EQ(network_.GetDeviceID(0, rom), ST_SUCCESS);
  EXPECT_EQ(rom, RomOf(foreign));
  ASSERT_EQ(network_.GetDeviceID(1, rom), ST_SUCCESS);
  EXPECT_EQ(rom, RomOf(eeprom));
  // Two devices have indices 0 and 1, so 2 is the first index past the end.
  EXPECT_EQ(network_.GetDeviceID(2, rom), ST_OW_BAD_INDEX);
  EXPECT_EQ(network_.GetDeviceID(-1, rom), ST_OW_BAD_INDEX);

  // The device of another family is found but has no operations; its
  // neighbour, reached by matching its ROM code, works.
  EXPECT_EQ(Write(0, 0, {1, 2, 3}), ST_OW_NOT_SUPPORTED);
  EXPECT_EQ(Write(1, 8, Pattern(8, 40)), ST_SUCCESS);
  EXPECT_EQ(Read(1, 8, 8), Pattern(8, 40));
}

TEST_F(OneWireNetworkTest, SearchFindsMoreDevicesThanAFixedTableWouldHold) {
  std::vector<ChipOnBus> chips;
  for (std::uint64_t i = 0; i < 24; ++i) {
    // Each step adds 1, 2 and 3 to three neighbouring serial bytes, so device 5 has 0F 0A 05 as
    // its lowest ones. The shared family makes the search branch inside the serial, at many
    // different bits.
    chips.push_back({family_code::kDS2423, 0x00FEDCBA000000 + i * 0x010203});
  }
  Attach(chips);
  ASSERT_EQ(Init(), ST_SUCCESS);
  ASSERT_EQ(network_.GetNbDevices(), 24u);
  std::vector<RomCode> expected;
  std::vector<RomCode> found(24);
  for (std::size_t i = 0; i < chips.size(); ++i) {
    expected.push_back(RomOf(chips[i]));
    ASSERT_EQ(network_.GetDeviceID(static_cast<std::int32_t>(i), found[i]), ST_SUCCESS);
  }
  // Only the set of codes matters here, so both lists are sorted. Equality also rules out a device
  // found twice in place of another.
  std::sort(expected.begin(), expected.end());
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, expected);
}

TEST_F(OneWireNetworkTest, EmptyBusFailsTheInitialisation) {
  Attach({});
  // The bridge itself answers, so an empty bus has a status of its own, different from
  // ST_I2C_NO_ACK.
  EXPECT_EQ(Init(), ST_OW_INIT_FAILED);
  // The return value carries either a device count or a status, so callers have to tell the two
  // apart.
  EXPECT_EQ(network_.GetNbDevices(), ST_OW_NOT_INITIALIZED);
}

TEST_F(OneWireNetworkTest, BeforeInitialisationDevicesAreRefused) {
  Attach({{family_code::kDS2431, 1}});
  RomCode rom{};
  EXPECT_EQ(network_.GetNbDevices(), ST_OW_NOT_INITIALIZED);
  // Without a search the device table is empty, so any index is reported as bad and not as a
  // missing initialisation.
  EXPECT_EQ(network_.GetDeviceID(0, rom), ST_OW_BAD_INDEX);
  EXPECT_EQ(Write(0, 0, {1}), ST_OW_NOT_INITIALIZED);
  EXPECT_EQ(network_.SetTransmissionMode(1), ST_OW_NOT_INITIALIZED);
}

// A bridge that does not answer, or that stays busy, ends the initialisation
// with ST_I2C_NO_ACK within a bounded time; one that is busy for a few polls
// after each command is waited for.
TEST_F(OneWireNetworkTest, BridgeFaultsEndTheInitialisationWithTheirStatus) {
  struct Case {
    // Polls answered as busy after each command; -1 keeps the bridge busy for good.
    int busyPolls;
    std::int32_t address;
    TarvoStatus expected;
  };
  for (const Case& c :
       {Case{3, kBridgeAddress, ST_SUCCESS}, Case{-1, kBridgeAddress, ST_I2C_NO_ACK},
        Case{0, kBridgeAddress + 1, ST_I2C_NO_ACK}}) {
    SCOPED_TRACE(c.busyPolls);
    Attach({{family_code::kDS2423, 7}});
    bridge_->SetBusyPolls(c.busyPolls);
    // The fake clock runs on from case to case, so each case measures its own difference.
    const std::uint64_t before = clock_->NowMs();
    // Passes the address itself because the last case asks at 0x19, where the bus has nothing to
    // answer.
    EXPECT_EQ(network_.Init(*bus_, c.address), c.expected);
    EXPECT_LT(clock_->NowMs() - before, 10'000u);
    EXPECT_EQ(network_.GetNbDevices(), c.expected == ST_SUCCESS ? 1u : ST_OW_NOT_INITIALIZED);
  }
}

TEST_F(OneWireNetworkTest, FailedInitialisationForgetsTheDevicesFoundBefore) {
  Attach({{family_code::kDS2431, 1}, {family_code::kDS2423, 2}});
  ASSERT_EQ(Init(), ST_SUCCESS);
  // The fault comes after a successful search, so there is a device table that the second Init
  // must drop.
  bridge_->SetBusyPolls(-1);
  EXPECT_EQ(Init(), ST_I2C_NO_ACK);
  RomCode rom{};
  EXPECT_EQ(network_.GetNbDevices(), ST_OW_NOT_INITIALIZED);
  EXPECT_EQ(network_.GetDeviceID(0, rom), ST_OW_BAD_INDEX);
}

TEST_F(OneWireNetworkTest, ForgettingTheBusLeavesTheNetworkNotInitialised) {
  AttachOne(family_code::kDS2431);
  // A second bus object over the same bridge: the network has to compare the bus object it was
  // given, not the hardware behind it.
  BridgeBus other(*bridge_);
  network_.ForgetBus(other);
  EXPECT_EQ(network_.GetNbDevices(), 1u);
  network_.ForgetBus(*bus_);
  EXPECT_EQ(network_.GetNbDevices(), ST_OW_NOT_INITIALIZED);
  EXPECT_EQ(Write(0, 0, {1}), ST_OW_NOT_INITIALIZED);
}

TEST_F(OneWireNetworkTest, TransferFailingInsideAnOperationEndsItWithItsStatus) {
  AttachOne(family_code::kDS2423);
  // Set after Init, so the fault meets the operation and not the search.
  bridge_->SetBusyPolls(-1);
  std::vector<std::uint8_t> data(4);
  // Calls ReadMem directly because the Read helper expects success.
  EXPECT_EQ(OnDevice(0, [&](OWSlave& slave) { return slave.ReadMem(0, data); }), ST_I2C_NO_ACK);
  EXPECT_EQ(Write(0, 0, {1, 2}), ST_I2C_NO_ACK);
}

// ---- Memory ------------------------------------------------------------------------

// Rows that a write touches only in part keep the bytes it does not cover.
TEST_F(OneWireNetworkTest, EepromRowsKeepWhatAWriteDoesNotCover) {
  struct Case {
    std::uint16_t address;
    std::size_t length;
    TarvoStatus expected;
  };
  // The ranges end at a row boundary (5 to 7), cross one (5 to 8), cover whole rows, and end
  // exactly at the last byte (120 + 8 = 128). One more byte is refused, and an empty write
  // succeeds without storing anything.
  for (const Case& c :
       {Case{5, 3, ST_SUCCESS}, Case{5, 4, ST_SUCCESS}, Case{0, 16, ST_SUCCESS},
        Case{120, 8, ST_SUCCESS}, Case{120, 9, ST_OW_ADDRESS_ERROR}, Case{126, 0, ST_SUCCESS}}) {
    SCOPED_TRACE(c.address);
    SCOPED_TRACE(c.length);
    AttachOne(family_code::kDS2431);
    const std::vector<std::uint8_t> before = Pattern(128, 100);
    // Seeded directly with 100 to 227, so kept bytes differ from the new ones, which count from 1.
    // After writing 4 bytes at 5, bytes 5 to 8 hold 1 to 4 while byte 4 stays 104 and byte 9 stays
    // 109.
    std::copy(before.begin(), before.end(), Chip(0).Memory().begin());
    const std::vector<std::uint8_t> data = Pattern(c.length, 1);
    EXPECT_EQ(Write(0, c.address, data), c.expected);
    std::vector<std::uint8_t> expected = before;
    // For a refused write the expectation stays as seeded: the range is refused as a whole, with
    // no leading part stored.
    if (c.expected == ST_SUCCESS) std::copy(data.begin(), data.end(), expected.begin() + c.address);
    EXPECT_EQ(Stored(0, 0, 128), expected);
  }
}

// 40 bytes go as a 32-byte and an 8-byte chunk; the short chunk stores
// nothing beyond its own bytes.
TEST_F(OneWireNetworkTest, RamWriteGoesInScratchpadChunksAndStoresOnlyItsBytes) {
  AttachOne(family_code::kDS2423);
  const std::vector<std::uint8_t> data = Pattern(40, 1);
  ASSERT_EQ(Write(0, 0, data), ST_SUCCESS);
  EXPECT_EQ(Stored(0, 0, 40), data);
  EXPECT_EQ(Stored(0, 40, 8), std::vector<std::uint8_t>(8, 0x00));
  EXPECT_EQ(Read(0, 0, 40), data);
  // 500 + 12 = 512 ends exactly at the end of the memory; 13 bytes would pass it by one.
  EXPECT_EQ(Write(0, 500, Pattern(12, 1)), ST_SUCCESS);
  EXPECT_EQ(Write(0, 500, Pattern(13, 1)), ST_OW_ADDRESS_ERROR);
}

// Each read-back with wrong address bytes counts one failure, one with wrong
// data another; a write is given up once more than four are counted. A
// read-back whose end/status byte is wrong verifies, but the chip refuses the
// copy that it authorises.
TEST_F(OneWireNetworkTest, ScratchpadReadBackFailuresAreCountedUpToTheLimit) {
  struct Case {
    // Bit flags, so one read-back can be wrong in several parts at once.
    int parts;
    int times;
    TarvoStatus expected;
  };
  constexpr int kAddress = sim::kReadBackAddress;
  constexpr int kData = sim::kReadBackData;
  // Two read-backs wrong in both parts count 2 x 2 = 4, which is still allowed; a third passes the
  // limit. With only one part wrong, four read-backs are allowed and the fifth ends the write.
  for (const Case& c :
       {Case{kAddress | kData, 2, ST_SUCCESS}, Case{kAddress | kData, 3, ST_OW_WRITE_FAILED},
        Case{kAddress, 4, ST_SUCCESS}, Case{kAddress, 5, ST_OW_WRITE_FAILED},
        Case{kData, 5, ST_OW_WRITE_FAILED}, Case{sim::kReadBackStatus, 1, ST_OW_ADDRESS_ERROR}}) {
    SCOPED_TRACE(c.parts);
    SCOPED_TRACE(c.times);
    AttachOne(family_code::kDS2423);
    // Has to follow AttachOne, which makes a new chip for each case.
    Chip(0).CorruptReadBacks(c.times, c.parts);
    // 32 bytes at 64 are a single scratchpad chunk, so the failures all fall on the same one.
    const std::vector<std::uint8_t> data = Pattern(32, 1);
    EXPECT_EQ(Write(0, 64, data), c.expected);
    EXPECT_EQ(Stored(0, 64, 32), c.expected == ST_SUCCESS ? data : std::vector<std::uint8_t>(32));
  }
}

// ---- Registers and PIO lines -------------------------------------------------------

TEST_F(OneWireNetworkTest, EepromPageRegistersAreEditedInTheirRow) {
  AttachOne(family_code::kDS2431);
  const std::vector<std::uint8_t> row = {0, 0, 0, 0, 0, 0xAA, 0x12, 0x34};
  // Seeds the row at 0x80: page registers in bytes 0 to 3, the lock register in byte 4, and three
  // bytes that the edits must carry over unchanged.
  std::copy(row.begin(), row.end(), Chip(0).Memory().begin() + 0x80);
  EXPECT_EQ(OnDevice(0, [](OWSlave& slave) { return slave.SetMemPageRegister(2, 0xAA); }),
            ST_SUCCESS);
  EXPECT_EQ(OnDevice(0, [](OWSlave& slave) { return slave.SetMemPageRegister(4, 0xAA); }),
            ST_OW_NOT_SUPPORTED);
  EXPECT_EQ(OnDevice(0, [](OWSlave& slave) { return slave.LockMemPageRegister(); }), ST_SUCCESS);
  // Register 2 landed at 0x82 and the lock wrote 0x55 at 0x84; the last three bytes survived both
  // edits of the row.
  EXPECT_EQ(Stored(0, 0x80, 8), (std::vector<std::uint8_t>{0, 0, 0xAA, 0, 0x55, 0xAA, 0x12, 0x34}));
}

TEST_F(OneWireNetworkTest, PioChipRegistersAreSingleByteWrites) {
  AttachOne(family_code::kDS28E04);
  EXPECT_EQ(OnDevice(0, [](OWSlave& slave) { return slave.SetMemPageRegister(15, 0xAA); }),
            ST_SUCCESS);
  EXPECT_EQ(OnDevice(0, [](OWSlave& slave) { return slave.SetMemPageRegister(16, 0xAA); }),
            ST_OW_NOT_SUPPORTED);
  // Register 15 lies at 0x200 + 15 = 0x20F. Both neighbours still read 0xFF, so a single byte was
  // written.
  EXPECT_EQ(Stored(0, 0x20E, 3), (std::vector<std::uint8_t>{0xFF, 0xAA, 0xFF}));
  EXPECT_EQ(OnDevice(0, [](OWSlave& slave) { return slave.LockMemPageRegister(); }), ST_SUCCESS);
  // The lock register follows the last page register, at 0x210, and takes 0x55.
  EXPECT_EQ(Stored(0, 0x20F, 3), (std::vector<std::uint8_t>{0xAA, 0x55, 0xFF}));
}

// The lines start released (high). Driving line 0 low latches its activity; a
// pulse of the released line 1 latches its own.
TEST_F(OneWireNetworkTest, PioLinesAreDrivenReadAndTheirActivityLatched) {
  AttachOne(family_code::kDS28E04);
  const auto pioRegister = [&](std::uint16_t index) {
    std::uint8_t value = 0;
    EXPECT_EQ(OnDevice(0, [&](OWSlave& slave) { return slave.ReadPIORegister(index, value); }),
              ST_SUCCESS);
    return value;
  };
  std::uint8_t lines = 0;
  EXPECT_EQ(OnDevice(0, [](OWSlave& slave) { return slave.SetPIO(0x02, 5); }), ST_SUCCESS);
  EXPECT_EQ(OnDevice(0, [&](OWSlave& slave) { return slave.ReadPIO(lines); }), ST_SUCCESS);
  EXPECT_EQ(lines, 0x02);
  EXPECT_EQ(pioRegister(1), 0x02);  // output latch
  EXPECT_EQ(pioRegister(2), 0x01);  // activity latch
  EXPECT_EQ(OnDevice(0, [](OWSlave& slave) { return slave.ResetPIOActivityLatch(); }), ST_SUCCESS);
  EXPECT_EQ(pioRegister(2), 0x00);
  EXPECT_EQ(OnDevice(0, [](OWSlave& slave) { return slave.PulsePIO(0x02); }), ST_SUCCESS);
  EXPECT_EQ(pioRegister(2), 0x02);

  // Registers 3 to 5 take what is written; the line registers refuse it.
  EXPECT_EQ(OnDevice(0, [](OWSlave& slave) { return slave.WritePIORegister(4, 0x5A); }),
            ST_SUCCESS);
  EXPECT_EQ(pioRegister(4), 0x5A);
  EXPECT_EQ(OnDevice(0, [](OWSlave& slave) { return slave.WritePIORegister(1, 0x00); }),
            ST_OW_WRITE_FAILED);
  EXPECT_EQ(OnDevice(0, [](OWSlave& slave) { return slave.WritePIORegister(6, 0x00); }),
            ST_OW_NOT_SUPPORTED);
  // The pioRegister helper expects success, so the refused index is read directly.
  std::uint8_t value = 0;
  EXPECT_EQ(OnDevice(0, [&](OWSlave& slave) { return slave.ReadPIORegister(6, value); }),
            ST_OW_NOT_SUPPORTED);
}

TEST_F(OneWireNetworkTest, ChipsAnswerNotSupportedForWhatTheyDoNotOffer) {
  using Operation = TarvoStatus (*)(OWSlave&);
  // Static, so the lambdas below need no capture and can convert to plain function pointers.
  static std::uint8_t value = 0;
  const Operation pio[] = {
      [](OWSlave& s) { return s.PulsePIO(1); },
      [](OWSlave& s) { return s.ReadPIO(value); },
      [](OWSlave& s) { return s.ReadPIORegister(0, value); },
      [](OWSlave& s) { return s.ResetPIOActivityLatch(); },
      [](OWSlave& s) { return s.SetPIO(1, 0); },
      [](OWSlave& s) { return s.WritePIORegister(0, 1); },
  };
  const Operation pageRegisters[] = {
      [](OWSlave& s) { return s.LockMemPageRegister(); },
      [](OWSlave& s) { return s.SetMemPageRegister(0, 1); },
  };
  AttachOne(family_code::kDS2423);
  for (Operation operation : pio) EXPECT_EQ(OnDevice(0, operation), ST_OW_NOT_SUPPORTED);
  for (Operation operation : pageRegisters) {
    EXPECT_EQ(OnDevice(0, operation), ST_OW_NOT_SUPPORTED);
  }
  // This chip does have page registers, so only the PIO operations are refused.
  AttachOne(family_code::kDS2431);
  for (Operation operation : pio) EXPECT_EQ(OnDevice(0, operation), ST_OW_NOT_SUPPORTED);
}

// ---- Speeds ------------------------------------------------------------------------

// On a bus of one device and on one of several, each device is reached at
// overdrive and afterwards again at standard speed, the one never used at
// overdrive included.
TEST_F(OneWireNetworkTest, DevicesAreReachedAtOverdriveAndBackAtStandardSpeed) {
  for (std::size_t count : {1u, 3u}) {
    SCOPED_TRACE(count);
    std::vector<ChipOnBus> chips;
    for (std::size_t i = 0; i < count; ++i) chips.push_back({family_code::kDS2423, 0x100 + i});
    Attach(chips);
    ASSERT_EQ(Init(), ST_SUCCESS);
    // Every device but the last (on a bus of several) is used at overdrive.
    const auto last = static_cast<std::int32_t>(count - 1);
    // An exclusive bound: a lone device is used at overdrive itself, while of three only 0 and 1
    // are, leaving device 2 untouched.
    const std::int32_t atOverdrive = count == 1 ? 1 : last;
    ASSERT_EQ(network_.SetTransmissionMode(1), ST_SUCCESS);
    for (std::int32_t device = 0; device < atOverdrive; ++device) {
      EXPECT_EQ(Write(device, 0, Pattern(32, 1)), ST_SUCCESS);
      EXPECT_EQ(Read(device, 0, 32), Pattern(32, 1));
      EXPECT_EQ(ChipOf(device).LastFunctionSpeed(), 1);
    }
    ASSERT_EQ(network_.SetTransmissionMode(0), ST_SUCCESS);
    // The device not used at overdrive comes first when there are several. With one device both
    // entries are 0, and it is simply checked twice.
    for (std::int32_t device : {last, 0}) {
      // Writes beyond the 32 bytes stored at overdrive, so the old data cannot satisfy the check.
      EXPECT_EQ(Write(device, 32, Pattern(8, 9)), ST_SUCCESS);
      EXPECT_EQ(Read(device, 32, 8), Pattern(8, 9));
      EXPECT_EQ(ChipOf(device).LastFunctionSpeed(), 0);
    }
  }
}

TEST_F(OneWireNetworkTest, RefusedTransmissionModeKeepsTheSpeed) {
  AttachOne(family_code::kDS2423);
  EXPECT_EQ(network_.SetTransmissionMode(2), ST_OW_WRITE_FAILED);
  // WithSlave hands back only a status, so the comparison is turned into one.
  EXPECT_EQ(
      OnDevice(0,
               [](OWSlave& s) { return s.Speed() == OWSpeed::kStandard ? ST_SUCCESS : ST_ERROR; }),
      ST_SUCCESS);
  // The data does not matter; the read makes the chip note the speed at which it was addressed.
  Read(0, 0, 1);
  EXPECT_EQ(Chip(0).LastFunctionSpeed(), 0);
}

}  // namespace
}  // namespace tarvo::accessories
