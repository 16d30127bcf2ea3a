// The codes of the acquisition and read modes, as AcqData keeps them and as
// callers pass them.
#pragma once

namespace tarvo {

// AcqData::AcqMode.
namespace acq_mode {
enum : int {
  kNone = 0,  // no mode chosen yet
  kSingleScan = 1,
  kAccumulate = 2,
  kKineticSeries = 3,
  kFastKinetics = 4,
  kRunTillAbort = 5,   // into the ring, until the caller aborts
  kFrameTransfer = 6,  // entered from an accumulation or a kinetic series
  kRunTillAbortFrameTransfer = 7,
  // A kinetic series whose first frame is taken only to start the head on the
  // trigger and is dropped when the data are read.
  kSeriesDroppingFirstFrame = 9,
};

// The modes that run into the ring until the caller aborts.
constexpr bool IsRing(int mode) {
  return mode == kRunTillAbort || mode == kRunTillAbortFrameTransfer;
}
}  // namespace acq_mode

// AcqData::ReadMode.
namespace read_mode {
enum : int {
  kFullVerticalBinning = 0,  // the whole sensor binned to one row
  kMultiTrack = 1,           // evenly spaced tracks
  kRandomTrack = 2,          // tracks of the caller's rows
  kSingleTrack = 3,
  kImage = 4,
  kComplexImage = 5,  // several rectangles over the same columns
  kCount = 6,
};
}  // namespace read_mode

}  // namespace tarvo
