/*
 * Decides whether the chosen data filter suits the acquisition mode and runs it over acquired
 * frames. The filter settings are shared behind a lock and handed out as copies. An accumulation
 * that is to be filtered is described as a kinetic series, so that its exposures arrive as
 * separate frames, which the filter can then sum into the first.
 */
#include "api/data_filters.h"

#include "api/float_conversion.h"
#include "imagefile/accumulation_filter.h"
#include "imagefile/spike_filter.h"
#include "settings/acquisition_modes.h"
#include "settings/readout_areas.h"

namespace tarvo {

FilterSettings SharedFilterSettings::Get() const {
  std::lock_guard held(lock_);
  return settings_;
}

TarvoStatus SharedFilterSettings::SetMode(std::int32_t mode) {
  std::lock_guard held(lock_);
  return settings_.SetMode(mode);
}

TarvoStatus SharedFilterSettings::SetParameters(std::int32_t replaceWidth, float medianRatio,
                                                std::int32_t peakWindow, float spikeWidth,
                                                std::int32_t baselineWindow,
                                                std::int32_t peakLevel) {
  std::lock_guard held(lock_);
  return settings_.SetParameters(replaceWidth, medianRatio, peakWindow, spikeWidth, baselineWindow,
                                 peakLevel);
}

void SharedFilterSettings::Reset() {
  std::lock_guard held(lock_);
  settings_ = FilterSettings{};
}

namespace {

bool SuitsSpikeFilter(const AcqData& settings) {
  return settings.AcqMode != acq_mode::kFastKinetics;
}

// Successive frames of one scene, each a single exposure or an accumulation
// that the filter takes apart.
bool SuitsAccumulationFilter(const AcqData& settings) {
  // An accumulation needs two or more exposures to take apart, while a kinetic series needs frames
  // of one exposure each: with NumberAccumulations at 2 the first passes and the second fails.
  switch (settings.AcqMode) {
    case acq_mode::kSingleScan:
    case acq_mode::kFastKinetics:
      return false;
    case acq_mode::kAccumulate:
      return settings.NumberAccumulations >= 2;
    case acq_mode::kKineticSeries:
      return settings.NumberAccumulations <= 1;
    default:
      return true;
  }
}

}  // namespace

// A mode that does not suit is also switched off in the shared settings, so a conflict changes the
// filter as well as being reported.
TarvoStatus CheckFilterMode(SharedFilterSettings& filter, const AcqData& settings) {
  const FilterMode mode = filter.Get().Mode;
  const bool suits = mode == FilterMode::kNone ||
                     (mode == FilterMode::kSpike && SuitsSpikeFilter(settings)) ||
                     (mode == FilterMode::kAccumulation && SuitsAccumulationFilter(settings));
  if (suits) return ST_SUCCESS;
  filter.SetMode(static_cast<std::int32_t>(FilterMode::kNone));
  return ST_FILTER_MODE_CONFLICT;
}

std::int32_t FilteredAccumulationFrames(FilterMode mode, const AcqData& settings) {
  // Only a data acquisition is taken as a series: the controller takes a
  // background or reference as one image, so theirs stay summed by the camera.
  if (mode != FilterMode::kAccumulation || settings.AcqMode != acq_mode::kAccumulate ||
      settings.AcquisitionType != kDataAcquisition || settings.NumberAccumulations < 2) {
    return 0;
  }
  return settings.NumberAccumulations;
}

// Works on a copy, leaving the camera's own settings alone: 10 accumulations become 10 kinetic
// frames of 1 exposure, spaced by the accumulation cycle time.
AcqData AccumulationAsSeries(const AcqData& settings) {
  AcqData series = settings;
  series.AcqMode = acq_mode::kKineticSeries;
  series.KineticCycleTime = settings.AccumulationCycleTime;
  series.NumberKinetics = settings.NumberAccumulations;
  series.NumberAccumulations = 1;
  // Comes after the fields are changed, so the areas are built from the series' values and not
  // carried over from the accumulation.
  BuildReadoutAreas(series);
  return series;
}

// `pixels` counts one frame, not the whole of `data`. With no pixels, no frames or no filter to
// apply, the data stay as they are.
void FilterAcquiredData(std::span<std::int32_t> data, std::int32_t pixels, std::int32_t frames,
                        const AcqData& settings, const FilterSettings& filter, bool sumIntoFirst) {
  if (pixels <= 0 || frames <= 0) return;
  // Summing takes this path whatever the filter mode says, since only the accumulation filter can
  // add the frames up.
  if (sumIntoFirst || filter.Mode == FilterMode::kAccumulation) {
    AccumulationSpikeFilter(data, static_cast<std::size_t>(pixels),
                            static_cast<std::size_t>(frames), sumIntoFirst);
    return;
  }
  if (filter.Mode == FilterMode::kSpike) {
    SpikeFilterLayout layout = SpikeFilterLayoutOf(settings);
    layout.Frames = frames;  // the frames the data hold, a dropped first one included
    SpikeFilter(data, layout, filter);
  }
}

}  // namespace tarvo
