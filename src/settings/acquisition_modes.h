// The codes of the acquisition, read and trigger modes and of the head's
// operation, as AcqData keeps them and as callers pass them.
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

// AcqData::TriggerMode.
namespace trigger_mode {
enum : int {
  kInternal = 0,
  kExternal = 1,
  kExternalStart = 6,     // an external trigger starts a series that runs on its own
  kExternalExposure = 7,  // the trigger's length is the exposure
  // Not a caller's mode: trigger 1 of a camera whose sequencer takes the
  // trigger, as the pattern compiler and the timing fit see it.
  kSequencer = 8,
};
}  // namespace trigger_mode

// AcqData::Operation, the head's class of operation.
namespace operation {
enum : int {
  kFast = 2,               // counts its times at 10 kHz in even ticks
  kGated = 5,              // gated by a delay generator; allows photon counting
  kHostAccumulation = 99,  // the library adds the accumulations up
};
}  // namespace operation

// AcqData::CustomSizeMode once a custom detector size is set.
inline constexpr int kCustomSizeSet = 255;

}  // namespace tarvo
