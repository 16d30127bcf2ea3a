// What the data getters share: the pixels of one image as the current
// read-out areas give them, checked against the prepared acquisition, and the
// copy of one image in either width. Call with the camera's API lock held.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "api/guard.h"
#include "controller/micro.h"
#include "tarvo.h"

namespace tarvo {

// The pixels of one image when the camera has read-out areas and they give
// the pixel count that the last preparation kept; nothing otherwise.
std::optional<std::int32_t> PreparedImagePixels(const Camera& camera);

// GetAcquiredData for a save, which lends the memory that the copy and the
// data filter work in, so that it needs no array of its own. Call inside the
// exports' door with the camera's API lock held and the camera's state
// checked as GetAcquiredData checks it.
//
// AcquiredDataWorkValues: how many values `area` must hold for an answer of
// `size` values (at least `size`; more where the data hold frames that the
// answer leaves out or sums, and the filter compares them all).
// ReadAcquiredData: GetAcquiredData's answers from its API-lock step on, with
// the answer in the first `size` values of `area` (the rest is overwritten);
// ST_ERROR when `area` is shorter than AcquiredDataWorkValues.
std::size_t AcquiredDataWorkValues(Camera& camera, std::uint32_t size);
TarvoStatus ReadAcquiredData(Camera& camera, std::uint32_t size, std::span<std::int32_t> area);

// Whether a caller's array of `size` values holds exactly `frames` images of
// `pixels` values.
constexpr bool HoldsFrames(std::uint64_t size, std::int64_t frames, std::int32_t pixels) {
  return frames >= 0 &&
         size == static_cast<std::uint64_t>(frames) * static_cast<std::uint64_t>(pixels);
}

// Image `n` (from 1) of the acquisition, as 32-bit values or as the low 16
// bits of each.
inline TarvoStatus CopyImage(Micro& micro, std::span<std::int32_t> out, std::int32_t n) {
  return micro.GetImage(out, n);
}
inline TarvoStatus CopyImage(Micro& micro, std::span<std::uint16_t> out, std::int32_t n) {
  return micro.GetImage16(out, n);
}

// Frame `k` (from 0) of `pixels` values in `out`.
template <class T>
std::span<T> FrameOf(std::span<T> out, std::int64_t k, std::int32_t pixels) {
  return out.subspan(static_cast<std::size_t>(k) * static_cast<std::size_t>(pixels),
                     static_cast<std::size_t>(pixels));
}

}  // namespace tarvo
