// The pci-em card: its I2C host commands reach the sequencer head's chips, and
// its acquisitions take their pixels from the program downloaded to the head.
// Expected pixels are worked out from the ramp (x + 3y + 7k) mod 251.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/acquisition_fixture.h"
#include "sim/compiled_sequence.h"

namespace tarvo::simtest {
namespace {

// Command codes for the card's mailbox. A reply repeats the code in its first word: with kAccepted
// set when the command worked, bare when it did not. A refusal by the bus carries kNoAcknowledge
// in the second word, where an accepted single read has the byte.
constexpr std::uint32_t kI2CWrite = 27;
constexpr std::uint32_t kI2CRead = 28;
constexpr std::uint32_t kI2CBurstWrite = 29;
constexpr std::uint32_t kI2CBurstRead = 30;
constexpr std::uint32_t kNoAcknowledge = 20081;
constexpr std::uint32_t kLogic = 0x70;

// Drives the card as a host would. A read-out test puts a compiled program into the head with
// Download, then sends the geometry, the block and the row table, registers a buffer, sets the
// driver parameters and starts. The head's program decides which pixels are made, while the table
// tells the card how they are laid out, so both have to describe the same area.
class PciEm : public CardAcquisition {
 protected:
  const char* Profile() const override { return "pci-em"; }

  Reply I2CWrite(std::uint32_t device, std::uint32_t reg, std::uint32_t value) {
    return FirstReply(driver_->Exchange({kI2CWrite, device, reg, value}));
  }
  // Answers both replies of a burst write: the bytes arrived, then the bus's answer.
  std::vector<Reply> I2CBurstWrite(std::uint32_t device, const std::vector<std::uint8_t>& bytes) {
    // The byte count travels in the command and the bytes follow as data, one to a 32-bit word.
    return driver_->Exchange({kI2CBurstWrite, device, static_cast<std::uint32_t>(bytes.size()), 0},
                             std::vector<std::uint32_t>(bytes.begin(), bytes.end()));
  }
  // The bytes of a burst read, or nothing when it was refused.
  std::optional<std::vector<std::uint8_t>> I2CBurstRead(std::uint32_t device, std::uint32_t count) {
    // Asks for count + 1 replies, because the acceptance comes ahead of the bytes: 4 bytes make 5
    // replies.
    std::vector<Reply> replies =
        driver_->Exchange({kI2CBurstRead, device, count, 0}, {}, {}, count + 1);
    if (replies.empty() || replies[0][0] != (kI2CBurstRead | kAccepted)) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    // Starts at 1 to step over the acceptance, which holds no data.
    for (std::size_t i = 1; i < replies.size(); ++i)
      bytes.push_back(static_cast<std::uint8_t>(replies[i][0]));
    return bytes;
  }

  // Downloads the program as a host does on the block path.
  void Download(const std::vector<std::uint8_t>& image) {
    // The sequencer has to be stopped first, since the head refuses download bytes while it runs.
    ASSERT_EQ(I2CWrite(kLogic, 0x23, 0)[0], kI2CWrite | kAccepted);
    // Arms the download. Without this write the head would take the burst as a register number and
    // values.
    ASSERT_EQ(I2CWrite(kLogic, 0x1B, 0)[0], kI2CWrite | kAccepted);
    const std::vector<Reply> replies = I2CBurstWrite(kLogic, image);
    // Checked before indexing: replies[0] says only that the bytes reached the card, and
    // replies[1] holds the head's verdict.
    ASSERT_EQ(replies.size(), 2u);
    ASSERT_EQ(replies[1][0], kI2CBurstWrite | kAccepted);
    ASSERT_EQ(I2CWrite(kLogic, 0x23, 1)[0], kI2CWrite | kAccepted);
  }

  // A head as it comes out of the box.
  void FreshHead() {
    TarvoSimHeadOptions options;
    tarvo_sim_default_head_options(&options);
    ASSERT_EQ(tarvo_sim_set_head(0, &options), 1);
  }

  TarvoSimHeadState Head() {
    TarvoSimHeadState state{};
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value. On failure the caller gets the state as the call left it, zeroed
    // beforehand.
    EXPECT_EQ(tarvo_sim_head_state(0, &state), 1);
    return state;
  }
};

TEST_F(PciEm, I2CCommandsReachTheHeadsChips) {
  EXPECT_EQ(FirstReply(driver_->Exchange({kI2CRead, 0x50, 0, 0})),
            (Reply{kI2CRead | kAccepted, 'T', 0}));
  // A burst read names no start address, so it goes on from where the single read of byte 0 left
  // off. Moving or dropping that read changes the expected letters.
  EXPECT_EQ(I2CBurstRead(0x50, 4), (std::vector<std::uint8_t>{'a', 'r', 'v', 'o'}));
  EXPECT_EQ(I2CWrite(0x33, 0, 0), (Reply{kI2CWrite, kNoAcknowledge, 0}));
  EXPECT_EQ(FirstReply(driver_->Exchange({kI2CRead, 0x33, 0, 0})),
            (Reply{kI2CRead, kNoAcknowledge, 0}));
  EXPECT_EQ(I2CBurstRead(0x33, 2), std::nullopt);

  // An EEPROM write is refused until the head logic enables it.
  const std::vector<std::uint8_t> frame = {0x20, 0xAB, 0xCD};
  // The frame's first byte is the address inside the block, 0x20, and the other two are the data.
  std::vector<Reply> refused = I2CBurstWrite(0x57, frame);
  ASSERT_EQ(refused.size(), 2u);
  EXPECT_EQ(refused[0][0], kI2CBurstWrite | kAccepted);  // the bytes arrived
  EXPECT_EQ(refused[1], (Reply{kI2CBurstWrite, kNoAcknowledge, 0}));
  ASSERT_EQ(I2CWrite(kLogic, 0xFB, 1)[0], kI2CWrite | kAccepted);
  EXPECT_EQ(I2CBurstWrite(0x57, frame).back()[0], kI2CBurstWrite | kAccepted);
  std::vector<std::uint8_t> eeprom(2048);
  ASSERT_EQ(tarvo_sim_head_eeprom(0, eeprom.data(), 2048), 2048u);
  // Device 0x57 is block 7 of eight 256-byte blocks starting at 0x50, so the first data byte lands
  // at 7 * 256 + 32 = 1824.
  EXPECT_EQ(eeprom[7 * 256 + 0x20], 0xAB);
  EXPECT_EQ(eeprom[7 * 256 + 0x21], 0xCD);
  EXPECT_EQ(Head().registers[0xFB], 1);

  // Register 0x04 followed by its two value bytes, in the order the converter state gives them
  // back.
  const std::vector<std::uint8_t> gain = {0x04, 0x20, 0x0F};
  EXPECT_EQ(I2CBurstWrite(0x0D, gain).back()[0], kI2CBurstWrite | kAccepted);
  std::uint8_t value[2] = {};
  ASSERT_EQ(tarvo_sim_head_converter(0, 0x0D, 0x04, value), 1);
  EXPECT_EQ(value[0], 0x20);
  EXPECT_EQ(value[1], 0x0F);

  // With this switch on, even the EEPROM that answered above is refused.
  ASSERT_EQ(tarvo_sim_set_head_no_acknowledge(0, 1), 1);
  EXPECT_EQ(FirstReply(driver_->Exchange({kI2CRead, 0x50, 0, 0})),
            (Reply{kI2CRead, kNoAcknowledge, 0}));
  ASSERT_EQ(tarvo_sim_set_head_no_acknowledge(0, 0), 1);
}

TEST_F(PciEm, SwappedHeadsAnswerInTheirEepromForm) {
  TarvoSimHeadOptions options;
  tarvo_sim_default_head_options(&options);
  options.eeprom_form = TARVO_SIM_EEPROM_TWO_BYTE_ADDRESS;
  ASSERT_EQ(tarvo_sim_set_head(0, &options), 1);
  EXPECT_EQ(FirstReply(driver_->Exchange({kI2CRead, 0x50, 0, 0})),
            (Reply{kI2CRead, kNoAcknowledge, 0}));
  const std::vector<std::uint8_t> address = {1, 8};  // block 1, the sensor width
  // A burst of just the two address bytes stores no data; it sets the position for the read that
  // follows.
  EXPECT_EQ(I2CBurstWrite(0x51, address).back()[0], kI2CBurstWrite | kAccepted);
  // The width is little-endian: 0x00, 0x02, 0, 0 is 0x0200 = 512.
  EXPECT_EQ(I2CBurstRead(0x51, 4), (std::vector<std::uint8_t>{0x00, 0x02, 0, 0}));

  options.eeprom_form = TARVO_SIM_EEPROM_EIGHT_BLOCKS;
  options.eeprom_contents = TARVO_SIM_EEPROM_ERASED;
  ASSERT_EQ(tarvo_sim_set_head(0, &options), 1);
  EXPECT_EQ(FirstReply(driver_->Exchange({kI2CRead, 0x50, 0, 0})),
            (Reply{kI2CRead | kAccepted, 0xFF, 0}));

  // The classic card has no head.
  ASSERT_EQ(tarvo_sim_attach("pci-classic"), 1);
  EXPECT_EQ(tarvo_sim_set_head(0, &options), 0);
  TarvoSimHeadState state{};
  EXPECT_EQ(tarvo_sim_head_state(0, &state), 0);
}

// An area of the 512 x 512 sensor: columns 101-140 binned by 2, rows 201-230
// binned by 3, and the row table that reads it (one dark row below the image,
// eight dark columns on either side).
constexpr int kLeft = 101, kRight = 140, kHBin = 2, kBottom = 201, kTop = 230, kVBin = 3;
// 40 columns binned by 2 give 20, and 30 rows binned by 3 give 10.
constexpr std::size_t kAreaPixels = 20 * 10;
// The counts must cover the whole chip. Rows: 201 skipped + 10 * 3 read + 282 above = 513, the 512
// image rows and the dark one. Columns: 108 skipped + 20 * 2 read + 380 after = 528, the 512 image
// columns and 16 dark ones.
const std::vector<std::uint32_t> kAreaTable = {
    1 + 200, 10, 3, 8 + 100, 20, 2, (512 - 140 + 8) | kEnd, (512 - 230) | kLast};
constexpr std::array<std::uint32_t, 6> kSensor = {1, 512, 0, 8, 512, 8};

void SetArea(AcqData& s) {
  s.ImageAreaDefault = 0;
  s.ImageHBin = kHBin;
  s.ImageVBin = kVBin;
  s.ImageHStart = kLeft;
  s.ImageHEnd = kRight;
  s.ImageVStart = kBottom;
  s.ImageVEnd = kTop;
}

// The area's pixels, each summed over exposures first_k .. last_k.
std::vector<std::uint32_t> AreaPixels(int first_k, int last_k) {
  // The ramp wraps at 251 for each sensor pixel before summing, so a binned value can exceed 250.
  // The first bin of exposure 1 covers x 101-102 and y 201-203: 209 + 210 + 212 + 213 + 215 + 216
  // = 1275. Over exposures 1 to 3 it is 1275 + 1317 + 1359 = 3951. The loops have no guard for a
  // partial bin, so the area must divide evenly by the binning.
  std::vector<std::uint32_t> pixels;
  for (int y = kBottom; y <= kTop; y += kVBin) {
    for (int x = kLeft; x <= kRight; x += kHBin) {
      std::uint32_t sum = 0;
      for (int k = first_k; k <= last_k; ++k)
        for (int dy = 0; dy < kVBin; ++dy)
          for (int dx = 0; dx < kHBin; ++dx) sum += Ramp(x + dx, y + dy, k);
      pixels.push_back(sum);
    }
  }
  return pixels;
}

// Compiles for the 512 x 512 head. The area is set before the callback runs, so a case can
// override it; the callback is called unchecked and must not be null.
std::vector<std::uint8_t> Program(void (*set)(AcqData&)) {
  SimulatedHead head = EmHead(512, 512);
  AcqData settings = HeadSettings(head);
  SetArea(settings);
  set(settings);
  CompiledSequence compiled = Compile(head, settings);
  EXPECT_EQ(compiled.build, ProgramBuild::kBuilt);
  return compiled.image;
}

TEST_F(PciEm, SeriesAndAccumulationsComeFromTheHeadsProgram) {
  struct Case {
    const char* what;
    void (*set)(AcqData&);
    BlockWords block;
    std::vector<std::vector<std::uint32_t>> images;
  };
  // Each case states its mode twice, as compiler settings and as block words for the card, and the
  // two must agree. Two kinetics give two images of one exposure each; three accumulations give
  // one image that sums exposures 1 to 3.
  const Case cases[] = {
      {"kinetic series",
       [](AcqData& s) {
         s.AcqMode = 3;
         s.NumberKinetics = 2;
       },
       {.mode = 3, .images = 2},
       {AreaPixels(1, 1), AreaPixels(2, 2)}},
      {"accumulate",
       [](AcqData& s) {
         s.AcqMode = 2;
         s.NumberAccumulations = 3;
       },
       {.mode = 2, .accumulations = 3, .images = 1},
       {AreaPixels(1, 3)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new head for each case, so that its download count starts again and is 1 below.
    FreshHead();
    Download(Program(c.set));
    EXPECT_EQ(Head().block_downloads, 1u);
    ASSERT_EQ(SendGeometry(kSensor)[0], kCommandGeometry | kAccepted);
    ASSERT_EQ(SendBlock(c.block)[0], kCommandBlock | kAccepted);
    ASSERT_EQ(SendTable(kAreaTable)[0], kCommandRowTable | kAccepted);
    ASSERT_EQ(RegisterBuffer(kAreaPixels * c.images.size()), 20002u);
    SetDriverParameters({.mode = c.block.mode, .images = c.block.images});
    ASSERT_EQ(Start()[0], kCommandStart | kAccepted);
    ASSERT_TRUE(WaitUntilCardStops());
    ASSERT_EQ(Acquisition().images_delivered, c.images.size());
    // Images lie back to back in the buffer: with 200 pixels each, the second starts at 200.
    for (std::size_t i = 0; i < c.images.size(); ++i) {
      EXPECT_EQ(Pixels32(i * kAreaPixels, kAreaPixels), c.images[i]) << "image " << i + 1;
    }
    Abort();
  }
}

// Fast kinetics: the mask leaves the four bottom rows open; three exposures are
// shifted into the storage area and read binned by 2, the first at the bottom.
TEST_F(PciEm, FastKineticsReadsTheExposuresStacked) {
  SimulatedHead head = EmHead(512, 512);
  AcqData settings = HeadSettings(head);
  settings.AcqMode = 4;
  settings.FKExposedRows = 4;
  settings.FKNumberSeries = 3;
  settings.FKOffset = 0;
  settings.FKVBin = 2;
  settings.FKHBin = 1;
  settings.FKExposureTime = 1e-3f;
  CompiledSequence compiled = Compile(head, settings);
  ASSERT_EQ(compiled.build, ProgramBuild::kBuilt);
  Download(compiled.image);

  // Three exposures of 4 rows make 12 stacked rows, read as 6 rows binned by 2. The row counts
  // again add up to the chip: 497 + 6 * 2 + 4 = 513.
  const std::vector<std::uint32_t> table = {497, 6, 2, 8, 512, 1, 8 | kEnd, 4 | kLast};
  std::vector<std::uint32_t> expected;
  for (int row = 0; row < 6; ++row) {
    for (int x = 1; x <= 512; ++x) {
      std::uint32_t sum = 0;
      // y runs through the stacked rows from 1 to 12. The remainder by 4 gives the row on the
      // sensor and the quotient the exposure: for row = 3, y is 7 and 8, which are sensor rows 3
      // and 4 of exposure 2.
      for (int y = 2 * row + 1; y <= 2 * row + 2; ++y)
        sum += Ramp(x, (y - 1) % 4 + 1, (y - 1) / 4 + 1);
      expected.push_back(sum);
    }
  }
  ASSERT_EQ(SendGeometry(kSensor)[0], kCommandGeometry | kAccepted);
  // The card counts the whole stack as one image, so one delivery goes with three exposures.
  ASSERT_EQ(SendBlock({.mode = 4, .images = 1, .fk_rows = 4, .fk_series = 3})[0],
            kCommandBlock | kAccepted);
  ASSERT_EQ(SendTable(table)[0], kCommandRowTable | kAccepted);
  ASSERT_EQ(RegisterBuffer(expected.size()), 20002u);
  SetDriverParameters({.mode = 4, .images = 1});
  ASSERT_EQ(Start()[0], kCommandStart | kAccepted);
  ASSERT_TRUE(WaitUntilCardStops());
  ASSERT_EQ(Acquisition().images_delivered, 1u);
  EXPECT_EQ(Acquisition().exposures, 3u);
  EXPECT_EQ(Pixels32(0, expected.size()), expected);
}

// A head with a smaller sensor says so in its record, and reads it out whole.
TEST_F(PciEm, HeadOfAnotherSizeReadsItsOwnSensor) {
  TarvoSimHeadOptions options;
  tarvo_sim_default_head_options(&options);
  options.width = 40;
  options.height = 30;
  ASSERT_EQ(tarvo_sim_set_head(0, &options), 1);
  std::vector<std::uint8_t> eeprom(2048);
  ASSERT_EQ(tarvo_sim_head_eeprom(0, eeprom.data(), 2048), 2048u);
  // Width and height sit at offset 8 of block 1 as two little-endian 32-bit numbers.
  EXPECT_EQ(std::vector<std::uint8_t>(eeprom.begin() + 256 + 8, eeprom.begin() + 256 + 16),
            (std::vector<std::uint8_t>{40, 0, 0, 0, 30, 0, 0, 0}));
  EXPECT_EQ(eeprom[256 + 40], 31);  // storage rows: the image rows and the dark row

  SimulatedHead head = EmHead(40, 30);
  AcqData settings = HeadSettings(head);
  settings.AcqMode = 3;
  settings.NumberKinetics = 3;
  CompiledSequence compiled = Compile(head, settings);
  ASSERT_EQ(compiled.build, ProgramBuild::kBuilt);
  Download(compiled.image);
  ASSERT_EQ(SendGeometry({1, 30, 0, 8, 40, 8})[0], kCommandGeometry | kAccepted);
  ASSERT_EQ(SendBlock({.mode = 3, .images = 3})[0], kCommandBlock | kAccepted);
  // No rows are left above the image, yet the closing entry is still sent, with a count of 0 and
  // its flag.
  ASSERT_EQ(SendTable({1, 30, 1, 8, 40, 1, 8 | kEnd, 0 | kLast})[0], kCommandRowTable | kAccepted);
  ASSERT_EQ(RegisterBuffer(3 * 1200), 20002u);
  SetDriverParameters({.mode = 3, .images = 3});
  ASSERT_EQ(Start()[0], kCommandStart | kAccepted);
  ASSERT_TRUE(WaitUntilCardStops());
  ASSERT_EQ(Acquisition().images_delivered, 3u);
  std::vector<std::uint32_t> third;
  for (int y = 1; y <= 30; ++y)
    for (int x = 1; x <= 40; ++x) third.push_back(Ramp(x, y, 3));
  // Comparing the third image shows that the exposure number advanced: its first pixel is 1 + 3 +
  // 21 = 25, against 11 in the first.
  EXPECT_EQ(Pixels32(2 * 1200, 1200), third);
}

TEST_F(PciEm, CardWaitsWhenTheProgramMakesFewerImagesThanItExpects) {
  // Mode 1 makes a single image, while the block below tells the card to expect two.
  Download(Program([](AcqData& s) { s.AcqMode = 1; }));
  ASSERT_EQ(SendGeometry(kSensor)[0], kCommandGeometry | kAccepted);
  ASSERT_EQ(SendBlock({.mode = 3, .images = 2})[0], kCommandBlock | kAccepted);
  ASSERT_EQ(SendTable(kAreaTable)[0], kCommandRowTable | kAccepted);
  ASSERT_EQ(RegisterBuffer(2 * kAreaPixels), 20002u);
  SetDriverParameters({.mode = 3, .images = 2});
  ASSERT_EQ(Start()[0], kCommandStart | kAccepted);
  ASSERT_TRUE(WaitUntilCardStops());
  EXPECT_EQ(Acquisition().images_delivered, 1u);
  // The simulated card has come to rest, but the driver's acquiring flag stays set because the
  // second image never came. Abort then ends the acquisition.
  EXPECT_EQ(Acquisition().driver_acquiring, 1);
  EXPECT_EQ(Pixels32(0, kAreaPixels), AreaPixels(1, 1));
  Abort();
}

// The card's own setup is complete and accepted, Start included; only the Download call is left
// out. This shows that the pixels come from the head's program and not from the row table.
TEST_F(PciEm, AcquisitionWithoutADownloadedProgramDeliversNothing) {
  ASSERT_EQ(SendGeometry(kSensor)[0], kCommandGeometry | kAccepted);
  ASSERT_EQ(SendBlock({.mode = 3, .images = 1})[0], kCommandBlock | kAccepted);
  ASSERT_EQ(SendTable(kAreaTable)[0], kCommandRowTable | kAccepted);
  ASSERT_EQ(RegisterBuffer(kAreaPixels), 20002u);
  SetDriverParameters({.mode = 3, .images = 1});
  ASSERT_EQ(Start()[0], kCommandStart | kAccepted);
  ASSERT_TRUE(WaitUntilCardStops());
  EXPECT_EQ(Acquisition().images_delivered, 0u);
  Abort();
}

}  // namespace
}  // namespace tarvo::simtest
