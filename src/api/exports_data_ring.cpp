// The circular buffer: the newest image, ranges of new images, the oldest
// unread one, the counters of the running acquisition and spooling.
#include <algorithm>
#include <mutex>
#include <string_view>

#include "api/acquisition_control.h"
#include "api/argument_checks.h"
#include "api/guard.h"
#include "api/image_copy.h"
#include "controller/micro.h"
#include "settings/acq_data.h"
#include "tarvo.h"

namespace tarvo {
namespace {

// The spool method that spools to memory rather than to files.
constexpr std::int32_t kSpoolToRamMethod = 4;

// Positions of GetImages' arguments, which GetOldestImage renumbers.
struct ImageRangeArguments {
  TarvoStatus invalidArray;
  // Also the answer for an empty range and for data that no longer fit the prepared acquisition.
  TarvoStatus invalidSize;
};
// The array and size are arguments 3 and 4 of GetImages but 1 and 2 of GetOldestImage; the shared
// copy must name the position in the export that was called.
constexpr ImageRangeArguments kGetImagesArguments{ST_ARG3_INVALID, ST_ARG4_INVALID};
constexpr ImageRangeArguments kGetOldestImageArguments{ST_ARG1_INVALID, ST_ARG2_INVALID};

// The range of images that GetImages copies.
struct ImageRange {
  // Both ends are included: 3 to 5 is three images.
  std::int32_t first = 0;
  std::int32_t last = 0;
  std::int32_t validFirst = 0;  // the requested images that are new
  std::int32_t validLast = 0;
};

// Copies images first..last into consecutive frames of `out`. Outside a
// series only new images are copied, and the frames of the others are left
// as they were. ST_NO_NEW_DATA when nothing is new; otherwise the last copy's
// status, ST_SUCCESS when none was copied.
template <class T>
TarvoStatus CopyImageRange(Camera& camera, std::span<T> out, std::uint32_t size, ImageRange& range,
                           const ImageRangeArguments& arguments) {
  if (camera.slot.settings->NumberReadoutAreas <= 0) return ST_NOT_INITIALIZED;
  Micro& micro = *camera.slot.micro;
  std::int32_t newFirst = 0;
  std::int32_t newLast = 0;
  // Kept and judged only after the size, so a wrong size is reported even when there is nothing
  // new.
  const TarvoStatus news = micro.GetNumberNewImages(newFirst, newLast);
  // The overlap of the request and the new images: 3 to 10 asked with 5 to 8 new gives 5 to 8.
  // Without overlap the first exceeds the last: 1 to 3 asked with 5 to 8 new gives 5 and 3.
  range.validFirst = std::max(range.first, newFirst);
  range.validLast = std::min(range.last, newLast);

  std::optional<std::int32_t> pixels = PreparedImagePixels(camera);
  // Counted in 64 bits, because a range such as -1 to 2147483647 has more images than 32 bits can
  // count.
  const std::int64_t count = std::int64_t{range.last} - range.first + 1;
  // A reversed range is caught here: 5 to 4 counts 0. This must precede the loop, which relies on
  // `out` having room for each requested frame.
  if (!pixels || count < 1 || !HoldsFrames(size, count, *pixels)) return arguments.invalidSize;
  if (news != ST_SUCCESS) return news;

  const bool series = IsSeries(*camera.slot.settings);
  TarvoStatus status = ST_SUCCESS;
  for (std::int64_t k = 0; k < count; ++k) {
    const auto image = static_cast<std::int32_t>(range.first + k);
    // A skipped image keeps its place. With 3 to 6 asked and 5 to 6 new, image 5 goes into the
    // third frame and the first two stay untouched. A series skips nothing, so images read before
    // can be fetched again.
    if (!series && (image < newFirst || image > newLast)) continue;
    status = CopyImage(micro, FrameOf(out, k, *pixels), image);
  }
  return status;
}

template <class T>
TarvoStatus GetImageRange(std::int32_t first, std::int32_t last, T* array, std::uint32_t size,
                          std::int32_t* validFirst, std::int32_t* validLast) {
  // One hold of the API lock covers the query for new images and the copies, so another locked
  // call cannot move the counters in between.
  return WithCamera(Needs::kControllerAnyState, Lock::kApi, [&](Camera& camera) {
    // The numbers are the argument positions in GetImages and GetImages16; both outputs are
    // refused here because they are written unconditionally below.
    if (TarvoStatus status = FirstNull({{3, array}, {5, validFirst}, {6, validLast}});
        status != ST_SUCCESS)
      return status;
    // The valid range starts as 0 and 0, which is what the caller receives when the copy stops
    // before working it out.
    ImageRange range{first, last};
    // The status is held back so that the valid range is handed out on failure too, for instance
    // along with ST_NO_NEW_DATA.
    TarvoStatus status =
        CopyImageRange(camera, std::span(array, size), size, range, kGetImagesArguments);
    *validFirst = range.validFirst;
    *validLast = range.validLast;
    return status;
  });
}

// The oldest image that is new, once.
template <class T>
TarvoStatus GetOldest(T* array, std::uint32_t size) {
  return WithCamera(Needs::kControllerAnyState, Lock::kApi, [&](Camera& camera) {
    if (array == nullptr) return ST_ARG1_INVALID;
    std::int32_t first = 0;
    std::int32_t last = 0;
    camera.slot.micro->GetNumberNewImages(first, last);  // nothing new: the copy answers so
    // A range of one image, so the array is checked against a single frame. The lock is held from
    // the query to the copy, so two threads calling this do not pick the same image in between.
    ImageRange range{first, first};
    return CopyImageRange(camera, std::span(array, size), size, range, kGetOldestImageArguments);
  });
}

// The newest image.
template <class T>
TarvoStatus GetNewest(T* array, std::uint32_t size) {
  // Does not ask which images are new, so repeated calls can return the same image.
  return WithCamera(Needs::kControllerAnyState, Lock::kApi, [&](Camera& camera) {
    if (array == nullptr) return ST_ARG1_INVALID;
    if (camera.slot.settings->NumberReadoutAreas <= 0) return ST_NOT_INITIALIZED;
    std::optional<std::int32_t> pixels = PreparedImagePixels(camera);
    if (!pixels || !HoldsFrames(size, 1, *pixels)) return ST_ARG2_INVALID;
    std::int32_t total = 0;
    camera.slot.micro->GetTotalNumberImagesAcquired(total);
    // Images are numbered from 1, so the total is also the newest one's number: after 7 images,
    // image 7 is copied. With none yet, 0 is passed and CopyImage's answer is returned.
    return CopyImage(*camera.slot.micro, std::span(array, size), total);
  });
}

}  // namespace
}  // namespace tarvo

using namespace tarvo;

extern "C" {

TarvoStatus TARVO_CALL GetMostRecentImage(int32_t* array, uint32_t size) {
  return GetNewest(array, size);
}

// GetMostRecentColorImage16 calls this and translates its argument errors by position, so those
// answers must change together.
TarvoStatus TARVO_CALL GetMostRecentImage16(uint16_t* array, uint32_t size) {
  return GetNewest(array, size);
}

TarvoStatus TARVO_CALL GetImages(int32_t first, int32_t last, int32_t* array, uint32_t size,
                                 int32_t* validFirst, int32_t* validLast) {
  return GetImageRange(first, last, array, size, validFirst, validLast);
}

TarvoStatus TARVO_CALL GetImages16(int32_t first, int32_t last, uint16_t* array, uint32_t size,
                                   int32_t* validFirst, int32_t* validLast) {
  return GetImageRange(first, last, array, size, validFirst, validLast);
}

TarvoStatus TARVO_CALL GetOldestImage(int32_t* array, uint32_t size) {
  return GetOldest(array, size);
}

TarvoStatus TARVO_CALL GetOldestImage16(uint16_t* array, uint32_t size) {
  return GetOldest(array, size);
}

TarvoStatus TARVO_CALL GetNumberNewImages(int32_t* first, int32_t* last) {
  // Under the API lock, like the copies that move the same counters.
  return WithCamera(Needs::kControllerAnyState, Lock::kApi, [&](Camera& camera) {
    if (TarvoStatus status = FirstNull({{1, first}, {2, last}}); status != ST_SUCCESS)
      return status;
    // Writes straight into the caller's variables and passes on the controller's status.
    return camera.slot.micro->GetNumberNewImages(*first, *last);
  });
}

TarvoStatus TARVO_CALL GetTotalNumberImagesAcquired(int32_t* count) {
  // Takes no API lock here, so polling the count does not wait for a copy in another thread.
  return WithCamera(Needs::kInitialised, Lock::kNone, [&](Camera& camera) {
    if (count == nullptr) return ST_ARG1_INVALID;
    camera.slot.micro->GetTotalNumberImagesAcquired(*count);
    return ST_SUCCESS;
  });
}

TarvoStatus TARVO_CALL GetAcquisitionProgress(int32_t* accumulations, int32_t* series) {
  return WithCamera(Needs::kInitialised, Lock::kNone, [&](Camera& camera) {
    if (TarvoStatus status = FirstNull({{1, accumulations}, {2, series}}); status != ST_SUCCESS)
      return status;
    *accumulations = 0;
    *series = 0;
    std::lock_guard<std::recursive_mutex> held(camera.slot.apiLock);
    // Tested under the lock, because AbortAcquisition sets the state to idle while holding it.
    // Outside an acquisition the caller gets zeros and ST_SUCCESS.
    if (camera.slot.State() == CameraState::kAcquiring)
      camera.slot.micro->GetAcquisitionProgress(*accumulations, *series);
    return ST_SUCCESS;
  });
}

TarvoStatus TARVO_CALL GetSizeOfCircularBuffer(int32_t* size) {
  return WithCamera(Needs::kInitialised, Lock::kNone, [&](Camera& camera) {
    if (size == nullptr) return ST_ARG1_INVALID;
    // The ring's length follows from the prepared acquisition.
    TarvoStatus status = PrepareAcquisition();
    // This query has a side effect: it prepares the camera, and a failed preparation is returned
    // with `size` unwritten.
    if (status != ST_SUCCESS) return status;
    std::lock_guard<std::recursive_mutex> held(camera.slot.apiLock);
    return camera.slot.micro->GetSizeOfCircularBuffer(*size);
  });
}

TarvoStatus TARVO_CALL SetSpool(int32_t active, int32_t method, const char* path,
                                int32_t frameBufferSize) {
  return WithCamera(Needs::kIdle, Lock::kApi, [&](Camera& camera) {
    // A null path becomes an empty stem; building a string_view from a null pointer is undefined.
    std::string_view stem = path != nullptr ? std::string_view(path) : std::string_view();
    // The last argument is 1 for method 4 alone, and 0 for other methods.
    return camera.slot.micro->SetSpool(active, method, stem, frameBufferSize, 0,
                                       method == kSpoolToRamMethod ? 1 : 0);
  });
}

TarvoStatus TARVO_CALL GetSpoolProgress(int32_t* index) {
  return WithCamera(Needs::kInitialised, Lock::kNone, [&](Camera& camera) {
    if (index == nullptr) return ST_ARG1_INVALID;
    *index = 0;
    std::lock_guard<std::recursive_mutex> held(camera.slot.apiLock);
    // As in GetAcquisitionProgress, the index stays 0 unless an acquisition is running.
    if (camera.slot.State() == CameraState::kAcquiring) camera.slot.micro->GetSpoolProgress(*index);
    return ST_SUCCESS;
  });
}

}  // extern "C"
