/*
 * Pages frames between a fixed set of memory slots and their files. Taking a frame goes through
 * TakeImage, which finds a slot, loads the frame if it is not cached and raises the slot's use
 * count; ReleaseImage lowers it again. A frame record and its slot point at each other, and
 * LoadFrame and EmptySlot set and clear that pair together. Changed frames reach their spool files
 * only when EmptySlot runs, so the spool stem has to be set by then.
 */
#include "imagefile/spool_handler.h"

#include <algorithm>
#include <bit>
#include <filesystem>
#include <system_error>

#include <fmt/format.h>

#include "imagefile/raw_values.h"
#include "platform/path.h"

namespace tarvo {

namespace {

static_assert(std::endian::native == std::endian::little,
              "spool files hold this machine's floats as little-endian values");

// 256 floats of 4 bytes fill 1 KiB, so a budget in megabytes times 1024 counts these units.
constexpr std::int64_t kPixelsPerBudgetUnit = 256;

// Comparable form of a path: "a/./b" and "a/b" become equal. The work is on the path's text, so
// links are not followed.
std::filesystem::path AbsolutePath(std::string_view path) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(platform::NativePath(path), error);
  if (error) absolute = platform::NativePath(path);
  return absolute.lexically_normal();
}

}  // namespace

// The slot count is computed before slots_ is sized from it, which relies on primarySlots_ being
// declared ahead of slots_ in the class.
SpoolHandler::SpoolHandler(std::int32_t frames, std::uint32_t pixelsPerFrame, std::int32_t budgetMB)
    : frames_(static_cast<std::size_t>(std::max(frames, 0))),
      frameCount_(std::max(frames, 0)),
      pixels_(pixelsPerFrame),
      primarySlots_(PrimarySlotCount(pixelsPerFrame, budgetMB)),
      slots_(static_cast<std::size_t>(2 * primarySlots_)) {
  for (std::size_t i = static_cast<std::size_t>(primarySlots_); i < slots_.size(); ++i) {
    slots_[i].mapped = true;
  }
}

SpoolHandler::~SpoolHandler() {
  // Nothing can keep a frame whose write-back fails now; the others reach
  // their spool files. A slot that cannot be emptied is given up, since an
  // exception may not leave a destructor.
  for (std::int32_t i = 0; i < NumberSlots(); ++i) {
    if (slots_[static_cast<std::size_t>(i)].frame < 1) continue;
    try {
      EmptySlot(i);
    } catch (...) {  // NOLINT(bugprone-empty-catch): see above
    }
  }
}

std::int32_t SpoolHandler::PrimarySlotCount(std::uint32_t pixelsPerFrame, std::int32_t budgetMB) {
  // At least one unit, so small frames cannot cause a division by zero. A frame of 1024 x 1024
  // pixels is 4096 units, and a budget of 100 gives 102400 / 4096 = 25 slots.
  const std::int64_t units = std::max<std::int64_t>(pixelsPerFrame / kPixelsPerBudgetUnit, 1);
  const std::int64_t slots = std::int64_t{budgetMB} * 1024 / units;
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(slots, kMinPrimarySlots, kMaxPrimarySlots));
}

bool SpoolHandler::SetBackingFile(std::string_view path, std::uint32_t dataPosition,
                                  std::int32_t format, bool convert) {
  provider_.reset();
  // An empty path only drops the provider; a raw file that is already open stays in use.
  if (path.empty()) return true;
  raw_.close();
  raw_.clear();
  rawPath_ = path;
  if (!IsRawFormat(format)) return false;
  dataPosition_ = dataPosition;
  format_ = static_cast<RawFormat>(format);
  convert_ = convert;
  raw_.open(platform::NativePath(path), std::ios::binary);
  return raw_.is_open();
}

void SpoolHandler::SetFileImageAccess(std::unique_ptr<TFileImageAccess> provider) {
  raw_.close();
  raw_.clear();
  rawPath_.clear();
  provider_ = std::move(provider);
}

bool SpoolHandler::IsSameFile(std::string_view path) const {
  std::string own = rawPath_;
  // A provider takes precedence over the raw path, as it does when frames are read.
  if (provider_) own = provider_->FileName();
  if (own.empty()) return false;
  return AbsolutePath(own) == AbsolutePath(path);
}

void SpoolHandler::ReleaseBackingFile() {
  raw_.close();
  raw_.clear();
  rawPath_.clear();
  provider_.reset();
}

// Changes the records only and touches no file; a spool file that cannot be read shows up when its
// frame is taken.
void SpoolHandler::MarkAllInSpoolFiles() {
  for (FrameRecord& frame : frames_) frame.location = FrameLocation::kSpoolFile;
}

void SpoolHandler::MarkAllInDataFile() {
  for (FrameRecord& frame : frames_) frame.location = FrameLocation::kDataFile;
}

void SpoolHandler::CopyDataFileToSpool() {
  for (std::int32_t n = 1; n <= frameCount_; ++n) {
    if (Frame(n).location != FrameLocation::kDataFile) continue;
    // Taking for writing marks the slot dirty, and the immediate release makes it reusable, so
    // later loads push the frame out to its spool file. A frame that cannot be loaded is skipped.
    if (!GetImageForWrite(n).empty()) ReleaseImage(n);
  }
}

std::span<const float> SpoolHandler::GetImage(std::int32_t n) {
  float* buffer = TakeImage(n, false);
  if (buffer == nullptr) return {};
  return {buffer, pixels_};
}

std::span<float> SpoolHandler::GetImageForWrite(std::int32_t n) {
  float* buffer = TakeImage(n, true);
  if (buffer == nullptr) return {};
  return {buffer, pixels_};
}

void SpoolHandler::ReleaseImage(std::int32_t n) {
  if (!IsFrameNumber(n)) return;
  const FrameRecord& frame = Frame(n);
  if (frame.location != FrameLocation::kSlot || frame.slot < 0) return;
  Slot& slot = slots_[static_cast<std::size_t>(frame.slot)];
  // The frame stays cached at count zero, and a surplus release cannot wrap the unsigned count.
  if (slot.useCount > 0) --slot.useCount;
}

std::string SpoolHandler::SpoolFilePath(std::int32_t n) const {
  if (stem_.empty()) return {};
  return fmt::format("{}{}.dat", stem_, n);
}

float* SpoolHandler::TakeImage(std::int32_t n, bool forWrite) {
  if (!IsFrameNumber(n) || pixels_ == 0) return nullptr;
  FrameRecord& frame = Frame(n);
  switch (frame.location) {
    case FrameLocation::kDataFile:
      // Tested before a slot is sought, so no cached frame is evicted for a load that has no
      // source.
      if (!raw_.is_open() && !provider_) return nullptr;
      [[fallthrough]];
    case FrameLocation::kSpoolFile: {
      const std::int32_t index = FindSlot();
      if (index < 0 || !LoadFrame(index, n)) return nullptr;
      break;
    }
    case FrameLocation::kSlot:
      break;
    case FrameLocation::kNowhere:
      return nullptr;
  }
  Slot& slot = slots_[static_cast<std::size_t>(frame.slot)];
  ++slot.useCount;
  // A later take for reading does not clear the mark; it lasts until the slot is emptied.
  if (forWrite) slot.dirty = true;
  return slot.buffer.data();
}

// In this order: a primary slot never used; an unused clean primary slot, then
// an unused dirty one (written back), each searched round-robin; an unused
// overflow slot.
std::int32_t SpoolHandler::FindSlot() {
  for (std::int32_t i = 0; i < primarySlots_; ++i) {
    if (!slots_[static_cast<std::size_t>(i)].hasBuffer) return i;
  }
  // Clean slots go first because giving one up costs no disk write.
  std::int32_t index = ReuseUnusedPrimary(false);
  if (index < 0) index = ReuseUnusedPrimary(true);
  if (index < 0) index = ReuseUnusedOverflow();
  return index;
}

std::int32_t SpoolHandler::ReuseUnusedPrimary(bool dirty) {
  for (std::int32_t step = 0; step < primarySlots_; ++step) {
    const std::int32_t i = (roundRobin_ + step) % primarySlots_;
    const Slot& slot = slots_[static_cast<std::size_t>(i)];
    // A slot in use is passed over because a caller still holds a pointer into its buffer.
    if (slot.useCount != 0 || slot.dirty != dirty) continue;
    if (!EmptySlot(i)) continue;  // its frame could not be written back: it stays
    // The next search starts behind this slot, so the frame about to be loaded is the last
    // candidate. With 10 slots, taking slot 9 moves the position to 0.
    roundRobin_ = (i + 1) % primarySlots_;
    return i;
  }
  return -1;
}

std::int32_t SpoolHandler::ReuseUnusedOverflow() {
  for (std::int32_t i = primarySlots_; i < NumberSlots(); ++i) {
    const Slot& slot = slots_[static_cast<std::size_t>(i)];
    if (slot.useCount != 0) continue;
    if (slot.frame >= 1 && !EmptySlot(i)) continue;
    return i;
  }
  return -1;
}

bool SpoolHandler::EmptySlot(std::int32_t index) {
  Slot& slot = slots_[static_cast<std::size_t>(index)];
  if (slot.frame < 1) return true;
  FrameRecord& frame = Frame(slot.frame);
  if (slot.dirty) {
    // Written before any record changes, so a failure leaves the frame in its slot, still dirty.
    if (!WriteSpoolFile(slot.frame, slot.buffer)) return false;
    frame.location = FrameLocation::kSpoolFile;
  } else {
    // An unchanged frame goes back to where it was read from, without a write.
    frame.location = slot.locationBefore;
  }
  frame.slot = -1;
  slot.frame = -1;
  slot.dirty = false;
  slot.useCount = 0;
  // Overflow memory is freed at once; a primary buffer is kept for the next frame.
  if (slot.mapped) {
    slot.buffer = {};
    slot.hasBuffer = false;
  }
  return true;
}

bool SpoolHandler::LoadFrame(std::int32_t index, std::int32_t n) {
  Slot& slot = slots_[static_cast<std::size_t>(index)];
  // The slot and the frame are linked only after a successful load, so a failed one leaves the
  // slot without a frame.
  const bool loaded = slot.mapped ? LoadOverflow(slot, n) : LoadPrimary(slot, n);
  if (!loaded) return false;
  slot.frame = n;
  slot.dirty = false;
  slot.useCount = 0;
  Frame(n).location = FrameLocation::kSlot;
  Frame(n).slot = index;
  return true;
}

bool SpoolHandler::LoadPrimary(Slot& slot, std::int32_t n) {
  if (!slot.hasBuffer) {
    slot.buffer.assign(pixels_, 0.0f);
    slot.hasBuffer = true;
  }
  // Noted now, because LoadFrame sets the location to kSlot afterwards.
  slot.locationBefore = Frame(n).location;
  if (slot.locationBefore == FrameLocation::kDataFile) return ReadFromDataFile(n, slot.buffer);
  return ReadSpoolFile(n, slot.buffer);
}

// An overflow slot works on the frame's spool file, so a frame still in the
// data file is copied to its spool file first. From then on the frame lives in
// that file, which is where emptying the slot leaves it.
bool SpoolHandler::LoadOverflow(Slot& slot, std::int32_t n) {
  // Loading into a local buffer keeps the slot unfilled when a read or write fails.
  std::vector<float> buffer(pixels_, 0.0f);
  if (Frame(n).location == FrameLocation::kDataFile) {
    if (!ReadFromDataFile(n, buffer) || !WriteSpoolFile(n, buffer)) return false;
    Frame(n).location = FrameLocation::kSpoolFile;
  } else if (!ReadSpoolFile(n, buffer)) {
    return false;
  }
  slot.buffer = std::move(buffer);
  slot.hasBuffer = true;
  slot.locationBefore = FrameLocation::kSpoolFile;
  return true;
}

bool SpoolHandler::ReadFromDataFile(std::int32_t n, std::span<float> buffer) {
  if (provider_) return provider_->ReadImage(buffer, n);
  return ReadRawFrame(n, buffer);
}

bool SpoolHandler::ReadRawFrame(std::int32_t n, std::span<float> buffer) {
  if (!raw_.is_open()) return false;
  const std::size_t valueSize = RawValueSize(format_);
  std::vector<unsigned char> bytes(buffer.size() * valueSize);
  // Computed in 64 bits, as offsets can pass 4 GB. Frame 3 of 100 two-byte pixels with data
  // position 50 starts at 2 x 100 x 2 + 50 = 450.
  const std::uint64_t start =
      static_cast<std::uint64_t>(n - 1) * buffer.size() * valueSize + dataPosition_;
  // An earlier read past the end leaves error flags that would make the seek and read fail.
  raw_.clear();
  raw_.seekg(static_cast<std::streamoff>(start));
  raw_.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!raw_ || raw_.gcount() != static_cast<std::streamsize>(bytes.size())) return false;
  DecodeRawValues(bytes, format_, convert_, buffer);
  return true;
}

bool SpoolHandler::ReadSpoolFile(std::int32_t n, std::span<float> buffer) const {
  const std::string path = SpoolFilePath(n);
  if (path.empty()) return false;
  std::ifstream file(platform::NativePath(path), std::ios::binary);
  const auto size = static_cast<std::streamsize>(buffer.size_bytes());
  file.read(reinterpret_cast<char*>(buffer.data()), size);
  // A missing or short file gives false, possibly with the buffer partly overwritten; bytes beyond
  // the frame are ignored.
  return file && file.gcount() == size;
}

bool SpoolHandler::WriteSpoolFile(std::int32_t n, std::span<const float> buffer) const {
  const std::string path = SpoolFilePath(n);
  if (path.empty()) return false;
  std::ofstream file(platform::NativePath(path), std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(buffer.data()),
             static_cast<std::streamsize>(buffer.size_bytes()));
  // Closing flushes the buffered data, so the test below also catches errors that appear only
  // then.
  file.close();
  return !file.fail();
}

}  // namespace tarvo
