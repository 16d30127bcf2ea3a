// Booting the controller card: the program file, the FPGA image and the
// versions read back.
#include <gtest/gtest.h>

#include "controller/coff_builder.h"
#include "controller/coff_reader.h"
#include "controller/micro_fixture.h"

namespace tarvo::test {
namespace {

// The card sets this top bit on the command code it echoes when it accepts a command. A reply
// without it is a refusal, and its second word is then the error code.
constexpr std::uint32_t kAccepted = 0x80000000u;

// Eight bytes make two text words, and four bytes make one data word. All bytes differ, so the
// byte order of each sent word can be read from the expectation.
const std::vector<std::uint8_t> kText{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
const std::vector<std::uint8_t> kData{0x11, 0x22, 0x33, 0x44};

// A section counts only if both its flag and its name fit: 0x20 with "text" in the name, or 0x40
// with "data". Later matches replace earlier ones, so the text found is the one at 0x5000. Its
// name fills all 8 characters without a terminating zero, so the search must stop at the field's
// end.
TEST(CoffReader, FindsTheLastTextAndDataSectionsByFlagAndName) {
  const auto file = BuildCoff({{".text", 0x20, 0x1000, kText},
                               {".data", 0x40, 0x2000, kData},
                               {"textdata", 0x80, 0x3000, {}},      // neither flag
                               {".textlik", 0x40, 0x4000, {}},      // data flag, no "data"
                               {"my.text.", 0x20, 0x5000, kData}},  // 8 characters, no end
                              0x1008);
  const auto headers = ReadCoffHeaders(file);
  ASSERT_TRUE(headers);
  EXPECT_EQ(headers->File.Magic, 0x017A);
  EXPECT_EQ(headers->File.SectionCount, 5);
  EXPECT_EQ(headers->Optional.EntryPoint, 0x1008u);
  EXPECT_EQ(headers->Text.PhysicalAddress, 0x5000u);
  EXPECT_EQ(headers->Text.Size, 4u);
  EXPECT_EQ(headers->Data.PhysicalAddress, 0x2000u);
  EXPECT_EQ(headers->Data.Size, 4u);
  EXPECT_EQ(SectionBytes(file, headers->Data)[0], 0x11);
}

using ControllerBoot = MicroFixture;

// The two sections differ in byte order: text bytes 01 02 03 04 go as 0x01020304, but data bytes
// 11 22 33 44 go as 0x44332211.
TEST_F(ControllerBoot, ProgramGoesAsBigEndianTextWordsThenDataWordsAsStored) {
  OpenPciCamera();
  WriteFile("vexa.cof",
            BuildCoff({{".text", 0x20, 0x1000, kText}, {".data", 0x40, 0x2000, kData}}, 0x1008));
  EXPECT_EQ(micro_->LoadControllerProgram(PathOf("vexa.cof")), ST_SUCCESS);

  ASSERT_EQ(log_.commands.size(), 2u);
  // The command words are the code, the size in bytes, the load address and, for text, the
  // program's entry point.
  EXPECT_EQ(log_.commands[0].command, (HostWords{1, 8, 0x1000, 0x1008}));
  EXPECT_EQ(log_.commands[0].data, (std::vector<std::uint32_t>{0x01020304, 0x05060708}));
  // The checksum is the plain sum of the data words.
  EXPECT_EQ(log_.commands[0].checksum, 0x01020304u + 0x05060708u);
  EXPECT_EQ(log_.commands[1].command, (HostWords{6, 4, 0x2000, 0}));
  EXPECT_EQ(log_.commands[1].data, (std::vector<std::uint32_t>{0x44332211}));
}

TEST_F(ControllerBoot, ProgramWithoutDataSectionSendsOnlyItsText) {
  OpenPciCamera();
  WriteFile("vexa.cof", BuildCoff({{".text", 0x20, 0x1000, kText}}, 0x1000));
  EXPECT_EQ(micro_->LoadControllerProgram(PathOf("vexa.cof")), ST_SUCCESS);
  ASSERT_EQ(log_.commands.size(), 1u);
  EXPECT_EQ(log_.commands[0].command[0], 1u);
}

// The card's own error code, 20006, is passed on unchanged, and the data section is not sent after
// a refused text section.
TEST_F(ControllerBoot, RefusedTextSectionStopsTheLoad) {
  OpenPciCamera();
  card_->answer = [](const CardLog::Received& r) { return CardReply{r.command[0], 20006, 0}; };
  WriteFile("vexa.cof",
            BuildCoff({{".text", 0x20, 0x1000, kText}, {".data", 0x40, 0x2000, kData}}, 0x1000));
  EXPECT_EQ(micro_->LoadControllerProgram(PathOf("vexa.cof")), 20006u);
  EXPECT_EQ(log_.commands.size(), 1u);
}

TEST_F(ControllerBoot, CutShortOrGarbageProgramAnswersLoadFailedAndSendsNothing) {
  OpenPciCamera();
  const auto whole =
      BuildCoff({{".text", 0x20, 0x1000, kText}, {".data", 0x40, 0x2000, kData}}, 0x1000);
  std::vector<std::uint8_t> tooManySections = whole;
  // Byte 3 is the low byte of the big-endian section count. Nine headers would need 48 + 9 x 40 =
  // 408 bytes, far more than this file has.
  tooManySections[3] = 9;  // nine section headers claimed, two present
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
  } files[] = {
      {"shorter than the headers", std::vector<std::uint8_t>(whole.begin(), whole.begin() + 30)},
      {"section table cut short", tooManySections},
      {"data section cut short", std::vector<std::uint8_t>(whole.begin(), whole.end() - 1)},
      {"garbage", std::vector<std::uint8_t>(4096, 0xFF)},
      {"empty", {}},
  };
  for (const auto& file : files) {
    WriteFile("bad.cof", file.bytes);
    EXPECT_EQ(micro_->LoadControllerProgram(PathOf("bad.cof")), ST_LOAD_FAILED) << file.what;
  }
  EXPECT_EQ(micro_->LoadControllerProgram(PathOf("missing.cof")), ST_LOAD_FAILED);
  // The whole file has to be checked before the first command. With the data section one byte
  // short, the text section is intact, yet it must not reach the card either.
  EXPECT_TRUE(log_.commands.empty());
}

TEST_F(ControllerBoot, FpgaImageIsSentAsWholeWordsWithTheInterruptsOff) {
  OpenPciCamera();
  // This size is not a multiple of four, which forces padding: 28941 bytes need 7236 words, so the
  // command announces 28944 bytes.
  std::vector<std::uint8_t> image(28941);
  // The pattern gives neighbouring bytes different values, so swapped or shifted bytes would show
  // in the first word.
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i * 7 + 1);
  WriteFile("vexa.rbf", image);
  // Opening the camera may log events of its own; clearing them leaves only the load's sequence to
  // compare below.
  log_.events.clear();
  EXPECT_EQ(micro_->LoadFpgaImage(PathOf("vexa.rbf")), ST_SUCCESS);

  const auto loads = CommandsWithCode(26);
  ASSERT_EQ(loads.size(), 1u);
  EXPECT_EQ(loads[0].command, (HostWords{26, 28944, 0, 0}));
  ASSERT_EQ(loads[0].data.size(), 7236u);
  EXPECT_EQ(loads[0].data[0], 0x16'0F'08'01u);                  // bytes 1, 8, 15, 22 little-endian
  EXPECT_EQ(loads[0].data[7235], std::uint32_t{image[28940]});  // padded with zeros
  // The order matters here: the interrupts must be off before the command goes out and come back
  // only after it.
  EXPECT_EQ(log_.events,
            (std::vector<std::string>{"DisableInterrupts", "command 26", "EnableInterrupts"}));
}

TEST_F(ControllerBoot, FpgaRefusalAnswersLoadFailedAndTheInterruptsComeBackAfterTheSettle) {
  OpenPciCamera();
  micro_->identity.I2CSequencerFlag = 1;
  WriteFile("vexa.rbf", std::vector<std::uint8_t>(10, 0x5A));
  // The command itself is accepted, but the result word is 1 instead of 0, and that must count as
  // a failed load too.
  card_->answer = [](const CardLog::Received&) { return CardReply{26 | kAccepted, 1, 0}; };
  const std::uint64_t start = clock_->NowMs();
  EXPECT_EQ(micro_->LoadFpgaImage(PathOf("vexa.rbf")), ST_FPGA_LOAD_FAILED);
  // The wait of at least 4 seconds applies to this head with the sequencer flag set, even when the
  // load fails.
  EXPECT_GE(clock_->NowMs() - start, 4000u);
  EXPECT_EQ(log_.events.back(), "EnableInterrupts");

  card_->answer = nullptr;
  log_.events.clear();
  // A missing file is noticed before the interrupts are touched, so no event at all is logged.
  EXPECT_EQ(micro_->LoadFpgaImage(PathOf("missing.rbf")), ST_FPGA_FILE_MISSING);
  EXPECT_TRUE(log_.events.empty());
}

TEST_F(ControllerBoot, VersionsSplitTheReplyWordsAndFailedReadsGiveZeros) {
  OpenPciCamera();
  // Each reply word holds two 16-bit numbers, high half first: 0x00010026 gives 1 and 38, and
  // 0x00070095 gives 7 and 149.
  card_->answer = [](const CardLog::Received& r) {
    if (r.command[0] == 2) return CardReply{2 | kAccepted, 0x00010026, 0x00030004};
    return CardReply{3 | kAccepted, 0x00070095, 0};
  };
  const HardwareVersion hardware = micro_->GetHardwareVersion();
  EXPECT_EQ(hardware.Numbers, (std::array<std::uint16_t, 4>{1, 38, 3, 4}));
  EXPECT_EQ(hardware.Extra, 0u);
  const FirmwareVersion firmware = micro_->GetFirmwareVersion();
  EXPECT_EQ(firmware.EpromVersion, 7);
  EXPECT_EQ(firmware.ProgramVersion, 149);
  EXPECT_EQ(micro_->FirmwareVersionTable.ProgramVersion, 149);

  // Echoing the code without the accepted bit makes both reads fail. The stored firmware table
  // must then fall back to 0 instead of keeping the earlier 149.
  card_->answer = [](const CardLog::Received& r) { return CardReply{r.command[0], 20013, 0}; };
  EXPECT_EQ(micro_->GetHardwareVersion().Numbers, (std::array<std::uint16_t, 4>{}));
  EXPECT_EQ(micro_->GetFirmwareVersion().ProgramVersion, 0);
  EXPECT_EQ(micro_->FirmwareVersionTable.ProgramVersion, 0);
}

TEST_F(ControllerBoot, UsbCameraVersionsAreZero) {
  OpenUsbCamera();
  EXPECT_EQ(micro_->GetHardwareVersion().Numbers, (std::array<std::uint16_t, 4>{}));
  EXPECT_EQ(micro_->GetFirmwareVersion().ProgramVersion, 0);
  EXPECT_EQ(micro_->GetFirmwareVersion().EpromVersion, 0);
}

TEST_F(ControllerBoot, DriverVersionIsTheDriversBuildOverAFixedBase) {
  OpenPciCamera();
  // Only the low half, 0x0411, is kept; the high half 0x003A is replaced by the fixed 0x0302.
  card_->driverVersion = 0x003A0411;
  EXPECT_EQ(micro_->GetDriverVersion(), 0x03020411u);
  EXPECT_EQ(micro_->DriverVersionTable, 0x03020411u);
}

}  // namespace
}  // namespace tarvo::test
