// Downloading the compiled sequencer texts to the head: the register order of
// each path, what is skipped because the head already holds it, and that a
// failed download is repeated.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "controller/head_fixture.h"
#include "controller/stub_device.h"
#include "support/scratch_dir.h"

namespace tarvo::test {
namespace {

// One instruction or pattern word: its bytes as groups of eight digits.
std::string Line(const std::vector<std::uint8_t>& bytes) {
  std::string line;
  for (std::uint8_t b : bytes) {
    if (!line.empty()) line += ' ';
    // Highest bit first, so 0x10 becomes "00010000".
    for (int bit = 7; bit >= 0; --bit) line += ((b >> bit) & 1) != 0 ? '1' : '0';
  }
  // The tail contains digits, so a parser that reads past the byte groups would pick up extra
  // bytes.
  return line + "          comment 00 1f\n";
}

std::string Text(const std::vector<std::vector<std::uint8_t>>& lines) {
  std::string text = "/ written by hand\n";
  for (const auto& l : lines) text += Line(l);
  return text + "-1\n" + Line({0xEE, 0xEE, 0xEE, 0xEE});  // after the end: never sent
}

// The tests compare the complete ordered list of writes, so a missing, extra or misplaced write
// fails them. The helpers build that list from the same bytes that go into the texts.
class HeadProgram : public HeadFixture {
 protected:
  void SetUp() override {
    OpenSequencerHead();
    SetBuiltTexts();
  }

  // Texts as a build leaves them, none of them sent yet.
  void SetBuiltTexts() {
    store_.LastBuild = ProgramBuild::kBuilt;
    store_.PatternMemoryText = Text({{1, 2, 3, 4, 5, 6}});
    // Entry 0 is loop block 1, entry 5 is loop block 6. The high hex digit of each first byte
    // repeats the block number, so a text written to the wrong registers is recognisable in the
    // failure output.
    store_.ProgramTexts = {Text({{0x10, 0, 2, 0}, {0x11, 0, 3, 0}}),
                           Text({{0x20, 0, 0, 0}}),
                           Text({{0x30, 0, 0, 0}}),
                           Text({{0x40, 0, 0, 0}}),
                           Text({{0x50, 0, 0, 0}}),
                           Text({{0x60, 0, 0, 0}})};
  }

  // The bytes go to consecutive registers, then a 0 to the strobe register: four bytes from 0x07
  // fill 0x07 to 0x0A and are followed by 0x22, five writes in all.
  static void Instruction(std::vector<BusWrite>& out, std::int32_t first, std::int32_t strobe,
                          const std::vector<std::uint8_t>& bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i)
      out.push_back(Reg(first + static_cast<std::int32_t>(i), bytes[i]));
    out.push_back(Reg(strobe, 0));
  }
  // Six bytes in registers 1 to 6 plus the strobe make seven writes per pattern word.
  static void Word(std::vector<BusWrite>& out, const std::vector<std::uint8_t>& bytes) {
    Instruction(out, 1, 0x26, bytes);
  }
  // The first entry is a burst and the others are register writes; BusWrite equality tells the two
  // apart.
  static std::vector<BusWrite> Opening() {
    return {RegBurst(0x2D, 1), Reg(0x30, 1), Reg(0x35, 1), Reg(0x23, 0), Reg(0x24, 0)};
  }
  // Register 0x23 gets 0 once and then 1 twice, and the repeated write is part of the expected
  // sequence.
  static void Closing(std::vector<BusWrite>& out) {
    for (BusWrite w : {Reg(0x24, 0), Reg(0x23, 0), Reg(0x23, 1), Reg(0x23, 1), Reg(0x35, 0)})
      out.push_back(w);
  }
};

TEST_F(HeadProgram, AFullDownloadWritesEveryTextRegisterByRegisterInItsOrder) {
  ASSERT_EQ(micro_->ProgramHeadRegisters(true), ST_SUCCESS);

  std::vector<BusWrite> expected = Opening();
  Word(expected, {1, 2, 3, 4, 5, 6});
  // One pattern word is followed by four zero words, so the pattern memory takes 5 * 7 = 35
  // writes.
  for (int i = 0; i < 4; ++i) Word(expected, {0, 0, 0, 0, 0, 0});
  Instruction(expected, 0x07, 0x22, {0x10, 0, 2, 0});
  Instruction(expected, 0x07, 0x22, {0x11, 0, 3, 0});
  Instruction(expected, 0x0B, 0x25, {0x20, 0, 0, 0});
  Instruction(expected, 0x10, 0x14, {0x30, 0, 0, 0});
  Instruction(expected, 0x15, 0x19, {0x40, 0, 0, 0});
  Instruction(expected, 0x1C, 0x20, {0x50, 0, 0, 0});
  Closing(expected);
  EXPECT_EQ(Writes(), expected);  // loop block 6 stays on the host
}

TEST_F(HeadProgram, TextsTheHeadHoldsAreNotSentAgain) {
  ASSERT_EQ(micro_->ProgramHeadRegisters(true), ST_SUCCESS);
  // Leaves just the next call's traffic in Writes. What counts as sent is kept in the store, so
  // clearing the log does not affect it.
  log_.commands.clear();
  ASSERT_EQ(micro_->ProgramHeadRegisters(true), ST_SUCCESS);
  // With nothing new to send, even the opening and closing writes are left out.
  EXPECT_TRUE(Writes().empty());

  // One changed text is framed by the full opening and closing; the pattern memory and the other
  // blocks stay out.
  store_.ProgramTexts[2] = Text({{0x31, 0, 1, 0}});
  ASSERT_EQ(micro_->ProgramHeadRegisters(true), ST_SUCCESS);
  std::vector<BusWrite> expected = Opening();
  Instruction(expected, 0x10, 0x14, {0x31, 0, 1, 0});
  Closing(expected);
  EXPECT_EQ(Writes(), expected);
}

TEST_F(HeadProgram, AnExposureChangeRewritesTheFirstFourInstructionsOfLoopBlockOne) {
  // Five instructions, one more than the quick path rewrites, so that the limit of four shows.
  store_.ProgramTexts[0] =
      Text({{1, 0, 0, 0}, {2, 0, 0, 0}, {3, 0, 0, 0}, {4, 0, 0, 0}, {5, 0, 0, 0}});
  ASSERT_EQ(micro_->ProgramHeadRegisters(true), ST_SUCCESS);
  log_.commands.clear();

  store_.ProgramTexts[0] =
      Text({{1, 0, 9, 0}, {2, 0, 0, 0}, {3, 0, 0, 0}, {4, 0, 0, 0}, {5, 0, 0, 0}});
  store_.ProgramTexts[4] = Text({{0x51, 0, 0, 0}});
  // With `false`, the exposure path runs: the first four instructions of block 1 go out whether
  // changed or not, then the other texts that differ. Instruction 5 is the same as before and must
  // not appear.
  ASSERT_EQ(micro_->ProgramHeadRegisters(false), ST_SUCCESS);
  // `first` and `strobe` select the registers of the one other block that changed, and `changed`
  // is the first byte of its single instruction.
  auto quick = [](std::int32_t first, std::int32_t strobe, std::uint8_t changed) {
    std::vector<BusWrite> expected = Opening();
    Instruction(expected, 0x07, 0x22, {1, 0, 9, 0});
    for (std::uint8_t a : {2, 3, 4}) Instruction(expected, 0x07, 0x22, {a, 0, 0, 0});
    Instruction(expected, first, strobe, {changed, 0, 0, 0});
    Closing(expected);
    return expected;
  };
  EXPECT_EQ(Writes(), quick(0x1C, 0x20, 0x51));

  // Everything now counts as sent.
  log_.commands.clear();
  // The quick download has also recorded the new texts as sent, so a full one finds nothing left
  // to do.
  ASSERT_EQ(micro_->ProgramHeadRegisters(true), ST_SUCCESS);
  EXPECT_TRUE(Writes().empty());

  // The four instructions go again although the head holds them.
  store_.ProgramTexts[3] = Text({{0x41, 0, 0, 0}});
  log_.commands.clear();
  ASSERT_EQ(micro_->ProgramHeadRegisters(false), ST_SUCCESS);
  EXPECT_EQ(Writes(), quick(0x15, 0x19, 0x41));
}

TEST_F(HeadProgram, AFailedDownloadIsAnsweredAndRepeatedWhole) {
  // 0x0B is the first register of loop block 2, so the pattern memory and block 1 have already
  // gone out when the failure comes.
  FailWhen([](const BusWrite& w) { return w.device == 0x70 && w.bytes[0] == 0x0B; });
  EXPECT_EQ(micro_->ProgramHeadRegisters(true), ST_I2C_NO_ACK);
  // Replaces the failing rule; from here the card accepts everything.
  FailWhen([](const BusWrite&) { return false; });
  log_.commands.clear();
  ASSERT_EQ(micro_->ProgramHeadRegisters(true), ST_SUCCESS);
  EXPECT_EQ(WritesTo(0x70).size(), Writes().size());
  // Opening 5, five pattern words of 7, two instructions of block 1 and one each of blocks 2 to 5
  // at 5 writes, closing 5: 75 in total. A download that resumed at the failed block would give
  // fewer.
  EXPECT_EQ(Writes().size(), 5 + 5 * 7 + 2 * 5 + 4 * 5 + 5u);  // every text again

  // A refused download mode changes nothing on the head.
  store_.ProgramTexts[1] = Text({{0x21, 0, 0, 0}});
  // 0x2D is the very first write of the opening and a burst, so the refusal arrives in the card's
  // second reply.
  FailWhen([](const BusWrite& w) { return w.bytes[0] == 0x2D; });
  log_.commands.clear();
  EXPECT_EQ(micro_->ProgramHeadRegisters(true), ST_I2C_NO_ACK);
  // The refused write itself is in the log, hence 1 and not 0.
  EXPECT_EQ(Writes().size(), 1u);
  // The record still shows the old text, so the new one remains due for a later download.
  EXPECT_EQ(store_.SentProgramTexts[1], Text({{0x20, 0, 0, 0}}));
}

TEST_F(HeadProgram, APatternMemoryOfNWordsIsFollowedByFourZeroWordsUpTo512) {
  struct Case {
    std::size_t words;
    std::size_t commits;
  };
  // An empty text clears all 512 words, 3 words give 3 + 4 = 7, and 508 + 4 just fits. With 510
  // there is room for two zero words, not four.
  for (const Case c : {Case{0, 512}, Case{3, 7}, Case{508, 512}, Case{510, 512}}) {
    SCOPED_TRACE(c.words);
    store_.PatternMemoryText =
        Text(std::vector<std::vector<std::uint8_t>>(c.words, {0, 0, 0, 0, 0, 1}));
    // Without a sent copy the text counts as new, whatever the previous case wrote.
    store_.SentPatternMemoryText.reset();
    log_.commands.clear();
    ASSERT_EQ(micro_->WritePatternMemory(), ST_SUCCESS);
    std::size_t commits = 0;
    // Register 0x26 is written once per word, so counting it counts words. The first byte is the
    // register, so a data value of 0x26 would not be counted.
    for (const BusWrite& w : Writes()) commits += w.bytes[0] == 0x26 ? 1 : 0;
    EXPECT_EQ(commits, c.commits);
  }
}

TEST_F(HeadProgram, AHeadOfALaterEngineTakesOneBlockImage) {
  // This version selects the block path, where the texts travel as one image in place of single
  // register writes.
  micro_->identity.EngineVersion = 101;
  ASSERT_EQ(micro_->ProgramHeadRegisters(true), ST_SUCCESS);
  const std::vector<BusWrite> writes = Writes();
  ASSERT_EQ(writes.size(), 4u);
  EXPECT_EQ(writes[0], Reg(0x23, 0));
  EXPECT_EQ(writes[1], Reg(0x1B, 0));
  EXPECT_EQ(writes[3], Reg(0x23, 1));
  const std::vector<std::uint8_t>& image = writes[2].bytes;
  ASSERT_EQ(writes[2].device, 0x70);
  // 512 pattern words of 6 bytes take 3072 bytes, and five loop blocks of 128 instructions of 4
  // bytes take 512 each: 3072 + 5 * 512 = 5632.
  ASSERT_EQ(image.size(), 5632u);
  EXPECT_EQ(std::vector<std::uint8_t>(image.begin(), image.begin() + 7),
            (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 0}));
  // Loop block 1 begins right behind the pattern memory; the ninth byte shows that the image is
  // zero after its two instructions.
  EXPECT_EQ(std::vector<std::uint8_t>(image.begin() + 3072, image.begin() + 3081),
            (std::vector<std::uint8_t>{0x10, 0, 2, 0, 0x11, 0, 3, 0, 0}));
  // Block 2 starts at 3072 + 512 = 3584, and block 5 at 3072 + 4 * 512 = 5120.
  EXPECT_EQ(image[3584], 0x20);
  EXPECT_EQ(image[5120], 0x50);
  std::size_t nonZero = 0;
  for (std::uint8_t b : image) nonZero += b != 0 ? 1 : 0;
  // The pattern word has 6 nonzero bytes, block 1 has 4 (0x10, 2, 0x11, 3), and blocks 2 to 5 have
  // one each: 14.
  EXPECT_EQ(nonZero, 6u + 4 + 4);  // block 6 and the lines after the end line left out

  // A block that exceeds its place is not sent at all.
  store_.ProgramTexts[1] = Text(std::vector<std::vector<std::uint8_t>>(129, {1, 1, 1, 1}));
  log_.commands.clear();
  // 129 instructions need 516 bytes and the place holds 512. The size is checked before the first
  // write, so not even register 0x23 is touched.
  EXPECT_EQ(micro_->ProgramHeadRegisters(true), ST_INVALID_MODE);
  EXPECT_TRUE(Writes().empty());
}

TEST_F(HeadProgram, TheDebugSwitchKeepsTheTextsOffTheHeadButNotAnExposureChange) {
  micro_.reset();  // frees the texts
  OpenSequencerHead("[System]\nDebug=4\n");
  // The texts have to be set again after the first controller is gone, and the new one starts with
  // none of them sent.
  SetBuiltTexts();
  log_.commands.clear();
  ASSERT_EQ(micro_->ProgramHeadRegisters(true), ST_SUCCESS);
  std::vector<BusWrite> expected = Opening();
  // The texts are held back but the frame around them is not: opening and closing follow each
  // other directly.
  Closing(expected);
  EXPECT_EQ(Writes(), expected);

  log_.commands.clear();
  ASSERT_EQ(micro_->ProgramHeadRegisters(false), ST_SUCCESS);
  expected = Opening();
  // Block 1 has two instructions here, fewer than the four the quick path allows, so both go and
  // nothing is padded. The other blocks stay held back.
  Instruction(expected, 0x07, 0x22, {0x10, 0, 2, 0});
  Instruction(expected, 0x07, 0x22, {0x11, 0, 3, 0});
  Closing(expected);
  EXPECT_EQ(Writes(), expected);
  // Nothing counts as sent, so the texts go once the switch is off.
  EXPECT_TRUE(store_.SentProgramTexts.empty());
  EXPECT_FALSE(store_.SentPatternMemoryText.has_value());

  // The block path sends nothing at all.
  micro_->identity.EngineVersion = 101;
  log_.commands.clear();
  ASSERT_EQ(micro_->ProgramHeadRegisters(true), ST_SUCCESS);
  EXPECT_TRUE(Writes().empty());
}

}  // namespace
}  // namespace tarvo::test

namespace tarvo::test {
namespace {

// A USB camera's device as the block download meets it: the calls in order.
class UsbHeadDevice final : public StubDevice {
 public:
  // Calls and data go into vectors owned by the test, which can therefore read them while the
  // controller owns the device. Both must outlive it.
  UsbHeadDevice(CameraRecords& records, DeviceOwner& owner, std::vector<std::string>& calls,
                std::vector<std::uint8_t>& data)
      : StubDevice(records, owner), calls_(calls), data_(data) {}
  bool IsUSBLibraryLoaded() override { return true; }
  std::int32_t GetNumberUSBDevices(std::int32_t& count) override { return count = 1; }
  // Answers 0 at each query; the download expected below then begins with a LoadFirmware call.
  std::int32_t IsFirmwareRunning(std::int32_t) override { return 0; }
  void LoadFirmware(const std::string& file, const std::string&) override {
    calls_.push_back("firmware " + file);
  }
  void ResetHead() override { calls_.push_back("reset"); }
  bool WriteHeadData(std::span<const std::uint8_t> data, const std::string&) override {
    calls_.push_back("data");
    // Copied, because the span is just a view of the caller's memory.
    data_.assign(data.begin(), data.end());
    return true;
  }
  TarvoStatus I2CWriteByte(std::int32_t device, std::int32_t reg, std::uint8_t value) override {
    // Decimal again: register 0x23 of device 0x70 set to 0 reads "112:35=0".
    calls_.push_back(std::to_string(device) + ":" + std::to_string(reg) + "=" +
                     std::to_string(value));
    return ST_SUCCESS;
  }

 private:
  std::vector<std::string>& calls_;
  std::vector<std::uint8_t>& data_;
};

TEST(UsbHeadProgram, TheBlockImageGoesThroughTheDeviceBetweenTheEmControlValues) {
  ScopedFakeClock clock;
  const ScratchDir dir;
  std::ofstream(dir / "detector.ini") << "[System]\nFirmware=head.hex\n";
  CameraRecords records;
  std::vector<std::string> calls;
  std::vector<std::uint8_t> data;
  MicroSetup setup;
  setup.IniPath = (dir / "detector.ini").string();
  setup.Records = &records;
  setup.UsbCameraCount = 1;
  // Captures by reference, so `calls` and `data` have to live as long as the controller that uses
  // the device.
  setup.MakeDevice = [&](DeviceKind, CameraRecords& r, DeviceOwner& owner,
                         std::int32_t) -> std::unique_ptr<Device> {
    return std::make_unique<UsbHeadDevice>(r, owner, calls, data);
  };
  // Declared outside the inner block so that the controller attached to them is destroyed first.
  PatternStore store;
  CompileContext context;
  {
    Micro micro(std::move(setup));
    ASSERT_TRUE(micro.IsUsb());
    micro.identity.I2CSequencerFlag = 1;
    micro.identity.Description = "USB Pryzm";
    micro.AttachPatterns(store, context);
    store.LastBuild = ProgramBuild::kBuilt;
    store.PatternMemoryText = "00000001 00000010 00000011 00000100 00000101 00000110  0\n-1\n";
    // A single program text is enough: the image still has its full size.
    store.ProgramTexts = {"00001000 00000000 00000001 00000000  0\n-1\n"};
    // Drops what the device recorded while the controller was being set up.
    calls.clear();
    ASSERT_EQ(micro.ProgramHeadRegisters(true), ST_SUCCESS);
    // The first and last register writes set 0x23 to 0 and 1, as around the I2C block image. The
    // image itself goes through WriteHeadData after the head reset, and register 128 is written on
    // either side of it.
    EXPECT_EQ(calls, (std::vector<std::string>{"firmware head.hex", "112:35=0", "112:128=4",
                                               "reset", "data", "112:128=5", "112:135=73",
                                               "112:135=89", "112:35=1"}));
    ASSERT_EQ(data.size(), 5632u);
    // Same layout as over I2C: byte 5 ends the first pattern word, and 3072 starts loop block 1,
    // whose first and third bytes are 8 and 1.
    EXPECT_EQ(data[5], 6);
    EXPECT_EQ(data[3072], 8);
    EXPECT_EQ(data[3074], 1);
    calls.clear();
    ASSERT_EQ(micro.ProgramHeadRegisters(true), ST_SUCCESS);
    // Unchanged texts cause no device call that is recorded here, so neither the firmware load nor
    // the head reset is repeated.
    EXPECT_TRUE(calls.empty());
  }
}

}  // namespace
}  // namespace tarvo::test
