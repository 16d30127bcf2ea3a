// The blocks that describe an acquisition to the controller program: the
// frame geometry (host command 19), the acquisition block (host command 7)
// and the frame that the row-event table (host command 9) is built from.
//
// These are wire formats of the controller program: word order, units and
// rounding are fixed. The functions are pure; the controller object gathers
// their inputs.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "patterns/acq_timings.h"
#include "patterns/row_event_table.h"
#include "settings/acq_data.h"
#include "settings/readout_area.h"

namespace tarvo {

// Host command 19: rows before, height, rows after, columns before, width,
// columns after (rows times the slow vertical speed factor).
using FrameGeometryBlock = std::array<std::int32_t, 6>;

// Host command 7: thirty 32-bit words; times in microseconds unless noted.
using AcquisitionBlockWords = std::array<std::uint32_t, 30>;
enum AcquisitionBlockWordIndex : std::size_t {
  kWordAcqMode = 0,  // 5, 7 and 9 go as 3
  kWordReadMode = 1,
  kWordAcquisitionType = 2,
  kWordTriggerMode = 3,
  kWordReserved4 = 4,
  kWordExposure = 5,  // ms; µs in fast kinetics; ticks in the frame-transfer ring modes
  kWordFrameWaitUnits = 6,
  kWordAccumulateWaitUnits = 7,
  kWordKineticWaitUnits = 8,
  kWordAccumulations = 9,
  kWordImages = 10,
  kWordDummyVSTime = 11,
  kWordVSTime = 12,
  kWordRowOverheadTime = 13,
  kWordDummyHSTime = 14,
  kWordHSTime = 15,
  kWordFKExposedRows = 16,
  kWordFKNumberSeries = 17,
  kWordClockDivisor = 18,
  kWordFastExtTrigger = 19,
  kWordType = 20,
  kWordExposureTicks = 21,
  kWordPipelineDepth = 22,
  kWordFastPixelClock = 23,
  kWordFirstDmaAddress = 24,
  kWordSecondDmaAddress = 25,
  kWordFKVSTime = 26,
  kWordPixelsPerImage = 27,
  kWordImagesPerDma = 28,
  kWordReserved29 = 29,
};

// What the controller set-up derived from the settings, as the blocks carry it.
struct ControllerCounts {
  std::int32_t AcqMode = 0;
  std::int32_t AcquisitionType = 0;
  std::int32_t NumberAccumulations = 1;
  std::int32_t NumberImages = 1;
  std::int32_t ExtraImages = 0;
  std::int32_t PixelsPerImage = 0;
  std::int32_t ImagesPerDma = 1;
  std::int32_t FKExposedRows = 0;
  std::int32_t FKNumberSeries = 0;
  bool VirtualChip = false;
  bool PhotonCounting = false;  // the controller's PhotonCountingCCD (never on a sequencer head)
  std::int32_t Operation = 0;
};

// The timing model's figures for the block.
struct ControllerTimes {
  TimingResults Results{};
  std::uint32_t FrameWaitUnits = 0;
  std::uint32_t AccumulateWaitUnits = 0;
  std::uint32_t KineticWaitUnits = 0;
  std::int32_t ExposureTicks = 0;
  std::int32_t ExposureTicksFirstRow = 0;
};

// What the block needs to know about the card and its program.
struct ControllerFacts {
  std::array<std::uint32_t, 2> DmaAddresses{};
  std::uint16_t ProgramVersion = 0;
  std::int32_t HighSpeedController = 0;
  bool SequencerHead = false;
};

// The photon-counting head's column and row shift in read mode 4.
struct ReadoutShift {
  std::int32_t Column = 0;
  std::int32_t Row = 0;
};

// True when the frame of a photon-counting head is widened for its register:
// heads without the I2C sequencer whose PhotonCountingCCD setting is on.
bool HasPhotonCountingFrame(const AcqData& settings);

FrameGeometryBlock BuildFrameGeometry(const AcqData& settings, ReadoutShift shift);

AcquisitionBlockWords BuildAcquisitionBlock(const AcqData& settings, const ControllerCounts& counts,
                                            const ControllerTimes& times,
                                            const ControllerFacts& facts);

// The frame and areas that the controller reads out by, before the table is
// built: rows scaled by the slow vertical speed factor, the photon-counting
// adjustment applied, and in fast kinetics (without virtual chip) the one area
// of the exposed rows. `readMode` is the read mode to build the table with.
struct ReadoutFrame {
  FrameRecord Frame;
  std::vector<ReadoutArea> Areas;
  int ReadMode = 0;
};
ReadoutFrame BuildReadoutFrame(const AcqData& settings, ReadoutShift shift);

// The settings' read-out areas in use (never more than the list holds).
std::vector<ReadoutArea> AreasInUse(const AcqData& settings);

// A time in seconds as whole units: trunc(seconds x unitsPerSecond + bias),
// saturated to the 32-bit word (a NaN gives 0).
std::uint32_t TruncatedUnits(double seconds, double unitsPerSecond, double bias);

}  // namespace tarvo
