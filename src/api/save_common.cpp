#include "api/save_common.h"

#include <algorithm>
#include <fstream>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "api/acquisition_control.h"
#include "api/image_copy.h"
#include "api/image_data_sets.h"
#include "platform/path.h"
#include "settings/acq_data.h"
#include "settings/readout_areas.h"

namespace tarvo {
namespace {

// Whether the camera holds an acquisition that the current settings describe:
// one was prepared, and its image has the pixels that the read-out areas give.
bool HasPreparedAcquisition(const Camera& camera) {
  return camera.slot.settings->NumberReadoutAreas > 0 && camera.slot.pixelCount > 0 &&
         PreparedImagePixels(camera).has_value();
}

// The read-out's pixels of each sub-image, and how many of them the data set
// keeps: a binning that does not divide its area leaves a partial bin, which
// the camera reads but no pixel of the data set holds.
struct SubImageRun {
  std::size_t acquired = 0;
  std::size_t kept = 0;
};

std::vector<SubImageRun> SubImageRuns(const TTarvoImage& dataSet) {
  std::vector<SubImageRun> runs;
  for (const SubImage& area : dataSet.SubImages()) {
    runs.push_back({static_cast<std::size_t>(PixelCount(area)),
                    static_cast<std::size_t>(WholeBinPixelCount(area))});
  }
  return runs;
}

// The read-out's pixels of one frame of the data set.
std::size_t AcquiredPerFrame(const std::vector<SubImageRun>& runs) {
  std::size_t pixels = 0;
  for (const SubImageRun& run : runs) pixels += run.acquired;
  return pixels;
}

// The values that GetAcquiredData answers for the data set's frames.
std::size_t AcquiredValues(const TTarvoImage& dataSet) {
  return AcquiredPerFrame(SubImageRuns(dataSet)) *
         static_cast<std::size_t>(dataSet.GetNumberImages());
}

// The memory that reading the data set's acquisition takes, in values: never
// fewer than the data set keeps.
std::size_t WorkValues(Camera& camera, const TTarvoImage& dataSet) {
  const std::size_t acquired = AcquiredValues(dataSet);
  if (acquired > std::numeric_limits<std::uint32_t>::max()) return acquired;
  return AcquiredDataWorkValues(camera, static_cast<std::uint32_t>(acquired));
}

// Reads the acquisition, as GetAcquiredData answers it, into `area`
// (WorkValues long), and leaves the values that the data set keeps at its
// front, laid out as the data set lays out its pixels.
TarvoStatus ReadKeptValues(Camera& camera, const TTarvoImage& dataSet,
                           std::span<std::int32_t> area) {
  const std::size_t acquired = AcquiredValues(dataSet);
  if (acquired > std::numeric_limits<std::uint32_t>::max() || area.size() < acquired)
    return ST_ERROR;
  TarvoStatus status = ReadAcquiredData(camera, static_cast<std::uint32_t>(acquired), area);
  if (status != ST_SUCCESS) return status;
  return KeepWholeBins(dataSet, area.first(acquired)) ? ST_SUCCESS : ST_ERROR;
}

// The integers that the data set keeps, for a writer of integers.
TarvoStatus ReadIntegers(Camera& camera, const TTarvoImage& dataSet,
                         std::vector<std::int32_t>& values) {
  if (AcquiredValues(dataSet) == 0) return ST_NOT_INITIALIZED;  // nothing was acquired to save
  values.assign(WorkValues(camera, dataSet), 0);
  TarvoStatus status = ReadKeptValues(camera, dataSet, values);
  values.resize(status == ST_SUCCESS ? std::size_t{dataSet.GetTotalLength()} : 0);
  return status;
}

// Fills the data set's store with the acquisition, read into the store's own
// memory, which grows where the reading takes more room than the pixels.
TarvoStatus FillDataSet(Camera& camera, TGundleImage& dataSet) {
  if (AcquiredValues(dataSet) == 0) return ST_NOT_INITIALIZED;  // nothing was acquired to save
  TarvoStatus status = ST_ERROR;
  dataSet.FillInPlace(WorkValues(camera, dataSet), [&](std::span<std::int32_t> area) {
    status = ReadKeptValues(camera, dataSet, area);
    return status == ST_SUCCESS;
  });
  return status;
}

// The state tests, in the order of save_common.h.
TarvoStatus CheckSaveState(const SaveOptions& options, Camera& camera) {
  if (options.endFinishedAcquisition && camera.slot.State() == CameraState::kAcquiring) {
    // An error that ended the acquisition is answered, as GetAcquiredData does.
    TarvoStatus status = AcquisitionStatus(camera);
    if (status != ST_IDLE) return status;
  }
  return CheckGuard(Needs::kController, camera.slot.State());
}

TarvoStatus SaveUnderLock(const SaveOptions& options, const DataSetCheck& check,
                          const SaveWriter& write, Camera& camera) {
  if (camera.slot.State() == CameraState::kAcquiring) return ST_ACQUIRING;
  if (!HasPreparedAcquisition(camera)) return ST_NOT_INITIALIZED;
  std::unique_ptr<TGundleImage> dataSet = CreateImageDataSet(
      camera, camera.slot.settings->AcquisitionType, /*allocate=*/!options.writesIntegers);
  if (TarvoStatus status = check(*dataSet); status != ST_SUCCESS) return status;
  if (options.newUserComment) camera.slot.userTextComment = std::string(*options.newUserComment);
  FillInstrumentHeader(camera, *dataSet);
  std::vector<std::int32_t> values;
  TarvoStatus status = options.writesIntegers ? ReadIntegers(camera, *dataSet, values)
                                              : FillDataSet(camera, *dataSet);
  if (status != ST_SUCCESS) return status;
  return write(SavedAcquisition{camera, *dataSet, values});
}

}  // namespace

TarvoStatus SaveAcquisition(const SaveOptions& options, const DataSetCheck& check,
                            const SaveWriter& write) {
  return WithCamera(Needs::kInitialised, Lock::kNone, [&](Camera& camera) -> TarvoStatus {
    if (TarvoStatus status = CheckSaveState(options, camera); status != ST_SUCCESS) return status;
    std::lock_guard<std::recursive_mutex> held(camera.slot.apiLock);
    return SaveUnderLock(options, check, write, camera);
  });
}

bool KeepWholeBins(const TTarvoImage& dataSet, std::span<std::int32_t> acquired) {
  const std::vector<SubImageRun> runs = SubImageRuns(dataSet);
  const std::size_t perFrame = AcquiredPerFrame(runs);
  const auto frames = static_cast<std::size_t>(dataSet.GetNumberImages());
  if (acquired.size() != perFrame * frames) return false;
  if (perFrame == dataSet.GetPixelsPerFrame()) return true;
  // Each run moves towards the front, never past values still to be moved.
  auto to = acquired.begin();
  auto from = acquired.begin();
  for (std::size_t frame = 0; frame < frames; ++frame) {
    for (const SubImageRun& run : runs) {
      const auto kept = static_cast<std::ptrdiff_t>(run.kept);
      to = to == from ? to + kept : std::copy(from, from + kept, to);
      from += static_cast<std::ptrdiff_t>(run.acquired);
    }
  }
  return true;
}

TarvoStatus WriteFile(const char* path, const std::function<void(std::ostream&)>& write) {
  if (path == nullptr) return ST_ARG1_INVALID;
  std::ofstream file(platform::NativePath(path), std::ios::binary | std::ios::trunc);
  if (!file.is_open()) return ST_ARG1_INVALID;
  write(file);
  file.flush();
  const bool written = file.good();
  file.close();
  return written && !file.fail() ? ST_SUCCESS : ST_ARG1_INVALID;
}

}  // namespace tarvo
