// The data set that every save export writes: sized for the camera's last
// acquisition (CreateImageDataSet) and given the header of the acquisition
// and instrument (FillInstrumentHeader).
//
// Each function has a form that works on the records it is handed, for tests,
// and one for the camera of an export; call the latter inside the exports'
// door with the camera's API lock held.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "api/guard.h"
#include "imagefile/gundle_image.h"
#include "patterns/sequencer_timing.h"
#include "settings/acq_data.h"
#include "tarvo.h"

namespace tarvo {

// The geometry of the data set of an acquisition.
struct DataSetLayout {
  ImageFormat format;
  std::vector<SubImage> subImages;
  std::int32_t frames = 1;
};

// The layout for acquisition type `acquisitionType` (0 data, 1 background,
// 2 reference, 3 none) from the settings:
// - one sub-image in fast kinetics and in read modes 0, 3 and 4, otherwise
//   every read-out area;
// - frames: the fast-kinetics series in fast kinetics; for data (type 0) the
//   series length in a kinetic series and in frame transfer entered from one,
//   and `kineticSeriesLength` (what the caller asked for, which is what
//   GetAcquiredData returns) in the series that drops its first frame;
//   otherwise 1;
// - the format: columns 1 to the detector width, rows 1 to the detector height
//   (in fast kinetics to the top row of the first read-out area).
DataSetLayout ImageDataSetLayout(const AcqData& settings, std::int32_t acquisitionType,
                                 std::int32_t kineticSeriesLength);

// A new data set of that layout, with zeroed pixels (without `allocate`, with
// no pixel store at all); the settings keep the type as their
// AcquisitionType. Throws DataSetAllocationError when the pixels cannot be
// allocated.
std::unique_ptr<TGundleImage> CreateImageDataSet(AcqData& settings, std::int32_t acquisitionType,
                                                 std::int32_t kineticSeriesLength,
                                                 bool allocate = true);
std::unique_ptr<TGundleImage> CreateImageDataSet(Camera& camera, std::int32_t acquisitionType,
                                                 bool allocate = true);

// What the header takes from outside the settings.
struct InstrumentReadings {
  TarvoStatus temperatureStatus = ST_TEMP_OFF;  // GetTemperature's answer
  std::int32_t serialNumber = 0;                // the controller's
  std::string userComment;                      // empty: none
  std::int32_t acqTime = 0;                     // calendar time, seconds
};

// Fills the header, the calibration, the shutter record and the user text of
// `dataSet` from the settings; every other header field keeps its default.
// The temperature is the cooler set point when the status is ST_SUCCESS or
// ST_TEMP_STABILIZED, else -999. Times come from the timing model, which asks
// `sequencer` on a head with the I2C sequencer.
void FillInstrumentHeader(const AcqData& settings, const InstrumentReadings& readings,
                          TGundleImage& dataSet, SequencerTiming* sequencer = nullptr);
// The same for the camera: it asks GetTemperature, and takes the comment of
// the camera's last multi-channel save and the current time.
void FillInstrumentHeader(Camera& camera, TGundleImage& dataSet);

}  // namespace tarvo
