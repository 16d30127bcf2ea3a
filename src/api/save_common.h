// What every save export shares: the guard, the data set of the acquisition,
// the acquired integers, and the output file.
//
// A save export reads as: argument checks that need no data set, then one call
// of SaveAcquisition with the checks that need one and the writer:
//
//   return SaveAcquisition(SaveOptions{}, NoDataSetCheck,
//                          [&](const SavedAcquisition& saved) {
//                            return WriteFile(path, [&](std::ostream& out) {
//                              WriteMyFormat(out, saved.dataSet);
//                            });
//                          });
//
// The order of the answers, each ending the save at once:
// 1. the camera's state: never initialised 20075; acquiring 20072 (with
//    `endFinishedAcquisition`, an acquisition that has ended is first made
//    idle, as GetStatus would); only opened 20013;
// 2. no acquisition prepared that fits the current settings: 20075, since
//    there is nothing to save;
// 3. the data set is built (CreateImageDataSet) and `check` runs on it: its
//    answer when it is not ST_SUCCESS;
// 4. the header is filled (FillInstrumentHeader) and the acquisition read with
//    GetAcquiredData: its answer when it fails, and then nothing is written;
// 5. the data set is filled from the integers and `write` runs: its answer.
// The data set and the integers are freed when the call returns, whatever
// the answer. A failed allocation answers 20010 through the exports' door.
//
// A save holds one copy of the acquisition beside the camera's buffer: the
// integers are read, and filtered, into the data set's own store and turned
// into floats there; a writer of integers (`writesIntegers`) keeps them in
// place of a filled data set. Where reading takes more room than the data set
// keeps (partial bins, frames that the answer drops or sums), the store holds
// that room until the save ends.
//
// Threads: runs on the thread of the export, holding the camera's API lock
// from step 2 to the end, so no other export changes the settings or the
// acquisition meanwhile.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <span>
#include <string_view>

#include "api/guard.h"
#include "imagefile/gundle_image.h"
#include "tarvo.h"

namespace tarvo {

struct SaveOptions {
  // End an acquisition that the device has finished before the state is
  // tested (the TIFF and BMP exports); otherwise acquiring answers 20072.
  bool endFinishedAcquisition = false;
  // The multi-channel save: the camera's user-text comment becomes this text
  // (nothing for an empty one) after the data set is built and before its
  // header is filled. Without it the comment of the last such save is kept.
  std::optional<std::string_view> newUserComment;
  // The writer reads the acquired integers, not the data set's pixels (the
  // bitmaps): the data set gets no pixel store, and the integers are kept.
  bool writesIntegers = false;
};

// What a writer is handed: the data set, and with `writesIntegers` the
// integers it would be filled from (its GetTotalLength() values, frame after
// frame; otherwise nothing) in place of its pixels.
struct SavedAcquisition {
  Camera& camera;
  TGundleImage& dataSet;
  std::span<const std::int32_t> acquired;
};

using DataSetCheck = std::function<TarvoStatus(const TGundleImage&)>;
using SaveWriter = std::function<TarvoStatus(const SavedAcquisition&)>;

// For a save whose arguments need no data set to be checked.
inline TarvoStatus NoDataSetCheck(const TGundleImage&) { return ST_SUCCESS; }

// The steps above, for the current camera. Call it from an export, outside
// the exports' door (it goes through the door itself).
TarvoStatus SaveAcquisition(const SaveOptions& options, const DataSetCheck& check,
                            const SaveWriter& write);

// Lays out the acquired integers as the data set lays out its pixels, in
// place: `acquired` holds frames of the read-out's pixels each, and a binning
// that does not divide its area leaves a partial bin, which the camera reads
// out but no pixel of the data set holds, so each sub-image keeps the values
// of its whole bins (its first ones). Afterwards the first GetTotalLength()
// values are the data set's. False, with nothing moved, when `acquired` is not
// as long as the read-out of the data set's frames.
bool KeepWholeBins(const TTarvoImage& dataSet, std::span<std::int32_t> acquired);

// Opens `path` for binary output, replacing a file there, hands the stream to
// `write`, and closes it. ST_ARG1_INVALID when the path is null, the file
// cannot be opened, or a write or the close failed (a full disk): a file that
// was not written whole is never reported as saved. ST_SUCCESS otherwise.
// Numbers must reach the stream as formatted bytes (fmt), never through the
// stream's own formatting, so that the client's locale cannot change them.
TarvoStatus WriteFile(const char* path, const std::function<void(std::ostream&)>& write);

}  // namespace tarvo
