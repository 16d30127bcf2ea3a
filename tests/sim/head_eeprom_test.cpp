// The head record EEPROM of the simulated sequencer heads, read and written over
// the head's bus as a host would, in its three forms. Expected bytes are worked
// out by hand from the record's layout and the profiles' values.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "sim_head.h"

namespace tarvo::sim {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kLogic = 0x70;
constexpr std::uint8_t kWriteEnable = 0xFB;

std::unique_ptr<SimHead> Head(std::string_view profile, SimHeadOptions options = {}) {
  std::unique_ptr<SimHead> head = MakeProfileHead(profile, options);
  EXPECT_NE(head, nullptr);
  return head;
}

// Block k of the eight-chip form, as the host reads it: a one-register read of
// register 0 of chip 0x50 + k, then a burst of the other 255 bytes.
Bytes ReadBlock(SimHead& head, int k) {
  const auto chip = static_cast<std::uint8_t>(0x50 + k);
  Bytes block(256, 0);
  const std::optional<std::uint8_t> first = head.Read(chip, 0);
  EXPECT_TRUE(first.has_value());
  block[0] = first.value_or(0);
  EXPECT_TRUE(head.BurstRead(chip, std::span(block).subspan(1)));
  return block;
}

// Block k of the two-byte-address chip: the address {k, 0}, then 256 bytes.
Bytes ReadWideBlock(SimHead& head, int k) {
  const Bytes address = {static_cast<std::uint8_t>(k), 0};
  EXPECT_TRUE(head.BurstWrite(0x51, address));
  Bytes block(256, 0);
  EXPECT_TRUE(head.BurstRead(0x51, block));
  return block;
}

Bytes At(const Bytes& bytes, std::size_t offset, std::size_t count) {
  return {bytes.begin() + static_cast<std::ptrdiff_t>(offset),
          bytes.begin() + static_cast<std::ptrdiff_t>(offset + count)};
}

std::string Text(const Bytes& bytes, std::size_t offset, std::size_t width) {
  std::string text;
  for (std::size_t i = offset; i < offset + width && bytes[i] != 0; ++i) {
    text.push_back(static_cast<char>(bytes[i]));
  }
  return text;
}

TEST(HeadEeprom, EightChipsHoldTheRecordAtItsOffsets) {
  auto head = Head("pci-em");
  const Bytes identity = ReadBlock(*head, 0);
  EXPECT_EQ(Text(identity, 0, 10), "Tarvo");
  EXPECT_EQ(identity[10], 12);                                 // layout version
  EXPECT_EQ(Text(identity, 11, 8), "SIM7301");                 // instrument version
  EXPECT_EQ(Text(identity, 50, 5), "EM512");                   // model number
  EXPECT_EQ(At(identity, 109, 4), (Bytes{0, 0, 0xC8, 0x41}));  // 25.0f
  EXPECT_EQ(At(identity, 113, 2), (Bytes{130, 125}));          // offsets 2 and -3, plus 128
  EXPECT_EQ(At(identity, 119, 2), (Bytes{0xF4, 0xFF}));        // -12
  EXPECT_EQ(At(identity, 215, 4), (Bytes{0x85, 0x1C, 0, 0}));  // serial 7301

  const Bytes settings = ReadBlock(*head, 1);
  EXPECT_EQ(At(settings, 8, 4), (Bytes{0x00, 0x02, 0, 0}));   // width 512
  EXPECT_EQ(settings[28], 1);                                 // one dark row at the bottom
  EXPECT_EQ(At(settings, 40, 4), (Bytes{0x01, 0x02, 0, 0}));  // 513 storage rows
  EXPECT_EQ(settings[44], 16);                                // EM register
  EXPECT_EQ(At(settings, 77, 4), (Bytes{0, 'A', 0, 0}));      // channel 2 is type A
  EXPECT_EQ(At(settings, 85, 4), (Bytes{120, 0, 0, 0}));      // Baseline16
  EXPECT_EQ(At(settings, 117, 3), (Bytes{0xE8, 0x03, 12}));   // MaxGain 1000, GainDAC 12
  EXPECT_EQ(At(settings, 187, 4), (Bytes{0, 0x60, 0, 0}));    // filter of channel 2
  EXPECT_EQ(Text(settings, 209, 6), "PAT");                   // prefix of channel 2
  EXPECT_EQ(Text(settings, 227, 28), "tarvo_ft_master.txt");
  EXPECT_EQ(settings[255], 7);

  // One speed on each output: the name, then the 43 registers.
  const Bytes first_output = ReadBlock(*head, 2);
  EXPECT_EQ(Text(first_output, 0, 7), "2A5");
  EXPECT_EQ(first_output[7], 0x10);
  EXPECT_EQ(first_output[49], 0x3A);
  EXPECT_EQ(first_output[57], 0);  // no second record
  EXPECT_EQ(ReadBlock(*head, 3)[7], 0x50);

  // ChNormal of gain set 0, channel 2, entry 3 (2012) and ChMin of set 2,
  // channel 4, entry 4 (1233).
  EXPECT_EQ(At(ReadBlock(*head, 4), 64 + 8, 4), (Bytes{0xDC, 0x07, 0, 0}));
  EXPECT_EQ(At(ReadBlock(*head, 6), 192 + 16 + 12, 2), (Bytes{0xD1, 0x04}));

  const Bytes offsets = ReadBlock(*head, 7);
  EXPECT_EQ(At(offsets, 96 + 16 + 2, 2), (Bytes{0x23, 0xFF}));  // offset (1, 2, 1): -221
  // The ranges of gain set 2 lie in the next channel's free bytes: (2, 0, 3) is
  // 703 at 62, (2, 3, 3) is 733 at 206.
  EXPECT_EQ(At(offsets, 62, 2), (Bytes{0xBF, 0x02}));
  EXPECT_EQ(At(offsets, 206, 2), (Bytes{0xDD, 0x02}));
  EXPECT_EQ(At(offsets, 208, 48), Bytes(48, 0));
}

TEST(HeadEeprom, OlderLayoutsLeaveOutWhatTheyDoNotHold) {
  struct Case {
    int version;
    bool one_prefix, channel_prefixes, master, crystal, offsets, baseline16, gain_limits;
  };
  const Case cases[] = {
      {3, true, false, false, false, false, false, false},
      {5, false, true, true, false, false, false, false},
      {9, false, true, true, true, false, false, true},
      {11, false, true, true, true, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    auto head = Head("pci-em", {.record_version = c.version});
    const Bytes identity = ReadBlock(*head, 0);
    const Bytes settings = ReadBlock(*head, 1);
    EXPECT_EQ(identity[10], c.version);
    EXPECT_EQ(Text(settings, 173, 6), c.one_prefix ? "PAT" : "");
    EXPECT_EQ(Text(settings, 203, 6), c.channel_prefixes ? "PAT" : "");
    EXPECT_EQ(Text(settings, 227, 28), c.master ? "tarvo_ft_master.txt" : "");
    EXPECT_EQ(identity[112], c.crystal ? 0x41 : 0);
    EXPECT_EQ(identity[114], c.offsets ? 125 : 0);
    EXPECT_EQ(settings[85], c.baseline16 ? 120 : 0);
    EXPECT_EQ(settings[119], c.gain_limits ? 12 : 0);
  }
}

TEST(HeadEeprom, TwoByteAddressChipHoldsTheSameBlocks) {
  auto eight = Head("pci-em");
  auto wide = Head("pci-em", {.eeprom_form = HeadEepromForm::kTwoByteAddress});
  EXPECT_FALSE(wide->Read(0x50, 0).has_value());  // no chip at 0x50
  for (int k = 0; k < 8; ++k) EXPECT_EQ(ReadWideBlock(*wide, k), ReadBlock(*eight, k)) << k;
  // A read runs on across the blocks.
  const Bytes address = {1, 254};
  ASSERT_TRUE(wide->BurstWrite(0x51, address));
  Bytes four(4);
  ASSERT_TRUE(wide->BurstRead(0x51, four));
  EXPECT_EQ(four, (Bytes{ReadBlock(*eight, 1)[254], ReadBlock(*eight, 1)[255],
                         ReadBlock(*eight, 2)[0], ReadBlock(*eight, 2)[1]}));
}

TEST(HeadEeprom, UsbImageOverlapsItsBlocksByOneByte) {
  auto em = Head("usb-em");
  EXPECT_EQ(em->eeprom_form(), HeadEepromForm::kUsbImage);
  Bytes image(9 * 255);
  ASSERT_TRUE(em->BurstRead(0x51, image));
  EXPECT_EQ(Text(image, 0, 10), "Tarvo");
  EXPECT_EQ(Text(image, 50, 5), "GE512");
  EXPECT_EQ(At(image, 255 + 8, 4), (Bytes{0x00, 0x02, 0, 0}));  // block 1: width 512
  // The settings' last byte is the first calibration byte: ChNormal (0, 0, 0) = 2000.
  EXPECT_EQ(image[255 + 255], 0xD0);
  EXPECT_EQ(At(image, 2 * 255, 2), (Bytes{0xD0, 0x07}));
  // The speed records of both outputs, without names, in blocks 6 and 7.
  EXPECT_EQ(image[6 * 255], 0x10);
  EXPECT_EQ(image[6 * 255 + 42], 0x3A);
  EXPECT_EQ(image[7 * 255], 0x50);
  // Reading again starts from the first byte.
  Bytes again(5);
  ASSERT_TRUE(em->BurstRead(0x51, again));
  EXPECT_EQ(Text(again, 0, 5), "Tarvo");

  auto spectro = Head("usb-spectro");
  Bytes plain(9 * 255);
  ASSERT_TRUE(spectro->BurstRead(0x51, plain));
  EXPECT_EQ(Text(plain, 50, 5), "1024");
  EXPECT_EQ(Text(plain, 255 + 203, 6), "PATSP");  // names PATSP1024_1B.txt
  EXPECT_EQ(plain[255 + 77], 'B');
  EXPECT_EQ(At(plain, 6 * 255, 255), Bytes(255, 0));  // this family keeps no speed records
}

TEST(HeadEeprom, WritesNeedTheWriteEnableAndWrapWithinTheirPage) {
  auto head = Head("pci-em");
  const Bytes before(head->Eeprom().begin(), head->Eeprom().end());
  const Bytes frame = {0x1E, 0xA1, 0xA2, 0xA3, 0xA4};
  EXPECT_FALSE(head->BurstWrite(0x50, frame));
  EXPECT_FALSE(head->Write(0x50, 0x20, 0x55));
  EXPECT_EQ(Bytes(head->Eeprom().begin(), head->Eeprom().end()), before);

  ASSERT_TRUE(head->Write(kLogic, kWriteEnable, 1));
  ASSERT_TRUE(head->BurstWrite(0x50, frame));
  const Bytes block = ReadBlock(*head, 0);
  EXPECT_EQ(At(block, 0x1E, 2), (Bytes{0xA1, 0xA2}));
  EXPECT_EQ(At(block, 0x10, 2), (Bytes{0xA3, 0xA4}));  // wrapped to the page's start
  EXPECT_EQ(block[0x20], before[0x20]);
  ASSERT_TRUE(head->Write(0x51, 0x20, 0x55));
  EXPECT_EQ(ReadBlock(*head, 1)[0x20], 0x55);

  ASSERT_TRUE(head->Write(kLogic, kWriteEnable, 0));
  EXPECT_FALSE(head->Write(0x51, 0x21, 0x66));

  auto wide = Head("pci-em", {.eeprom_form = HeadEepromForm::kTwoByteAddress});
  const Bytes byte = {2, 7, 0x99};
  EXPECT_FALSE(wide->BurstWrite(0x51, byte));
  ASSERT_TRUE(wide->Write(kLogic, kWriteEnable, 1));
  ASSERT_TRUE(wide->BurstWrite(0x51, byte));
  EXPECT_EQ(wide->Eeprom()[2 * 256 + 7], 0x99);
}

TEST(HeadEeprom, UsbImageIsWrittenWholeAfterItsCommandByte) {
  auto head = Head("usb-em");
  Bytes image(9 * 255, 0x5A);
  image[0] = kUsbImageWriteCommand;
  image[1] = 'X';
  EXPECT_FALSE(head->BurstWrite(0x51, image));  // the firmware has not enabled writes
  head->EnableEepromWrites(true);
  Bytes wrong = image;
  wrong[0] = 7;
  EXPECT_FALSE(head->BurstWrite(0x51, wrong));
  Bytes too_long = image;
  too_long.resize(image.size() + 2, 0);
  EXPECT_FALSE(head->BurstWrite(0x51, too_long));
  ASSERT_TRUE(head->BurstWrite(0x51, image));

  Bytes read(9 * 255);
  ASSERT_TRUE(head->BurstRead(0x51, read));
  EXPECT_EQ(read[0], 'X');
  EXPECT_EQ(read[9 * 255 - 2], 0x5A);
  // The bytes after the command byte fill all but the image's last byte.
  EXPECT_EQ(read[9 * 255 - 1], Head("usb-em")->Eeprom()[9 * 255 - 1]);
}

TEST(HeadEeprom, ErasedAndGarbageChipsHoldNoRecord) {
  auto erased = Head("pci-em", {.eeprom_contents = HeadEepromContents::kErased});
  EXPECT_EQ(ReadBlock(*erased, 0), Bytes(256, 0xFF));
  EXPECT_EQ(ReadBlock(*erased, 7), Bytes(256, 0xFF));

  auto garbage = Head("pci-em", {.eeprom_contents = HeadEepromContents::kGarbage});
  const Bytes block = ReadBlock(*garbage, 0);
  EXPECT_NE(Text(block, 0, 10), "Tarvo");
  EXPECT_NE(block, Bytes(256, 0xFF));
  EXPECT_NE(block, Bytes(256, 0));

  auto usb = Head("usb-spectro", {.eeprom_contents = HeadEepromContents::kErased});
  Bytes image(9 * 255);
  ASSERT_TRUE(usb->BurstRead(0x51, image));
  EXPECT_EQ(image, Bytes(9 * 255, 0xFF));
}

TEST(HeadBus, NoChipAnswersWhileTheFaultIsOnOrAtAnEmptyAddress) {
  auto head = Head("pci-em");
  Bytes one(1);
  const Bytes command = {0x01, 0x2F, 0xFF};
  EXPECT_FALSE(head->Read(0x33, 0).has_value());
  EXPECT_FALSE(head->Write(0x33, 0, 0));
  EXPECT_FALSE(head->BurstRead(0x33, one));

  head->SetNoAcknowledge(true);
  EXPECT_FALSE(head->Read(0x50, 0).has_value());
  EXPECT_FALSE(head->Read(kLogic, 0x23).has_value());
  EXPECT_FALSE(head->Write(kLogic, 0x23, 1));
  EXPECT_FALSE(head->BurstRead(0x51, one));
  EXPECT_FALSE(head->BurstWrite(0x0D, command));
  EXPECT_EQ(head->LogicRegister(0x23), 0);

  head->SetNoAcknowledge(false);
  EXPECT_EQ(head->Read(0x50, 0), std::optional<std::uint8_t>('T'));
  EXPECT_TRUE(head->BurstWrite(0x0D, command));
}

TEST(HeadBus, ConvertersKeepWhatEachChannelWasSent) {
  auto head = Head("pci-em");
  const Bytes first = {0x01, 0x2F, 0xFF};
  const Bytes second = {0x02, 0x20, 0x00};
  const Bytes again = {0x01, 0x21, 0x34};
  const Bytes short_command = {0x04, 0x20};
  ASSERT_TRUE(head->BurstWrite(0x0D, first));
  ASSERT_TRUE(head->BurstWrite(0x0D, second));
  ASSERT_TRUE(head->BurstWrite(0x0C, again));
  EXPECT_FALSE(head->BurstWrite(0x0C, short_command));
  using Pair = std::array<std::uint8_t, 2>;
  EXPECT_EQ(head->ConverterChannel(0x0D, 0x01), (Pair{0x2F, 0xFF}));
  EXPECT_EQ(head->ConverterChannel(0x0D, 0x02), (Pair{0x20, 0x00}));
  EXPECT_EQ(head->ConverterChannel(0x0C, 0x01), (Pair{0x21, 0x34}));
  EXPECT_FALSE(head->ConverterChannel(0x0C, 0x04).has_value());

  ASSERT_TRUE(head->Write(0x2E, 0x03, 9));
  EXPECT_EQ(head->ConverterRegister(0x2E, 0x03), std::optional<std::uint8_t>(9));
  // The EM amplifier register reads back with its ready bit.
  ASSERT_TRUE(head->Write(kLogic, 0x80, 0x05));
  EXPECT_EQ(head->Read(kLogic, 0x80), std::optional<std::uint8_t>(0x85));
}

TEST(HeadBus, CoolerReadingMovesTowardItsCode) {
  auto head = Head("pci-em");
  const std::uint8_t ambient = head->Read(0x4C, 0x40).value_or(0);
  ASSERT_TRUE(head->Write(0x4C, 0x40, 75));
  std::uint8_t reading = ambient;
  for (int i = 0; i < 20; ++i) {
    const std::uint8_t next = head->Read(0x4C, 0x40).value_or(0);
    EXPECT_GE(next, reading);
    reading = next;
  }
  EXPECT_EQ(reading, 75);
  EXPECT_EQ(head->CoolerCode(), 75u);
  ASSERT_TRUE(head->Write(0x4C, 0x40, 0));  // off: back toward ambient
  for (int i = 0; i < 20; ++i) reading = head->Read(0x4C, 0x40).value_or(0);
  EXPECT_EQ(reading, ambient);
}

}  // namespace
}  // namespace tarvo::sim
