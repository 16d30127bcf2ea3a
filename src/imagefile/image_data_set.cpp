// Construction, geometry and frame access of TTarvoImage.
#include "imagefile/image_data_set.h"

#include <algorithm>
#include <limits>
#include <new>
#include <stdexcept>

#include "imagefile/frame_lease.h"
#include "imagefile/spool_handler.h"

namespace tarvo {

namespace {

// Lengths and offsets are stored in 32 bits. Sums are made in 64 bits and held against this limit
// before they are narrowed.
constexpr std::uint64_t kMaxLength = std::numeric_limits<std::uint32_t>::max();

}  // namespace

TTarvoImage::TTarvoImage() = default;

TTarvoImage::TTarvoImage(ImageFormat format, std::span<const SubImage> subImages,
                         std::int32_t numberImages, bool spooled, bool allocate)
    : subImages_(subImages.begin(), subImages.end()), format_(format), spooled_(spooled) {
  // The order matters: SetFrameCount multiplies the imageLength_ that ComputeLayout sets, and the
  // store is sized from both. A spooled set allocates a single frame here, whatever its frame
  // count.
  ComputeLayout();
  SetFrameCount(numberImages);
  StartTimeStamps();
  if (allocate) data_ = AllocateStore(spooled_ ? imageLength_ : totalLength_);
}

// A spooled source is copied as its first frame at most: 50 spooled frames give a copy with one
// frame, one time stamp and totalLength_ equal to imageLength_. The initialisers of imageTime_ and
// totalLength_ read this object's own numberImages_ and imageLength_, so the class must declare
// those two earlier.
TTarvoImage::TTarvoImage(const TTarvoImage& other)
    : subImages_(other.subImages_),
      format_(other.format_),
      numberImages_(other.spooled_ ? std::min(other.numberImages_, 1) : other.numberImages_),
      subImageOffsets_(other.subImageOffsets_),
      imageTime_(other.imageTime_.begin(),
                 other.imageTime_.begin() + static_cast<std::ptrdiff_t>(numberImages_)),
      imageLength_(other.imageLength_),
      totalLength_(imageLength_ * static_cast<std::uint32_t>(numberImages_)),
      spooled_(other.spooled_),
      headerLength_(other.headerLength_) {
  // A source with neither pixels nor a page cache gives a copy of its geometry and time stamps
  // alone.
  if (!other.HasStore() && !other.spool_) return;
  data_ = AllocateStore(totalLength_);
  // The pixels go through the source's frame access, which pages them in when
  // the source is spooled.
  for (std::int32_t n = 1; n <= numberImages_; ++n) {
    // The lease ends with each pass, so a spooled source has its frame given back before the next
    // is taken.
    FrameReadLease frame(other, n);
    if (frame.pixels().empty()) continue;
    std::copy(frame.pixels().begin(), frame.pixels().end(),
              data_.begin() + static_cast<std::ptrdiff_t>(std::size_t{imageLength_} * (n - 1)));
  }
}

TTarvoImage::~TTarvoImage() = default;

// Sub-images lie one after another in a frame: areas of 100 and 50 pixels get offsets 0 and 100
// and a frame length of 150.
void TTarvoImage::ComputeLayout() {
  subImageOffsets_.clear();
  std::uint64_t length = 0;
  for (const SubImage& area : subImages_) {
    // The running sum may pass 32 bits before the check after the loop, so the offset is capped
    // here; the throw then rejects the layout.
    subImageOffsets_.push_back(static_cast<std::uint32_t>(std::min(length, kMaxLength)));
    length += static_cast<std::uint64_t>(WholeBinPixelCount(area));
  }
  if (length > kMaxLength) throw DataSetAllocationError(length * sizeof(float));
  imageLength_ = static_cast<std::uint32_t>(length);
}

// Needs imageLength_ to be set. A negative count becomes 0. Frames of 65536 pixels fail at 65536
// frames, since 4294967296 is one more than kMaxLength.
void TTarvoImage::SetFrameCount(std::int32_t numberImages) {
  numberImages_ = std::max(numberImages, 0);
  const std::uint64_t total =
      std::uint64_t{imageLength_} * static_cast<std::uint64_t>(numberImages_);
  if (total > kMaxLength) throw DataSetAllocationError(total * sizeof(float));
  totalLength_ = static_cast<std::uint32_t>(total);
}

PixelStore TTarvoImage::AllocateStore(std::uint64_t count) {
  try {
    // Tested before the cast, so a count too large for size_t fails instead of being cut to a
    // smaller store.
    if (count > std::numeric_limits<std::size_t>::max()) throw std::bad_alloc();
    return PixelStore(static_cast<std::size_t>(count));
  } catch (const std::bad_alloc&) {
    throw DataSetAllocationError(count * sizeof(float));
  }
}

// --- Counts and geometry

const SubImage& TTarvoImage::GetSubImage(std::int32_t s) const {
  if (!IsSubImage(s)) throw std::out_of_range("sub-image number");
  return subImages_[static_cast<std::size_t>(s - 1)];
}

std::uint32_t TTarvoImage::GetSubImageOffset(std::int32_t s) const {
  if (!IsSubImage(s)) throw std::out_of_range("sub-image number");
  return subImageOffsets_[static_cast<std::size_t>(s - 1)];
}

std::int32_t TTarvoImage::GetSingleSubImageRows() const {
  return subImages_.size() == 1 ? BinnedRows(subImages_.front()) : 0;
}

bool TTarvoImage::SameLayout(const TTarvoImage& other) const {
  return SameFrameLayout(other) && numberImages_ == other.numberImages_;
}

// The frame length is compared as well as the geometry because UnspoolFrames can set a length that
// the sub-images do not add up to.
bool TTarvoImage::SameFrameLayout(const TTarvoImage& other) const {
  return imageLength_ == other.imageLength_ && MatchesLayout(other.format_, other.subImages_);
}

bool TTarvoImage::MatchesLayout(ImageFormat format, std::span<const SubImage> subImages,
                                std::int32_t numberImages) const {
  return numberImages_ == numberImages && MatchesLayout(format, subImages);
}

bool TTarvoImage::MatchesLayout(ImageFormat format, std::span<const SubImage> subImages) const {
  return format_ == format && std::ranges::equal(subImages_, subImages);
}

bool TTarvoImage::FormatContains(const TTarvoImage& other) const {
  const ImageFormat& inner = other.format_;
  return inner.Left >= format_.Left && inner.Top <= format_.Top && inner.Right <= format_.Right &&
         inner.Bottom >= format_.Bottom;
}

std::int32_t TTarvoImage::DetectorRowOfLine(std::int32_t k) const {
  if (k < 1) return 0;
  std::int64_t before = 0;
  for (const SubImage& area : subImages_) {
    const std::int64_t rows = BinnedRows(area);
    if (before + rows >= k) {
      return static_cast<std::int32_t>((k - before - 1) * area.VBin + area.Bottom);
    }
    before += rows;
  }
  return 0;
}

// The first sub-image alone sets the columns: with Left 1 and HBin 4, point 3 is column 9.
std::int32_t TTarvoImage::DetectorColumnOfPoint(std::int32_t k) const {
  if (subImages_.empty()) return 0;
  const SubImage& first = subImages_.front();
  if (k < 1 || k > PixelsPerRow(first)) return 0;
  return (k - 1) * first.HBin + first.Left;
}

// Integer division drops y to the start of its bin: with Bottom 11 and VBin 4, row 17 gives 6 / 4
// * 4 + 11 = 15. A row between areas takes the last bin of the nearest area below it, and 0 means
// there is none.
std::int32_t TTarvoImage::RowStart(std::int32_t y) const {
  if (y < format_.Bottom || y > format_.Top) return 0;
  const SubImage* below = nullptr;
  for (const SubImage& area : subImages_) {
    if (HoldsRow(area, y)) return (y - area.Bottom) / area.VBin * area.VBin + area.Bottom;
    // Areas without a whole binned row are passed over, since the last line would otherwise step
    // below their Bottom.
    if (BinnedRows(area) > 0 && LastHeldRow(area) < y &&
        (below == nullptr || LastHeldRow(area) > LastHeldRow(*below))) {
      below = &area;
    }
  }
  if (below == nullptr) return 0;
  return below->Bottom + (BinnedRows(*below) - 1) * below->VBin;
}

// The first area in list order that holds the point decides; a point outside them all comes back
// unchanged. With Left 5 and HBin 4, X 10 becomes 9.
DetectorPoint TTarvoImage::SnapToBinning(DetectorPoint point) const {
  for (const SubImage& area : subImages_) {
    if (!Holds(area, point.X, point.Y)) continue;
    return {(point.X - area.Left) / area.HBin * area.HBin + area.Left,
            (point.Y - area.Bottom) / area.VBin * area.VBin + area.Bottom};
  }
  return point;
}

std::uint32_t TTarvoImage::GetImageTime(std::int32_t n) const {
  return IsFrame(n) ? imageTime_[static_cast<std::size_t>(n - 1)] : 0;
}

void TTarvoImage::SetImageTime(std::int32_t n, std::uint32_t stamp) {
  if (IsFrame(n)) imageTime_[static_cast<std::size_t>(n - 1)] = stamp;
}

// --- Frames

std::optional<std::size_t> TTarvoImage::InMemoryFrameStart(std::int32_t n) const {
  // A spooled data set without a page cache holds its frame 1 alone.
  if (!IsFrame(n) || (spooled_ && n != 1) || imageLength_ == 0) return std::nullopt;
  const std::size_t first = std::size_t{imageLength_} * static_cast<std::size_t>(n - 1);
  // The store can be shorter than the layout, as when it was never allocated. Frame 3 of 100
  // pixels starts at 200 and needs 300 values.
  if (data_.size() < first + imageLength_) return std::nullopt;
  return first;
}

// Once a spooled set has its page cache, frames come from there and data_ is not consulted, even
// for frame 1. A caller that gets pixels must give the frame back with ReleaseFrame.
std::span<const float> TTarvoImage::GetFrame(std::int32_t n) const {
  if (spooled_ && spool_) return IsFrame(n) ? spool_->GetImage(n) : std::span<const float>();
  const std::optional<std::size_t> first = InMemoryFrameStart(n);
  if (!first) return {};
  return std::span<const float>(data_).subspan(*first, imageLength_);
}

std::span<float> TTarvoImage::GetFrameForWrite(std::int32_t n) {
  if (spooled_ && spool_) return IsFrame(n) ? spool_->GetImageForWrite(n) : std::span<float>();
  const std::optional<std::size_t> first = InMemoryFrameStart(n);
  if (!first) return {};
  return std::span<float>(data_).subspan(*first, imageLength_);
}

// Does nothing for frames held in memory, so callers can release without knowing how the set is
// stored.
void TTarvoImage::ReleaseFrame(std::int32_t n) const {
  if (spooled_ && spool_) spool_->ReleaseImage(n);
}

// Does not check s itself; the callers test IsSubImage first.
std::optional<std::pair<std::size_t, std::size_t>> TTarvoImage::SubImagePart(std::int32_t s) const {
  const auto index = static_cast<std::size_t>(s - 1);
  const std::uint64_t first = subImageOffsets_[index];
  const auto count = static_cast<std::uint64_t>(WholeBinPixelCount(subImages_[index]));
  // A store loaded with another frame length may be shorter than the layout.
  if (first + count > imageLength_) return std::nullopt;
  return std::make_pair(static_cast<std::size_t>(first), static_cast<std::size_t>(count));
}

template <class T>
std::span<T> TTarvoImage::SliceSubImage(std::span<T> frame, std::int32_t s, std::int32_t n) const {
  if (frame.empty()) return {};
  const std::optional<std::pair<std::size_t, std::size_t>> part = SubImagePart(s);
  if (!part) {
    // The caller sees only an empty span and would not know that a frame was taken, so it is given
    // back here.
    ReleaseFrame(n);
    return {};
  }
  return frame.subspan(part->first, part->second);
}

std::span<const float> TTarvoImage::GetSubImageDataForRead(std::int32_t s, std::int32_t n) const {
  // Tested before GetFrame, so a wrong sub-image number takes no frame that would need releasing.
  if (!IsSubImage(s)) return {};
  return SliceSubImage(GetFrame(n), s, n);
}

std::span<float> TTarvoImage::GetSubImageDataForWrite(std::int32_t s, std::int32_t n) {
  if (!IsSubImage(s)) return {};
  return SliceSubImage(GetFrameForWrite(n), s, n);
}

// Surplus values in the input are ignored. Values beyond 24 bits are rounded to the nearest float:
// 16777217 becomes 16777216.
bool TTarvoImage::FillFromAcquired(std::span<const std::int32_t> acquired) {
  if (acquired.size() < totalLength_) return false;
  for (std::int32_t n = 1; n <= numberImages_; ++n) {
    FrameWriteLease frame(*this, n);
    // A frame that cannot be taken stops the fill, and frames already written keep their new
    // values. With a frame length of 0 there is nothing to copy, which counts as success.
    if (frame.pixels().empty()) return imageLength_ == 0;
    const auto first =
        acquired.begin() + static_cast<std::ptrdiff_t>(std::size_t{imageLength_} * (n - 1));
    std::transform(first, first + imageLength_, frame.pixels().begin(),
                   [](std::int32_t value) { return static_cast<float>(value); });
  }
  return true;
}

bool TTarvoImage::FillInPlace(const std::function<bool(std::span<std::int32_t>)>& read) {
  return FillInPlace(totalLength_, read);
}

bool TTarvoImage::FillInPlace(std::size_t cells,
                              const std::function<bool(std::span<std::int32_t>)>& read) {
  // The integers are read into the pixel store itself, so every frame must be in memory at its
  // full length.
  if (spooled_ || data_.size() != std::size_t{totalLength_}) return false;
  try {
    return data_.FillFromIntegers(cells, read);
  } catch (const std::bad_alloc&) {
    if (!data_.empty()) throw;  // the reader's own failure
    throw DataSetAllocationError(std::uint64_t{cells} * sizeof(float));
  }
}

// --- Spooled storage

void TTarvoImage::EnsureSpool(std::int32_t budgetMB) {
  // An existing handler is kept along with its budget; budgetMB counts only when one is created.
  if (!spool_) spool_ = std::make_unique<SpoolHandler>(numberImages_, imageLength_, budgetMB);
}

void TTarvoImage::SpoolToFiles(std::string_view stem, std::int32_t budgetMB) {
  if (!spooled_) return;
  // Unlike EnsureSpool, this replaces any handler already there, and with it an attached data
  // file.
  spool_ = std::make_unique<SpoolHandler>(numberImages_, imageLength_, budgetMB);
  spool_->SetSpoolStem(stem);
}

// False means either that the set is not spooled or that the file did not open; in the second case
// the frames are still marked as being in the file. headerLength_ is passed on as it stands, so it
// must be set beforehand.
bool TTarvoImage::AttachDataFile(std::string_view path, std::int32_t budgetMB,
                                 std::int32_t dataFormat, bool convert) {
  if (!spooled_) return false;
  EnsureSpool(budgetMB);
  const bool opened = spool_->SetBackingFile(path, headerLength_, dataFormat, convert);
  spool_->MarkAllInDataFile();
  return opened;
}

// Takes ownership of the provider, which is destroyed on return when the set is not spooled.
void TTarvoImage::AttachFileAccess(std::unique_ptr<TFileImageAccess> provider,
                                   std::int32_t budgetMB) {
  if (!spooled_) return;
  EnsureSpool(budgetMB);
  spool_->SetFileImageAccess(std::move(provider));
  spool_->MarkAllInDataFile();
}

bool TTarvoImage::IsDataFile(std::string_view path) const {
  return spooled_ && spool_ && spool_->IsSameFile(path);
}

void TTarvoImage::ReleaseDataFile() {
  if (spooled_ && spool_) spool_->ReleaseBackingFile();
}

void TTarvoImage::SpoolFrames(std::int32_t numberImages, std::string_view stem,
                              std::int32_t budgetMB) {
  if (!spooled_) return;
  data_ = PixelStore();
  // Must come before the handler is made, which is given the new frame count.
  SetFrameCount(numberImages);
  spool_ = std::make_unique<SpoolHandler>(numberImages_, imageLength_, budgetMB);
  spool_->SetSpoolStem(stem);
  spool_->MarkAllInSpoolFiles();
  StartTimeStamps();
}

// Keeps only the start of the in-memory store, at most one new frame; frames in the page cache are
// not carried over. A store of 100 values with 80 pixels per frame and 10 frames becomes 800
// values, of which the first 80 are copied. The sub-images and their offsets stay, so SubImagePart
// has to check them against the new length.
void TTarvoImage::UnspoolFrames(std::uint32_t pixelsPerFrame, std::int32_t numberImages) {
  spooled_ = false;
  spool_.reset();
  PixelStore old = std::move(data_);
  imageLength_ = pixelsPerFrame;
  SetFrameCount(numberImages);
  data_ = AllocateStore(totalLength_);
  const std::size_t kept = std::min({old.size(), std::size_t{imageLength_}, data_.size()});
  std::copy_n(old.begin(), kept, data_.begin());
  StartTimeStamps();
}

void TTarvoImage::CopyDataFileToSpool() {
  if (spooled_ && spool_) spool_->CopyDataFileToSpool();
}

}  // namespace tarvo
