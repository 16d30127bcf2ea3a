// Spool files: one file per image of a spooled acquisition.
//
// Image n (from 1) goes to the file named by the stem followed by n in decimal,
// without padding, and ".dat": with the stem C:\run\img, image 12 goes to
// C:\run\img12.dat. The file holds the image's pixels and nothing else,
// little-endian, in the order of the image buffer:
//   kSpool32BitIntegers  each 32-bit pixel word as it is (4 bytes a pixel);
//   kSpool32BitFloats    each word, read as a signed integer, as a 32-bit float;
//   kSpool16BitWords     the low 16 bits of each word (2 bytes a pixel).
// Any other format gives a file of 2 bytes a pixel, all zero.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "device/camera_records.h"
#include "tarvo.h"

namespace tarvo {

// What SpoolImageToFile answers for a file it could not write.
inline constexpr TarvoStatus kSpoolFileNotWritten = 0;

// The spool file name of image `imageNumber` (from 1).
std::string SpoolFileName(std::string_view stem, std::uint32_t imageNumber);

// Writes (or replaces) the spool file of image `imageNumber`: ST_SUCCESS, or
// kSpoolFileNotWritten when the file could not be created or written whole.
TarvoStatus SpoolImageToFile(std::string_view stem, std::uint32_t imageNumber,
                             std::span<const std::uint32_t> pixels, std::int32_t format);

// Writes the spool files of every image that is done but not yet spooled, each
// from its ring slot, and counts them in ImagesSpooled. Images that the ring
// may already have overwritten are still written, but the spool counts as
// failed (SpoolFailed, with the spool-overflow message posted once); so does a
// file that could not be written. Answers the last write's result (ST_SUCCESS
// when there was nothing to write). Call with records.DataLock held, while
// the ring record names a ring.
TarvoStatus WritePendingSpoolFiles(CameraRecords& records);

}  // namespace tarvo
