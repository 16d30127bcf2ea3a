// The data filters: which filter the data getters apply to an ended
// acquisition, with the spike filter's parameters, one record for the whole
// process; and what the preparation and GetAcquiredData do with it.
//
// The accumulation filter needs the exposures of an accumulation one by one.
// Such an acquisition is therefore taken as a kinetic series of its exposures;
// the series exists only in the controller's set-up, so the caller's settings
// stay an accumulation, and GetAcquiredData filters the exposures and hands
// out their sum each time it is called.
#pragma once

#include <cstdint>
#include <mutex>
#include <span>

#include "imagefile/filter_settings.h"
#include "settings/acq_data.h"
#include "tarvo.h"

namespace tarvo {

// The process's filter record. Initialize puts it back to its defaults (no
// filter; spike-filter parameters 3, 2.25, 5, 1.5, 10, 200).
//
// Threads: every member takes the record's own lock, so the exports of two
// cameras may use it at once; readers work on a copy.
class SharedFilterSettings {
 public:
  FilterSettings Get() const;
  // As FilterSettings::SetMode and SetParameters.
  TarvoStatus SetMode(std::int32_t mode);
  TarvoStatus SetParameters(std::int32_t replaceWidth, float medianRatio, std::int32_t peakWindow,
                            float spikeWidth, std::int32_t baselineWindow, std::int32_t peakLevel);
  void Reset();

 private:
  mutable std::mutex lock_;
  FilterSettings settings_;
};

// Whether `filter` suits the acquisition of `settings`. The spike filter does
// not take fast kinetics; the accumulation filter needs successive frames of
// one scene: an accumulation of 2 or more, or a series of single exposures,
// not a single scan or fast kinetics. A filter that does not suit is switched
// off (mode 0) and ST_FILTER_MODE_CONFLICT answered; otherwise ST_SUCCESS.
TarvoStatus CheckFilterMode(SharedFilterSettings& filter, const AcqData& settings);

// The exposures of an accumulation that the accumulation filter takes as a
// series, or 0 when the acquisition is not one.
std::int32_t FilteredAccumulationFrames(FilterMode mode, const AcqData& settings);

// The settings that the controller is set up with for such an accumulation:
// a kinetic series of its exposures, one accumulation each, at the
// accumulation cycle time.
AcqData AccumulationAsSeries(const AcqData& settings);

// Filters `frames` frames of `pixels` values, acquired with `settings`, in
// place. `sumIntoFirst` marks an accumulation taken as a series: its
// exposures go through the accumulation filter, whatever the mode now, and
// the first frame receives their sum. Otherwise the spike filter (mode 1)
// works on each frame, and the accumulation filter (mode 2) corrects the
// frames against each other.
void FilterAcquiredData(std::span<std::int32_t> data, std::int32_t pixels, std::int32_t frames,
                        const AcqData& settings, const FilterSettings& filter, bool sumIntoFirst);

}  // namespace tarvo
