// TTarvoImage: the pixels of one finished acquisition as 32-bit floats, with
// the geometry that says where each pixel came from on the detector.
//
// A data set has an image format (the detector area its data refer to), a list
// of sub-images (the read-out areas, each with its binning) and a number of
// frames. Pixels are stored frame after frame, GetPixelsPerFrame() floats each;
// inside a frame the sub-images follow in list order, each from its own offset;
// inside a sub-image the binned rows run from the bottom row upwards, each from
// its left column rightwards. Only whole bins hold pixels (see sub_image.h).
//
// Sub-images and frames are numbered from 1. Accessors answer nothing (an empty
// span or vector), 0 or false for an index out of range. A frame taken with
// GetFrame, GetFrameForWrite or a GetSubImageData form must be given back with
// ReleaseFrame; FrameReadLease and FrameWriteLease (frame_lease.h) do that by
// scope.
//
// A spooled data set holds one frame in memory and reaches the others through
// a page cache (spool_handler.h); its cache must be attached before any frame
// other than frame 1 is used. The library's save paths never spool.
//
// No member is safe to call from two threads at once; the owner serialises.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "imagefile/image_data_set_store.h"
#include "imagefile/sub_image.h"

namespace tarvo {

class SpoolHandler;
class TFileImageAccess;

// Thrown when the pixel store of a data set cannot be allocated. It is a
// std::bad_alloc, so the exports' door reports it as a failed allocation.
class DataSetAllocationError : public std::bad_alloc {
 public:
  explicit DataSetAllocationError(std::uint64_t bytesRequested) : bytes_(bytesRequested) {}
  const char* what() const noexcept override { return "DataSet Allocation Failure"; }
  std::uint64_t BytesRequested() const { return bytes_; }

 private:
  std::uint64_t bytes_;
};

// A rectangle of detector columns and rows, given as left, top, right, bottom.
using DetectorRect = ImageFormat;

struct DetectorPoint {
  std::int32_t X = 1;
  std::int32_t Y = 1;
  friend bool operator==(const DetectorPoint&, const DetectorPoint&) = default;
};

// The result of a search for the largest or smallest value, and where it lies.
struct Extreme {
  float Value = 1.0f;
  DetectorPoint Point;
};

class TTarvoImage {
 public:
  // An empty data set: no sub-images, no frames, no store.
  TTarvoImage();
  // Copies `subImages` and computes the offsets and lengths. With `allocate`
  // the store is made and zero-filled: every frame, or one frame when
  // `spooled`. Throws DataSetAllocationError when it cannot be allocated.
  TTarvoImage(ImageFormat format, std::span<const SubImage> subImages, std::int32_t numberImages,
              bool spooled, bool allocate);
  // Copies geometry, time stamps, the header length and the pixels. A spooled
  // source gives a spooled copy of its frame 1 alone, without a page cache.
  TTarvoImage(const TTarvoImage& other);
  TTarvoImage& operator=(const TTarvoImage&) = delete;
  ~TTarvoImage();

  // --- Counts and geometry
  ImageFormat GetImageFormat() const { return format_; }
  std::int32_t GetNumberImages() const { return numberImages_; }
  std::int32_t GetNumberSubImages() const { return static_cast<std::int32_t>(subImages_.size()); }
  std::uint32_t GetPixelsPerFrame() const { return imageLength_; }
  std::uint32_t GetTotalLength() const { return totalLength_; }
  std::span<const SubImage> SubImages() const { return subImages_; }
  // Sub-image s (1..GetNumberSubImages(), else std::out_of_range).
  const SubImage& GetSubImage(std::int32_t s) const;
  // Index of the first pixel of sub-image s inside a frame (range as above).
  std::uint32_t GetSubImageOffset(std::int32_t s) const;
  // Binned rows of the only sub-image; 0 unless there is exactly one.
  std::int32_t GetSingleSubImageRows() const;

  // Same format, frame length, sub-images and number of frames.
  bool SameLayout(const TTarvoImage& other) const;
  // SameLayout without the number of frames.
  bool SameFrameLayout(const TTarvoImage& other) const;
  bool MatchesLayout(ImageFormat format, std::span<const SubImage> subImages,
                     std::int32_t numberImages) const;
  bool MatchesLayout(ImageFormat format, std::span<const SubImage> subImages) const;
  // Whether the other's format lies inside this one's.
  bool FormatContains(const TTarvoImage& other) const;

  // The detector row where binned row k (counted from 1 over all sub-images in
  // list order) starts; 0 for k out of range.
  std::int32_t DetectorRowOfLine(std::int32_t k) const;
  // The detector column where binned pixel k of sub-image 1's rows starts; 0
  // for k out of range.
  std::int32_t DetectorColumnOfPoint(std::int32_t k) const;
  // The first detector row of the binned row that holds row y. A row between
  // sub-images gives the start of the last binned row of the nearest sub-image
  // below it; 0 when y lies outside the format's rows or below every sub-image.
  std::int32_t RowStart(std::int32_t y) const;
  // The point moved down onto the binning grid of the first sub-image that
  // holds it; unchanged when none does.
  DetectorPoint SnapToBinning(DetectorPoint point) const;

  // --- Header values
  bool Spooled() const { return spooled_; }
  bool HasStore() const { return !data_.empty(); }
  // Position of the pixels in the file the data set was read from (0: none).
  std::uint32_t HeaderLength() const { return headerLength_; }
  void SetHeaderLength(std::uint32_t position) { headerLength_ = position; }
  // When set, the text record is written and read without pixels.
  bool HeaderOnly() const { return headerOnly_; }
  void SetHeaderOnly(bool headerOnly) { headerOnly_ = headerOnly; }
  // The time stamp of frame n (0 for n out of range), and its setter.
  std::uint32_t GetImageTime(std::int32_t n) const;
  void SetImageTime(std::int32_t n, std::uint32_t stamp);

  // --- Frames
  // Frame n's pixels, for reading or for writing; nothing outside
  // 1..GetNumberImages() or when no store or page holds it.
  // Reading through a page cache changes only the cache, so the read forms
  // are const.
  std::span<const float> GetFrame(std::int32_t n) const;
  std::span<float> GetFrameForWrite(std::int32_t n);
  void ReleaseFrame(std::int32_t n) const;
  // The pixels of sub-image s in frame n: GetSubImageData and the ForWrite form
  // take the frame for writing, the ForRead form for reading.
  std::span<float> GetSubImageData(std::int32_t s, std::int32_t n) {
    return GetSubImageDataForWrite(s, n);
  }
  std::span<const float> GetSubImageDataForRead(std::int32_t s, std::int32_t n) const;
  std::span<float> GetSubImageDataForWrite(std::int32_t s, std::int32_t n);

  // Fills every frame from acquired integers, frame after frame: `acquired`
  // must hold GetTotalLength() values. False (and nothing written past what was
  // filled) when it is shorter or a frame cannot be taken.
  bool FillFromAcquired(std::span<const std::int32_t> acquired);
  // The same without a second array: `read` writes the acquired integers,
  // GetTotalLength() of them, into the memory of the pixel store itself, and
  // each is then turned into its float where it lies. False, with every pixel
  // 0, when the data set is spooled or has no store (and `read` is not called)
  // or when `read` answers false.
  bool FillInPlace(const std::function<bool(std::span<std::int32_t>)>& read);
  // The same where reading takes more room than the pixels: `read` is handed
  // max(`cells`, GetTotalLength()) integers and leaves the pixels' values in
  // the first GetTotalLength(). The store grows to hold them and keeps that
  // room until the data set is freed. Throws DataSetAllocationError when it
  // cannot grow; the data set then has no store.
  bool FillInPlace(std::size_t cells, const std::function<bool(std::span<std::int32_t>)>& read);

  // --- Pixel access (every operation takes and gives back its own frames)
  // The value at detector column x, row y of frame n, searching the sub-images
  // in list order; the search ends with 0 at the first sub-image whose bottom
  // row lies above y, so lists are expected in ascending row order.
  float GetPixel(std::int32_t x, std::int32_t y, std::int32_t n) const;
  // Stores the value into every sub-image that holds the point.
  void SetPixel(std::int32_t x, std::int32_t y, float value, std::int32_t n);
  // The value at the point in frames first..last; nothing when the range is
  // not inside 1..GetNumberImages() or no sub-image holds the point.
  std::vector<float> GetPixelSeries(std::int32_t x, std::int32_t y, std::int32_t first,
                                    std::int32_t last) const;
  // GetPixel for every point of the region, rows bottom to top, columns left
  // to right; nothing for a region whose left exceeds its right or whose
  // bottom exceeds its top.
  std::vector<float> GetRegion(DetectorRect region, std::int32_t n) const;
  // The inverse of GetRegion. When a sub-image has exactly the region's left
  // and right and covers its rows, the region's binned values are copied in one
  // run from the binned row of the region's bottom; otherwise SetPixel for
  // every point. False when `values` is too short.
  bool SetRegion(DetectorRect region, std::span<const float> values, std::int32_t n);
  // One value per detector column of the format, for detector row y of frame
  // n: the first sub-image holding the row, expanded, when it spans the whole
  // format width; else GetRegion along the row.
  std::vector<float> GetDetectorRow(std::int32_t y, std::int32_t n) const;
  // Binned row r of sub-image s with each binned pixel repeated over its
  // detector columns (right - left + 1 values; columns of a partial bin are 0).
  std::vector<float> GetExpandedRow(std::int32_t s, std::int32_t r, std::int32_t n) const;
  std::vector<float> CopySubImage(std::int32_t s, std::int32_t n) const;
  // The binned row of sub-image s that holds detector row y.
  std::vector<float> CopyRowAt(std::int32_t s, std::int32_t y, std::int32_t n) const;
  // Binned row r (from 1) of sub-image s.
  std::vector<float> CopyRow(std::int32_t s, std::int32_t r, std::int32_t n) const;
  // The binned column of sub-image s that holds detector column x, one value
  // per binned row from the bottom up.
  std::vector<float> CopyColumnAt(std::int32_t s, std::int32_t x, std::int32_t n) const;
  // Binned column c (from 1) of sub-image s.
  std::vector<float> CopyColumn(std::int32_t s, std::int32_t c, std::int32_t n) const;
  // The largest (smallest) value of binned row r of sub-image s; 1.0 when no
  // value qualifies.
  float RowMaximum(std::int32_t s, std::int32_t r, std::int32_t n) const;
  float RowMinimum(std::int32_t s, std::int32_t r, std::int32_t n) const;
  // The largest (smallest) value inside the region over frame n (0: every
  // frame), and where it lies. Nothing found: 1.0 (the minimum: 0.0) at
  // (1, 1); the minimum also answers 0.0 for a frame out of range.
  Extreme GetMaximum(DetectorRect region, std::int32_t n) const;
  Extreme GetMinimum(DetectorRect region, std::int32_t n) const;
  // Copies `values` into frame n when a store exists, the count equals
  // GetPixelsPerFrame() and n is a frame; false otherwise.
  bool SetFrame(std::span<const float> values, std::int32_t n);
  // Replaces the store by an in-memory one of `numberImages` frames of
  // `pixelsPerFrame` values taken from `values`, drops spooling and starts
  // zero time stamps. `progress` hears 0 before and 1..100 after each
  // hundredth of the pixels. False (nothing changed) when `values` is short.
  bool LoadFromArray(std::span<const float> values, std::uint32_t pixelsPerFrame,
                     std::int32_t numberImages,
                     const std::function<void(std::int32_t)>& progress = {});
  // Makes the data set one frame of one row of `values`: format and
  // sub-image (1, 1, count, 1), binning 1.
  void LoadSingleRow(std::span<const float> values);
  // Fills frame 1 from a buffer in which the rows of side-by-side sub-images
  // are interleaved: the buffer holds every binned row of every sub-image
  // ordered by the detector row where it starts, and rows starting on the same
  // detector row by their left column. False when the buffer is short or frame
  // 1 cannot be taken.
  bool LoadInterleaved(std::span<const float> buffer);

  // --- Spooled storage; each does nothing (or answers false) unless Spooled().
  // Replaces the page cache by a new one for every frame, paging to spool
  // files named from `stem`, within `budgetMB` megabytes.
  void SpoolToFiles(std::string_view stem, std::int32_t budgetMB);
  // Makes every frame lie in the raw data file at `path`, its pixels starting
  // at HeaderLength(), in raw format `dataFormat` (see spool_handler.h).
  bool AttachDataFile(std::string_view path, std::int32_t budgetMB, std::int32_t dataFormat,
                      bool convert);
  // Makes every frame come from `provider`.
  void AttachFileAccess(std::unique_ptr<TFileImageAccess> provider, std::int32_t budgetMB);
  bool IsDataFile(std::string_view path) const;
  void ReleaseDataFile();
  // Drops the in-memory frame and pages `numberImages` frames from their
  // existing spool files; time stamps start again at 0.
  void SpoolFrames(std::int32_t numberImages, std::string_view stem, std::int32_t budgetMB);
  // Ends spooling: a new in-memory store of that size that keeps the old
  // in-memory frame as its frame 1; time stamps start again at 0.
  void UnspoolFrames(std::uint32_t pixelsPerFrame, std::int32_t numberImages);
  // Writes every frame that still lies in the raw data file to its own spool
  // file when its page is reused.
  void CopyDataFileToSpool();

  // --- Arithmetic. A frame argument of 0 means every frame; false when the
  // arguments are refused or a frame cannot be taken.
  bool AddConstant(float c, std::int32_t n);
  bool SubtractConstant(float c, std::int32_t n);
  bool MultiplyConstant(float c, std::int32_t n);
  bool DivideConstant(float c, std::int32_t n);
  // v := c / v; stops with false at the first pixel equal to 0, the pixels
  // before it keeping their new values.
  bool DivideInto(float c, std::int32_t n);
  // Frame f of this op= frame f of `other`, for every frame. `strict` asks for
  // SameLayout; otherwise equal total lengths and numbers of frames suffice.
  bool AddImage(TTarvoImage& other, bool strict);
  bool SubtractImage(TTarvoImage& other, bool strict);
  bool MultiplyImage(TTarvoImage& other, bool strict);
  bool DivideImage(TTarvoImage& other, bool strict);
  // Frame i of this op= frame j of `other`. `strict` asks for SameFrameLayout;
  // otherwise equal frame lengths suffice.
  bool AddFrame(std::int32_t i, TTarvoImage& other, std::int32_t j, bool strict);
  bool SubtractFrame(std::int32_t i, TTarvoImage& other, std::int32_t j, bool strict);
  bool MultiplyFrame(std::int32_t i, TTarvoImage& other, std::int32_t j, bool strict);
  bool DivideFrame(std::int32_t i, TTarvoImage& other, std::int32_t j, bool strict);
  // With k = x rounded: each frame f from k on becomes the sum of frames
  // f - k + 1 .. f, divided by x unless `noDivide`; needs 1 <= k < frames.
  bool RunningSum(float x, bool noDivide);
  // Functions of sub-image s (0: the whole frame) of frame n (0: every frame).
  // Ln, Log10 and Sqrt give 0 for values outside 0 < v < FLT_MAX; Pow10 raises
  // 10 to the value truncated to an integer.
  bool Ln(std::int32_t s, std::int32_t n);
  bool Log10(std::int32_t s, std::int32_t n);
  bool Sqrt(std::int32_t s, std::int32_t n);
  bool Exp(std::int32_t s, std::int32_t n);
  bool Pow10(std::int32_t s, std::int32_t n);
  // The same on binned row r of sub-image s >= 1 in frame n >= 1.
  bool LnRow(std::int32_t r, std::int32_t s, std::int32_t n);
  bool Log10Row(std::int32_t r, std::int32_t s, std::int32_t n);
  bool SqrtRow(std::int32_t r, std::int32_t s, std::int32_t n);
  bool ExpRow(std::int32_t r, std::int32_t s, std::int32_t n);
  bool Pow10Row(std::int32_t r, std::int32_t s, std::int32_t n);
  void Clear();
  bool ClearFrame(std::int32_t n);

 private:
  bool IsFrame(std::int32_t n) const { return n >= 1 && n <= numberImages_; }
  bool IsSubImage(std::int32_t s) const { return s >= 1 && s <= GetNumberSubImages(); }
  // Recomputes offsets and the frame length from the sub-image list.
  void ComputeLayout();
  // Sets the number of frames and the total length (frame length x frames).
  void SetFrameCount(std::int32_t numberImages);
  void StartTimeStamps() { imageTime_.assign(static_cast<std::size_t>(numberImages_), 0); }
  // A zero-filled store of `count` floats; DataSetAllocationError on failure.
  static PixelStore AllocateStore(std::uint64_t count);
  // Makes a page cache for every frame when there is none.
  void EnsureSpool(std::int32_t budgetMB);
  // First pixel and pixel count of sub-image s inside a frame; nothing when
  // the frame is too short for them.
  std::optional<std::pair<std::size_t, std::size_t>> SubImagePart(std::int32_t s) const;
  // Sub-image s of a frame taken as frame n; the frame is given back when the
  // sub-image does not fit in it.
  template <class T>
  std::span<T> SliceSubImage(std::span<T> frame, std::int32_t s, std::int32_t n) const;
  // The index inside a frame of the pixel of sub-image s (from 0) that holds
  // (x, y), or nothing.
  std::optional<std::size_t> PixelPosition(std::size_t s, std::int32_t x, std::int32_t y) const;
  // The same for the first sub-image that holds (x, y) in GetPixel's search.
  std::optional<std::size_t> FindPixel(std::int32_t x, std::int32_t y) const;
  // Where frame n starts in the in-memory store, or nothing.
  std::optional<std::size_t> InMemoryFrameStart(std::int32_t n) const;

  std::vector<SubImage> subImages_;
  ImageFormat format_;
  std::int32_t numberImages_ = 0;
  std::vector<std::uint32_t> subImageOffsets_;
  std::vector<std::uint32_t> imageTime_;
  std::uint32_t imageLength_ = 0;
  std::uint32_t totalLength_ = 0;
  bool spooled_ = false;
  std::unique_ptr<SpoolHandler> spool_;
  PixelStore data_;
  std::uint32_t headerLength_ = 0;
  bool headerOnly_ = false;
};

}  // namespace tarvo
