// The controller set-up of an acquisition: what the controller program and
// the device are told before a start.
#include <cmath>
#include <limits>

#include "controller/acquisition_block.h"
#include "controller/dud_columns.h"
#include "controller/micro.h"
#include "platform/byte_order.h"
#include "platform/ini_file.h"
#include "settings/acquisition_modes.h"

namespace tarvo {
namespace {

using namespace acq_mode;
using namespace host_command;

constexpr std::size_t kDudListCapacity = 256;  // 255 characters and the terminator
constexpr char kMissingValue[] = "ERROR";

// A gate time in seconds as whole nanoseconds, rounded up (a hair below a
// nanosecond boundary counts as on it); a time that is not finite counts as 0.
std::int32_t GateNanoseconds(float seconds) {
  const double ns = std::ceil((double{seconds} - 1e-10) * 1e9);
  if (!std::isfinite(ns)) return 0;
  if (!(ns > std::numeric_limits<std::int32_t>::min()))
    return std::numeric_limits<std::int32_t>::min();
  if (ns >= std::numeric_limits<std::int32_t>::max())
    return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(ns);
}

std::int32_t AtLeastOne(std::int32_t count) { return count == 0 ? 1 : count; }

}  // namespace

void Micro::SetImageSize(std::int32_t pixels) {
  if (pixels != acquisition.PixelsPerImage) InvalidatePreparation();
  acquisition.PixelsPerImage = pixels;
}

std::uint64_t Micro::ImageWordCount() const {
  const AcquisitionSetup& a = acquisition;
  std::uint64_t words = static_cast<std::uint64_t>(std::max(a.PixelsPerImage, 0));
  if (a.AcqMode == kFastKinetics && a.VirtualChip == 0) {
    words *= static_cast<std::uint64_t>(std::max(a.FKNumberSeries, 0));
  }
  if (a.PhotonCountingCCD != 0 && a.ReadMode == read_mode::kImage) {
    words += static_cast<std::uint64_t>(std::max(a.ExtraRowPixels, 0));
  }
  return words;
}

std::int32_t Micro::ImageWords() const {
  return static_cast<std::int32_t>(
      std::min<std::uint64_t>(ImageWordCount(), std::numeric_limits<std::int32_t>::max()));
}

TarvoStatus Micro::PrepareAcquisition(const AcqData& settings) {
  // Whatever was prepared before belongs to other settings.
  InvalidatePreparation();
  // Storage mode keeps the images in the PCI card's memory; a USB camera has
  // none, and its device would be given no buffer to read them into.
  if (IsUsb() && StorageMode != 0) return ST_INVALID_MODE;
  ReadoutShift shift;
  GetReadoutOffsets(settings, shift.Column, shift.Row);
  if (TarvoStatus status = SendParameterBlock(BuildFrameGeometry(settings, shift));
      status != ST_SUCCESS) {
    return status;
  }
  CopyAcquisitionCounts(settings);
  SizeDmaMemory();

  ControllerTimes times;
  if (!TimeAcquisition(settings, times)) return ST_MEMORY_ERROR;
  dma.ImagesPerDma = GetImagesPerDma(settings);

  ApplyModeCounts();
  CopyReadOutSettings(settings);
  ReadDudColumns(settings);
  const AcquisitionBlockWords block = FillAcquisitionBlock(settings, times);
  PassCountsToDevice(settings, times, block);
  if (TarvoStatus status = SendAcquisitionBlock(block); status != ST_SUCCESS) return status;
  if (identity.I2CSequencerFlag == 0) {
    if (TarvoStatus status = SetShutterWord(settings); status != ST_SUCCESS) return status;
  }
  if (TarvoStatus status = SetGating(settings); status != ST_SUCCESS) return status;
  SetPhotonCountingOption(settings);
  acquisition.ExtraRowPixels =
      (acquisition.Area.Right - acquisition.Area.Left + 1) / std::max(acquisition.Area.HBin, 1);
  return SendReadoutTable(settings, shift);
}

// The timing model's figures for the controller; false when the frame is
// beyond what a row-event table can describe.
bool Micro::TimeAcquisition(const AcqData& settings, ControllerTimes& times) {
  AcqTimings timing(settings, SequencerProgramTiming());
  if (!timing.RowEventTableFits()) return false;
  times.Results = timing.ComputeTimes();
  times.FrameWaitUnits = timing.FrameWaitUnits();
  times.AccumulateWaitUnits = timing.AccumulateWaitUnits();
  times.KineticWaitUnits = timing.KineticWaitUnits();
  times.ExposureTicks = timing.ExposureTicks();
  times.ExposureTicksFirstRow = timing.ExposureTicksFirstRow();
  return true;
}

// The library never accumulates in the host: the switch for it is a setting
// that nothing sets, so HostAccumulation stays 0 and operation 99 runs as the
// controller's own accumulation.
void Micro::CopyAcquisitionCounts(const AcqData& settings) {
  AcquisitionSetup& a = acquisition;
  a.Operation = settings.Operation;
  a.HostAccumulation = 0;
  a.AccumulateSingleFrame = 0;
  a.BinnedProcessing = 0;
  a.PhotonCountingCCD = HasPhotonCountingFrame(settings) ? 1 : 0;
  a.AcquisitionType = settings.AcquisitionType;
  const bool series =
      settings.AcquisitionType == 0 ||
      (settings.Operation == operation::kHostAccumulation && settings.AcquisitionType == 1);
  a.NumberImages = AtLeastOne(series ? settings.NumberKinetics : 1);
  a.NumberAccumulations = AtLeastOne(settings.NumberAccumulations);
  a.AcqMode = settings.AcqMode;
  a.VirtualChip = settings.VirtualChip != 0 ? 1 : 0;
}

// The ring length of the run-till-abort modes: what the DMA memory holds of
// the images (one in storage mode, where the card keeps them).
void Micro::SizeDmaMemory() {
  std::int32_t megabytes = 0;
  device_->GetDMAMemoryMB(megabytes);
  if (StorageMode != 0) {
    dma.ImagesInDmaMemory = 1;
    return;
  }
  const std::uint64_t imageBytes =
      static_cast<std::uint64_t>(std::max(acquisition.PixelsPerImage, 0)) * 4;
  const std::uint64_t memoryBytes =
      static_cast<std::uint64_t>(static_cast<std::uint32_t>(megabytes)) << 20;
  const std::uint64_t images = imageBytes == 0 ? 0 : memoryBytes / imageBytes;
  dma.ImagesInDmaMemory = static_cast<std::uint32_t>(
      std::min<std::uint64_t>(images, std::numeric_limits<std::uint32_t>::max()));
}

void Micro::ApplyModeCounts() {
  AcquisitionSetup& a = acquisition;
  switch (a.AcqMode) {
    case kNone:
    case kSingleScan:
    case kFastKinetics:
      a.NumberAccumulations = 1;
      a.NumberImages = a.AcqMode == kFastKinetics && a.VirtualChip != 0 ? a.FKNumberSeries : 1;
      break;
    case kAccumulate:
      a.NumberImages = 1;
      break;
    case kRunTillAbort:
    case kRunTillAbortFrameTransfer:
      a.NumberImages = static_cast<std::int32_t>(
          std::min<std::uint32_t>(dma.ImagesInDmaMemory, std::numeric_limits<std::int32_t>::max()));
      a.NumberAccumulations = 1;
      break;
    default:
      break;
  }
}

void Micro::CopyReadOutSettings(const AcqData& settings) {
  AcquisitionSetup& a = acquisition;
  a.DataType = settings.DataType;
  a.ReadMode = settings.ReadMode;
  const bool trackModes =
      a.ReadMode >= read_mode::kFullVerticalBinning && a.ReadMode <= read_mode::kSingleTrack;
  const bool imageOutsideFastKinetics =
      a.ReadMode == read_mode::kImage && a.AcqMode != kFastKinetics;
  a.FlipFlags = {};
  a.FlipFlags[0] = settings.OutputAmplifier != 0 && (trackModes || imageOutsideFastKinetics);
  const std::vector<ReadoutArea> areas = AreasInUse(settings);
  a.Area = areas.empty() ? ReadoutArea{} : areas.front();
}

void Micro::ReadDudColumns(const AcqData& settings) {
  const std::string list = platform::ReadIniString(identity.HeadModel, "Dud", kMissingValue,
                                                   kDudListCapacity, identity.IniPath);
  acquisition.DudColumns.clear();
  if (list.find(kMissingValue) != std::string::npos) return;
  acquisition.DudColumns = ParseDudColumns(list, settings.DetectorWidth, kMaxDudColumns);
}

// Sequencer heads are counted by their own program; the extra images are the
// frames it adds to a series.
AcquisitionBlockWords Micro::FillAcquisitionBlock(const AcqData& settings,
                                                  const ControllerTimes& times) {
  AcquisitionSetup& a = acquisition;
  a.FKExposedRows = settings.FKExposedRows;
  a.FKNumberSeries = settings.FKNumberSeries;
  a.ExposureTime = a.AcqMode == kFastKinetics ? times.Results[kFastKineticsExposureResult]
                                              : times.Results[kExposureResult];
  const bool countsExtra =
      a.AcqMode == kAccumulate || a.AcqMode == kKineticSeries || a.AcqMode == kFrameTransfer;
  a.ExtraImages = countsExtra ? settings.SequencerOption : 0;

  ControllerCounts counts;
  counts.AcqMode = a.AcqMode;
  counts.AcquisitionType = a.AcquisitionType;
  counts.NumberAccumulations = a.NumberAccumulations;
  counts.NumberImages = a.NumberImages;
  counts.ExtraImages = a.ExtraImages;
  counts.PixelsPerImage = a.PixelsPerImage;
  counts.ImagesPerDma = dma.ImagesPerDma;
  counts.FKExposedRows = a.FKExposedRows;
  counts.FKNumberSeries = a.FKNumberSeries;
  counts.VirtualChip = a.VirtualChip != 0;
  counts.PhotonCounting = a.PhotonCountingCCD != 0;
  counts.Operation = a.Operation;
  ControllerFacts facts;
  facts.DmaAddresses = device_->DmaAddresses();
  facts.ProgramVersion = FirmwareVersionTable.ProgramVersion;
  facts.HighSpeedController = identity.HighSpeedController;
  facts.SequencerHead = identity.I2CSequencerFlag != 0;
  return BuildAcquisitionBlock(settings, counts, times, facts);
}

void Micro::PassCountsToDevice(const AcqData& settings, const ControllerTimes& times,
                               const AcquisitionBlockWords& block) {
  device_->SetAccumulateCycleMs(TruncatedUnits(times.Results[kFrameResult], 1000.0, 0.0));
  device_->SetNumberAccumulations(acquisition.NumberAccumulations);
  device_->SetNumberKinetics(acquisition.NumberImages);
  // One-microsecond pixels are read out differently, except in fast operation.
  const bool microsecondPixels =
      block[kWordHSTime] == 1 && acquisition.Operation != operation::kFast;
  device_->SetReadoutFlag46(microsecondPixels ? 1 : 0);
  device_->SetTriggerMode(settings.TriggerMode);
}

TarvoStatus Micro::SendAcquisitionBlock(const AcquisitionBlockWords& block) {
  std::vector<std::uint8_t> bytes = LittleEndianBytes(block);
  HostWords reply{};
  return SendHostCommand({kPrepareAcquisition, static_cast<std::uint32_t>(bytes.size()), 0, 0},
                         reply, bytes);
}

// The gate of an intensified head is stepped by the device from image to
// image in a kinetic series; a gated head (operation 5) is driven through an
// external delay generator when one is set for the camera.
TarvoStatus Micro::SetGating(const AcqData& settings) {
  std::uint32_t flag = 0;
  if (settings.Pryzm == 1) {
    if (settings.AcqMode == kKineticSeries) {
      device_->SetGateStepping(settings.DDGTimes[1], settings.DDGGateStep, settings.DDGTimes[2],
                               settings.DDGIOC, settings.TriggerMode);
      device_->SetAcqValues45(settings.DDGVariableGateStep, settings.DDGVariableGateCoefficients);
      flag = settings.DDGGateStep != 0.0 ? 1 : 0;
    } else {
      device_->SetGateStepping(0.0, 0.0, 0.0, 0, settings.TriggerMode);
      device_->SetAcqValues45(0, settings.DDGVariableGateCoefficients);
    }
  } else if (acquisition.Operation == operation::kGated && DelayGeneratorBoard >= 0 &&
             DelayGeneratorAddress > 0) {
    const std::int32_t step = GateNanoseconds(settings.GateStep);
    device_->SetGateTiming(GateNanoseconds(settings.GateDelay), step,
                           GateNanoseconds(settings.GateWidth));
    flag = step != 0 ? 1 : 0;
  } else {
    device_->SetGateTiming(0, 0, 0);
  }
  device_->SetAcqFlag47(static_cast<std::int32_t>(flag));
  HostWords reply{};
  return SendHostCommand({kAcquisitionFlag, flag, 0, 0}, reply);
}

void Micro::SetPhotonCountingOption(const AcqData& settings) {
  const bool counting =
      settings.PhotonCountingCCD != 0 || acquisition.Operation == operation::kGated;
  const bool countedModes = settings.AcqMode == kAccumulate || settings.AcqMode == kKineticSeries;
  if (counting && countedModes) {
    device_->SetOption49(static_cast<std::uint32_t>(settings.PhotonCounting),
                         static_cast<std::uint32_t>(settings.PhotonCountingThresholdLow),
                         static_cast<std::uint32_t>(settings.PhotonCountingThresholdHigh));
  } else {
    device_->SetOption49(0, 0, 0);
  }
}

// The table is built from the frame the controller really shifts; the
// settings' own areas are left as they are.
TarvoStatus Micro::SendReadoutTable(const AcqData& settings, ReadoutShift shift) {
  const ReadoutFrame frame = BuildReadoutFrame(settings, shift);
  const std::optional<std::vector<std::uint32_t>> table =
      BuildRowEventTable(frame.Frame, frame.Areas, frame.ReadMode, settings.AcqMode);
  if (!table) return ST_MEMORY_ERROR;
  if (table->empty()) return ST_NO_READOUT_ROWS;
  return SendRowTable(*table, settings.ReadMode);
}

TarvoStatus Micro::SendRowTable(std::span<const std::uint32_t> table, std::int32_t readMode) {
  std::vector<std::uint8_t> bytes = LittleEndianBytes(table);
  HostWords reply{};
  return SendHostCommand({kRowTable, static_cast<std::uint32_t>(bytes.size()),
                          static_cast<std::uint32_t>(readMode), 0},
                         reply, bytes);
}

}  // namespace tarvo
