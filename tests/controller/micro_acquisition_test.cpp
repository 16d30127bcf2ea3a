// The controller set-up of an acquisition, its buffers and its start, through
// the controller object over a card that records what it is sent.
#include <gtest/gtest.h>

#include <algorithm>

#include "controller/micro_fixture.h"

namespace tarvo::test {
namespace {

constexpr std::uint32_t kAccepted = 0x80000000u;
constexpr std::uint32_t kFirstDma = 0x100000;
constexpr std::uint32_t kSecondDma = 0x200000;

class MicroAcquisition : public MicroFixture {
 protected:
  void Open(const std::string& ini = "[System]\nTryDir=1\n") {
    OpenPciCamera(ini);
    card_->SetDmaAddresses(kFirstDma, kSecondDma);
    ClearLog();
  }
  void ClearLog() {
    log_.commands.clear();
    log_.events.clear();
  }

  // A single scan of the whole 1024 x 256 sensor binned to one row.
  static AcqData FullVerticalBinning() {
    AcqData a;
    a.AcqMode = 1;
    a.ReadMode = 0;
    a.ReadoutAreas = {{1, 256, 1024, 1, 256, 1}};
    a.NumberReadoutAreas = 1;
    a.ExposureTime = 0.1f;
    return a;
  }
  // A series of `images` images of `width` x `height` pixels.
  static AcqData Series(std::int32_t mode, std::int32_t images, std::int32_t width,
                        std::int32_t height) {
    AcqData a;
    a.AcqMode = static_cast<std::uint8_t>(mode);
    a.ReadMode = 4;
    a.DetectorWidth = width;
    a.DetectorHeight = height;
    a.NumberKinetics = images;
    a.ReadoutAreas = {{1, height, width, 1, 1, 1}};
    a.NumberReadoutAreas = 1;
    a.ExposureTime = 0.01f;
    return a;
  }
  TarvoStatus Prepare(const AcqData& a) {
    micro_->SetImageSize(a.DetectorWidth * (a.ReadMode == 0 ? 1 : a.DetectorHeight));
    return micro_->PrepareAcquisition(a);
  }
  std::vector<std::uint32_t> Codes() const {
    std::vector<std::uint32_t> codes;
    for (const auto& r : log_.commands) codes.push_back(r.command[0]);
    return codes;
  }
  bool HasEvent(const std::string& event) const {
    return std::find(log_.events.begin(), log_.events.end(), event) != log_.events.end();
  }
  std::ptrdiff_t EventAt(const std::string& event) const {
    return std::find(log_.events.begin(), log_.events.end(), event) - log_.events.begin();
  }
  // The device's part: image n arrives in ring slot (n - 1) modulo `slots`,
  // every pixel n.
  void DeviceDelivers(std::vector<std::uint32_t>& ring, std::uint32_t slots, std::uint32_t upTo) {
    const auto pixels = static_cast<std::size_t>(micro_->acquisition.PixelsPerImage);
    for (std::uint32_t n = 1; n <= upTo; ++n) {
      const std::size_t slot = (n - 1) % slots;
      std::fill_n(ring.begin() + static_cast<std::ptrdiff_t>(slot * pixels), pixels, n);
    }
    records_.Notification.ImagesDone = upTo;
    records_.TotalImagesAcquired = upTo;
  }
  // The first pixel of image n, or -1 when the copy fails.
  std::int32_t ReadImage(std::int32_t n, TarvoStatus expected = ST_SUCCESS) {
    std::vector<std::int32_t> out(static_cast<std::size_t>(micro_->acquisition.PixelsPerImage), -1);
    EXPECT_EQ(micro_->GetImage(out, n), expected) << "image " << n;
    return out.front();
  }
};

TEST_F(MicroAcquisition, SetUpSendsGeometryBlockGateAndRowTableInOrder) {
  Open();
  ASSERT_EQ(Prepare(FullVerticalBinning()), ST_SUCCESS);

  EXPECT_EQ(Codes(), (std::vector<std::uint32_t>{19, 7, 22, 25, 9}));
  const auto geometry = CommandsWithCode(19).at(0);
  EXPECT_EQ(geometry.data, (std::vector<std::uint32_t>{0, 256, 0, 8, 1024, 8}));

  const auto block = CommandsWithCode(7).at(0);
  EXPECT_EQ(block.command, (HostWords{7, 120, 0, 0}));
  ASSERT_EQ(block.data.size(), 30u);
  EXPECT_EQ(block.data[0], 1u);   // single scan
  EXPECT_EQ(block.data[1], 0u);   // binned to one row
  EXPECT_EQ(block.data[9], 1u);   // accumulations
  EXPECT_EQ(block.data[10], 1u);  // images
  EXPECT_EQ(block.data[24], kFirstDma);
  EXPECT_EQ(block.data[25], kSecondDma);
  EXPECT_EQ(block.data[27], 1024u);  // pixels
  EXPECT_EQ(block.data[28], 1u);     // an old program moves one image per transfer

  EXPECT_EQ(CommandsWithCode(25).at(0).command, (HostWords{25, 0, 0, 0}));
  // The eight-word table of full vertical binning: all 256 rows into one.
  const auto table = CommandsWithCode(9).at(0);
  EXPECT_EQ(table.command, (HostWords{9, 32, 0, 0}));
  EXPECT_EQ(table.data, (std::vector<std::uint32_t>{0, 1, 256, 8, 1024, 1, 8 | 0x8000, 0xC000}));

  for (const char* event : {"SetNumberAccumulations 1", "SetNumberKinetics 1", "SetTriggerMode 0",
                            "SetGateTiming 0 0 0", "SetAcqFlag47 0", "SetOption49 0 0 0"}) {
    EXPECT_TRUE(HasEvent(event)) << event;
  }
}

TEST_F(MicroAcquisition, SetUpStopsAtAFailureAndWithoutRows) {
  Open();
  AcqData noAreas = FullVerticalBinning();
  noAreas.NumberReadoutAreas = 0;
  EXPECT_EQ(Prepare(noAreas), ST_NO_READOUT_ROWS);
  EXPECT_TRUE(CommandsWithCode(9).empty());

  ClearLog();
  card_->answer = [](const CardLog::Received& r) {
    if (r.command[0] == 7) return CardReply{7, ST_HARDWARE_ERROR, 0};  // refused
    return CardReply{r.command[0] | kAccepted, 0, 0};
  };
  EXPECT_EQ(Prepare(FullVerticalBinning()), ST_HARDWARE_ERROR);
  EXPECT_EQ(Codes(), (std::vector<std::uint32_t>{19, 7}));
  EXPECT_FALSE(micro_->IsPrepared());
}

TEST_F(MicroAcquisition, DudColumnsComeFromTheHeadSection) {
  Open("[System]\nTryDir=1\n[DV420]\nDud=5,10-12,0-3\n");
  micro_->identity.HeadModel = "DV420";
  ASSERT_EQ(Prepare(FullVerticalBinning()), ST_SUCCESS);
  EXPECT_EQ(micro_->acquisition.DudColumns, (std::vector<std::int32_t>{5, 10, 11, 12}));
}

TEST_F(MicroAcquisition, EachModeHandsTheDeviceItsCounts) {
  struct Case {
    const char* name;
    std::int32_t mode, kinetics, accumulations, type;
    std::int32_t images, accumulationsSent;
  };
  // 1 MB holds 256 images of 1024 pixels: the run-till-abort ring.
  const Case cases[] = {
      {"kinetic series", 3, 5, 2, 0, 5, 2},     {"accumulate", 2, 5, 4, 0, 1, 4},
      {"single scan", 1, 5, 4, 0, 1, 1},        {"run till abort", 5, 5, 4, 0, 256, 1},
      {"a background frame", 3, 5, 2, 1, 1, 2},
  };
  Open();
  card_->dmaMegabytes = 1;
  for (const Case& c : cases) {
    AcqData a = Series(c.mode, c.kinetics, 1024, 1);
    a.NumberAccumulations = c.accumulations;
    a.AcquisitionType = static_cast<std::uint16_t>(c.type);
    ASSERT_EQ(Prepare(a), ST_SUCCESS) << c.name;
    ASSERT_EQ(micro_->PrepareBuffers(), ST_SUCCESS) << c.name;
    ASSERT_TRUE(log_.parameters) << c.name;
    EXPECT_EQ((*log_.parameters)[kBlockNumberImages], c.images) << c.name;
    EXPECT_EQ((*log_.parameters)[kBlockAccumulations], c.accumulationsSent) << c.name;
    EXPECT_EQ((*log_.parameters)[kBlockAcquisitionMode], c.mode) << c.name;
    EXPECT_EQ(log_.acquisitionBufferWords.back(), static_cast<std::size_t>(c.images) * 1024)
        << c.name;
  }
}

// Prepared once, then set up again for other settings: the start must not run
// with the buffers and counts of the first preparation.
TEST_F(MicroAcquisition, AStartAfterANewSetUpUsesTheNewCountsAndBuffers) {
  Open();
  ASSERT_EQ(Prepare(Series(3, 5, 1024, 1)), ST_SUCCESS);
  ASSERT_EQ(micro_->PrepareBuffers(), ST_SUCCESS);
  EXPECT_TRUE(micro_->IsPrepared());
  ASSERT_EQ(Prepare(Series(3, 20, 1024, 1)), ST_SUCCESS);
  EXPECT_FALSE(micro_->IsPrepared());

  ASSERT_EQ(micro_->StartAcquisition(), ST_SUCCESS);
  EXPECT_EQ((*log_.parameters)[kBlockNumberImages], 20);
  EXPECT_EQ(log_.acquisitionBufferWords.back(), 20u * 1024);
  EXPECT_FALSE(micro_->IsPrepared());  // every start prepares afresh

  micro_->PrepareBuffers();
  micro_->SetImageSize(2048);
  EXPECT_FALSE(micro_->IsPrepared());
  micro_->PrepareBuffers();
  micro_->SetSpool(1, 0, "run", 0, 0, 0);
  EXPECT_FALSE(micro_->IsPrepared());
  micro_->PrepareBuffers();
  micro_->SetStorageMode(1);
  EXPECT_FALSE(micro_->IsPrepared());
}

// A long run is re-armed from the device thread; an abort that comes first
// must leave the controller stopped, not started again by a late restart.
TEST_F(MicroAcquisition, RestartContinuesWithTheBufferTheDriverNamesFirstUntilAborted) {
  Open();
  micro_->identity.I2CSequencerFlag = 1;
  ASSERT_EQ(Prepare(Series(5, 1, 1024, 1)), ST_SUCCESS);
  ASSERT_EQ(micro_->PrepareBuffers(), ST_SUCCESS);
  card_->SetDmaAddresses(0xA000, 0xB000);
  card_->rearmOrder = 1;
  log_.commands.clear();
  log_.events.clear();
  EXPECT_EQ(micro_->RestartTransfer(), ST_SUCCESS);
  EXPECT_EQ(log_.events, (std::vector<std::string>{"command 21", "command 27", "command 27",
                                                   "RearmTransfer", "command 8"}));
  EXPECT_EQ(CommandsWithCode(27).at(0).command, (HostWords{27, 0x70, 0x23, 0}));
  EXPECT_EQ(CommandsWithCode(27).at(1).command, (HostWords{27, 0x70, 0x23, 1}));
  EXPECT_EQ(CommandsWithCode(8).at(0).command, (HostWords{8, 0xB000, 0xA000, 0}));

  micro_->AbortAcquisition();
  log_.commands.clear();
  log_.events.clear();
  EXPECT_EQ(micro_->RestartTransfer(), ST_SUCCESS);
  EXPECT_TRUE(log_.events.empty());
  EXPECT_TRUE(log_.commands.empty());
}

TEST_F(MicroAcquisition, ASeriesBeyondTheDmaMemoryGoesThroughARing) {
  Open();
  card_->dmaMegabytes = 1;  // 262144 words
  // 300 images of 1024 words need two parts: a ring of 150 images.
  ASSERT_EQ(Prepare(Series(3, 300, 1024, 1)), ST_SUCCESS);
  ASSERT_EQ(micro_->PrepareBuffers(), ST_SUCCESS);
  EXPECT_EQ(log_.acquisitionBufferWords.back(), 150u * 1024);  // the device fills the ring
  EXPECT_EQ(log_.acquisitionBuffer, micro_->buffers.Ring.data());
  EXPECT_EQ(micro_->buffers.Acquisition.size(), 300u * 1024);  // and the thread copies it here
  EXPECT_EQ(records_.Ring.RingEnabled, 1);
  EXPECT_EQ(records_.Ring.RingImages, 150u);
  EXPECT_EQ(records_.Ring.ImageWords, 1024u);
  EXPECT_EQ(records_.Ring.Destination, micro_->buffers.Acquisition.data());
  EXPECT_EQ(*log_.parameters, (AcquisitionBlock{1, 300, 3, 1, 150, 0, 1, 0}));
}

TEST_F(MicroAcquisition, SpoolingKeepsOneImageAndRingsTheRest) {
  Open();
  micro_->SetSpool(1, 2, "/data/run", 0, 0, 0);
  ASSERT_EQ(Prepare(Series(3, 10, 1024, 1)), ST_SUCCESS);
  ASSERT_EQ(micro_->PrepareBuffers(), ST_SUCCESS);
  EXPECT_EQ(micro_->buffers.Acquisition.size(), 1024u);
  EXPECT_EQ(micro_->buffers.Ring.size(), 10u * 1024);
  EXPECT_EQ(records_.Spool.SpoolActive, 1);
  EXPECT_EQ(records_.Spool.SpoolFormat, kSpool16BitWords);
  EXPECT_EQ(records_.Spool.Stem, "/data/run");
  EXPECT_EQ((*log_.parameters)[kBlockRingOrSpool], 1);
}

TEST_F(MicroAcquisition, BufferFailuresAnswerTheirStatusAndLeaveNothingPrepared) {
  Open();
  micro_->SetImageSize(0);
  EXPECT_EQ(micro_->PrepareBuffers(), ST_BUFFER_SIZE_ZERO);

  ASSERT_EQ(Prepare(Series(3, 5, 1024, 1)), ST_SUCCESS);
  card_->bufferStatus = ST_DATA_TRANSFER_FAILED;
  EXPECT_EQ(micro_->PrepareBuffers(), ST_DATA_TRANSFER_FAILED);
  EXPECT_FALSE(micro_->IsPrepared());

  // Storage mode: the card keeps the images; no buffer is handed over.
  card_->bufferStatus = ST_SUCCESS;
  log_.acquisitionBufferWords.clear();
  micro_->SetStorageMode(1);
  ASSERT_EQ(Prepare(Series(3, 5, 1024, 1)), ST_SUCCESS);
  EXPECT_EQ(micro_->PrepareBuffers(), ST_SUCCESS);
  EXPECT_TRUE(log_.acquisitionBufferWords.empty());
  EXPECT_TRUE(micro_->buffers.Acquisition.empty());
}

TEST_F(MicroAcquisition, StartStartsTheDeviceThenTheControllerAndAbortsOnFailure) {
  Open();
  ASSERT_EQ(Prepare(Series(3, 5, 1024, 1)), ST_SUCCESS);
  records_.TotalImagesAcquired = 7;  // left by an earlier acquisition
  records_.RecordedAcquisitionError = ST_DATA_TRANSFER_FAILED;
  ClearLog();
  ASSERT_EQ(micro_->StartAcquisition(), ST_SUCCESS);
  EXPECT_LT(EventAt("StartAcquisition"), EventAt("command 8"));
  EXPECT_EQ(CommandsWithCode(8).at(0).command, (HostWords{8, kFirstDma, kSecondDma, 0}));
  EXPECT_EQ(records_.TotalImagesAcquired, 0u);
  EXPECT_EQ(records_.RingPosition, 1u);
  EXPECT_EQ(records_.RecordedAcquisitionError, 0);

  ClearLog();
  card_->startStatus = ST_DRIVER_IO_FAILED;
  EXPECT_EQ(micro_->StartAcquisition(), ST_DRIVER_IO_FAILED);
  EXPECT_TRUE(CommandsWithCode(8).empty());
  EXPECT_EQ(CommandsWithCode(21).size(), 1u);
  EXPECT_TRUE(HasEvent("AbortAcquisition"));
}

TEST_F(MicroAcquisition, AbortRestartsASequencerHeadsProgram) {
  Open();
  micro_->identity.I2CSequencerFlag = 1;
  EXPECT_EQ(micro_->AbortAcquisition(), ST_SUCCESS);
  EXPECT_EQ(Codes(), (std::vector<std::uint32_t>{21, 27, 27}));
  EXPECT_EQ(log_.commands[1].command, (HostWords{27, 0x70, 0x23, 0}));
  EXPECT_EQ(log_.commands[2].command, (HostWords{27, 0x70, 0x23, 1}));
  EXPECT_TRUE(HasEvent("AbortAcquisition"));
}

TEST_F(MicroAcquisition, ImagesOfASeriesAreCopiedFromTheBuffer) {
  Open();
  ASSERT_EQ(Prepare(Series(3, 3, 2, 2)), ST_SUCCESS);  // 3 images of 4 pixels
  ASSERT_EQ(micro_->StartAcquisition(), ST_SUCCESS);
  std::vector<std::uint32_t>& buffer = micro_->buffers.Acquisition;
  for (std::uint32_t i = 0; i < buffer.size(); ++i) buffer[i] = 0x10000 * (i / 4 + 1) + i;

  std::vector<std::int32_t> out(4);
  ASSERT_EQ(micro_->GetImage(out, 2), ST_SUCCESS);
  EXPECT_EQ(out, (std::vector<std::int32_t>{0x20004, 0x20005, 0x20006, 0x20007}));
  std::vector<std::uint16_t> low(4);
  ASSERT_EQ(micro_->GetImage16(low, 3), ST_SUCCESS);
  EXPECT_EQ(low, (std::vector<std::uint16_t>{8, 9, 10, 11}));

  EXPECT_EQ(micro_->GetImage(out, 0), ST_NO_NEW_DATA);
  EXPECT_EQ(micro_->GetImage(out, 4), ST_NO_NEW_DATA);
  std::vector<std::int32_t> tooShort(3);
  EXPECT_EQ(micro_->GetImage(tooShort, 1), ST_ARG1_INVALID);
  micro_->FreeInternalMemory();
  EXPECT_EQ(micro_->GetImage(out, 1), ST_NO_NEW_DATA);
}

// 1 MB of DMA memory holds 10 images of 26214 pixels: a ring of 10.
class MicroRing : public MicroAcquisition {
 protected:
  void StartRunTillAbort(bool spool = false) {
    Open();
    card_->dmaMegabytes = 1;
    if (spool) micro_->SetSpool(1, 0, "/data/ring", 0, 0, 0);
    ASSERT_EQ(Prepare(Series(5, 1, 13107, 2)), ST_SUCCESS);
    ASSERT_EQ(micro_->StartAcquisition(), ST_SUCCESS);
    std::int32_t size = 0;
    micro_->GetSizeOfCircularBuffer(size);
    ASSERT_EQ(size, 10);
  }
  // Every new image in batches of at most `batch`, as a client reads them.
  std::vector<std::int32_t> ReadNewImages(std::int32_t batch) {
    std::vector<std::int32_t> got;
    std::int32_t first = 0;
    std::int32_t last = 0;
    while (micro_->GetNumberNewImages(first, last) == ST_SUCCESS) {
      for (std::int32_t n = first; n <= std::min(last, first + batch - 1); ++n) {
        got.push_back(ReadImage(n));
      }
    }
    return got;
  }
};

TEST_F(MicroRing, ImageNLiesInSlotNMinusOneModuloTheRing) {
  StartRunTillAbort();
  DeviceDelivers(micro_->buffers.Acquisition, 10, 13);
  EXPECT_EQ(ReadImage(13), 13);  // slot 2
}

TEST_F(MicroRing, AClientWithinTheRingGetsEachImageOnceAndInOrder) {
  StartRunTillAbort();
  DeviceDelivers(micro_->buffers.Acquisition, 10, 7);
  EXPECT_EQ(ReadNewImages(3), (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7}));
  DeviceDelivers(micro_->buffers.Acquisition, 10, 15);
  EXPECT_EQ(ReadNewImages(5), (std::vector<std::int32_t>{8, 9, 10, 11, 12, 13, 14, 15}));

  // Nothing read is offered again, however far the first image lies behind.
  std::int32_t first = 0;
  std::int32_t last = 0;
  EXPECT_EQ(micro_->GetNumberNewImages(first, last), ST_NO_NEW_DATA);
  EXPECT_EQ(first, 15);
  EXPECT_EQ(last, 15);
  ReadImage(15, ST_NO_NEW_DATA);
}

TEST_F(MicroRing, ImagesTheRingOverwroteAreSkippedAndASlotBeingFilledIsNotCopied) {
  StartRunTillAbort();
  DeviceDelivers(micro_->buffers.Acquisition, 10, 25);
  std::int32_t first = 0;
  std::int32_t last = 0;
  ASSERT_EQ(micro_->GetNumberNewImages(first, last), ST_SUCCESS);
  EXPECT_EQ(first, 16);
  EXPECT_EQ(last, 25);
  EXPECT_EQ(micro_->ringRead.ReadSlot, 5u);
  ReadImage(14, ST_NO_NEW_DATA);  // long overwritten
  ReadImage(16, ST_NO_NEW_DATA);  // the device is writing image 26 into its slot
  EXPECT_EQ(ReadImage(17), 17);

  // Once the device has stopped, the oldest image in the ring can be had.
  micro_->AbortAcquisition();
  EXPECT_EQ(ReadImage(18), 18);
}

TEST_F(MicroRing, SpoolingCopiesFromTheRingNotPastTheOneImageBuffer) {
  StartRunTillAbort(true);
  ASSERT_EQ(micro_->buffers.Acquisition.size(), 26214u);  // one image
  ASSERT_EQ(micro_->buffers.Ring.size(), 10u * 26214);
  DeviceDelivers(micro_->buffers.Ring, 10, 13);
  EXPECT_EQ(ReadImage(13), 13);
  ReadImage(12, ST_NO_NEW_DATA);  // older than the newest read: not new any more
}

// A newer program and driver move three images per transfer (0.03 s of
// 0.01 s cycles, and ten images fit the 1 MB DMA buffer).
TEST_F(MicroRing, DmaBlocksAreReadWholeAndInTurn) {
  Open();
  card_->dmaMegabytes = 1;
  micro_->FirmwareVersionTable.ProgramVersion = 149;
  micro_->DriverVersionTable = 0x0302040F;
  micro_->dma.SizeBytes = 1048576.0;
  AcqData a = Series(5, 1, 13107, 2);
  a.KineticCycleTime = 0.01f;
  ASSERT_EQ(Prepare(a), ST_SUCCESS);
  ASSERT_EQ(micro_->dma.ImagesPerDma, 3);
  ASSERT_EQ(micro_->StartAcquisition(), ST_SUCCESS);
  DeviceDelivers(micro_->buffers.Acquisition, 10, 6);

  std::vector<std::int32_t> out(26214);
  std::vector<std::int32_t> got;
  for (int block = 0; block < 2; ++block) {
    for (std::int32_t n = 1; n <= 3; ++n) {
      ASSERT_EQ(micro_->GetAllDMAData(out, n), ST_SUCCESS) << block << " " << n;
      got.push_back(out.front());
    }
  }
  EXPECT_EQ(got, (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(micro_->GetAllDMAData(out, 1), ST_NO_NEW_DATA);  // the third block is not done
  EXPECT_EQ(micro_->GetAllDMAData(out, 4), ST_NO_NEW_DATA);  // a block holds three
}

}  // namespace
}  // namespace tarvo::test
