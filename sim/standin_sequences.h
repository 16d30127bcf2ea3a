// The read-out sequences of our simulated sequencer heads, as the sections of
// their master files: what each acquisition does, clock by clock, in terms of
// the patterns of standin_patterns.h.
//
// Two master files: one for the USB heads, whose sensors have no storage area,
// and one for the PCI head's frame-transfer sensor, whose rows pass the storage
// area on their way to the register. The sections of both:
//   SINSIN, SIHSIN  an image, a single track or evenly spaced tracks that touch;
//                   H: horizontal binning above 1
//   SINMIN, SIHMIN  evenly spaced tracks with rows between them
//   SENSIN, SEHSIN  an image on the external trigger
// plus VINSIN and VIHSIN (full vertical binning) in the first, and SINCIN
// (random tracks, up to 13, without horizontal binning), FINSIN, FIHSIN (frame
// transfer) and KINSIN, KIHSIN (fast kinetics) in the second.
//
// What the programs need of the sensor, and the head records must give: at
// least 5 dark columns at the left (the columns before the first one read are
// passed in runs, the first of 5); on the frame-transfer sensor exactly one dark
// row at the bottom (the PCI head runs a count of 0 once, and the fast-kinetics
// dump counts that row) and a storage area as tall as the image area with its
// dark rows. A USB host leaves lines whose count comes out 0 out.
#pragma once

#include <string>

namespace tarvo::sim {

std::string PlainSensorMasterFile();
std::string FrameTransferMasterFile();

}  // namespace tarvo::sim
