// SpoolHandler: the page cache of a spooled data set, which holds more frames
// than fit in memory.
//
// It keeps a bounded number of frame buffers ("slots") and pages frames in and
// out of per-frame spool files, reading frames that are not yet in a spool file
// from one raw data file or from a provider object. Frames are numbered from 1;
// the spool file of frame n is the stem followed by n and ".dat" (as the
// acquisition names its spool files) and holds the frame's pixels as
// little-endian 32-bit floats, pixels x 4 bytes.
//
// A frame is taken for reading or writing and given back; while taken its
// buffer stays put. A frame taken for writing is written to its spool file when
// its slot is reused or the cache is destroyed. When that write fails the frame
// stays in its slot, so no data are lost while the cache lives.
//
// There are P primary slots, whose buffers are kept for reuse, and P overflow
// slots, used only while every primary slot is taken; an overflow slot works on
// the frame's spool file directly (its buffer is written back when the slot is
// emptied). No member is safe to call from two threads at once.
#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarvo {

// A source of frames for a spooled data set.
class TFileImageAccess {
 public:
  virtual ~TFileImageAccess() = default;
  // Reads image `index` (from 1) into `buffer`, one frame of floats; false
  // when it cannot.
  virtual bool ReadImage(std::span<float> buffer, std::int32_t index) = 0;
  // The path of the file the provider reads.
  virtual std::string FileName() const = 0;
};

// Where a frame lies.
enum class FrameLocation : std::int32_t {
  kDataFile = 0,   // in the raw data file or the provider
  kSpoolFile = 1,  // in its own spool file
  kSlot = 2,       // in a slot
  kNowhere = 3,    // not yet anywhere
};

// The value types of a raw data file.
enum class RawFormat : std::int32_t {
  kUInt16 = 0,
  kUInt32 = 1,
  kInt16 = 2,
  kInt32 = 3,
  kFloat = 4,
};

class SpoolHandler {
 public:
  static constexpr std::int32_t kMinPrimarySlots = 10;
  static constexpr std::int32_t kMaxPrimarySlots = 1000;

  // A cache for `frames` frames of `pixelsPerFrame` pixels within `budgetMB`
  // megabytes; every frame lies nowhere yet.
  SpoolHandler(std::int32_t frames, std::uint32_t pixelsPerFrame, std::int32_t budgetMB);
  // Writes every frame taken for writing to its spool file.
  ~SpoolHandler();
  SpoolHandler(const SpoolHandler&) = delete;
  SpoolHandler& operator=(const SpoolHandler&) = delete;

  // P = budget x 1024 / (pixels / 256), within 10..1000. Frames of fewer than
  // 256 pixels count as 256.
  static std::int32_t PrimarySlotCount(std::uint32_t pixelsPerFrame, std::int32_t budgetMB);

  // Drops the provider; with a path, reads frames that lie in the data file
  // from that raw file, frame n at (n - 1) x pixels x value size + position.
  // `convert` says the values are in this machine's byte order; without it
  // each value's bytes are reversed first. Integer values become floats.
  // False when the file cannot be opened or the format is unknown.
  bool SetBackingFile(std::string_view path, std::uint32_t dataPosition, std::int32_t format,
                      bool convert);
  // Drops the raw file and reads frames that lie in the data file from
  // `provider`.
  void SetFileImageAccess(std::unique_ptr<TFileImageAccess> provider);
  // Whether `path` names the raw data file (or the provider's file), both made
  // absolute.
  bool IsSameFile(std::string_view path) const;
  // Forgets the raw file and the provider.
  void ReleaseBackingFile();
  // The stem of the spool files; empty: none, and no spool file can be used.
  void SetSpoolStem(std::string_view stem) { stem_ = stem; }

  void MarkAllInSpoolFiles();
  void MarkAllInDataFile();
  // Takes every frame that lies in the data file for writing and gives it
  // back, so that each reaches its own spool file when its slot is reused.
  void CopyDataFileToSpool();

  // Frame n's buffer for reading (writing); nothing when n is out of range,
  // the frame lies nowhere, or it cannot be loaded. Each successful call must
  // be matched by ReleaseImage.
  std::span<const float> GetImage(std::int32_t n);
  std::span<float> GetImageForWrite(std::int32_t n);
  void ReleaseImage(std::int32_t n);

  // --- Inspection
  std::int32_t PrimarySlots() const { return primarySlots_; }
  std::int32_t NumberSlots() const { return static_cast<std::int32_t>(slots_.size()); }
  std::int32_t RoundRobinPosition() const { return roundRobin_; }
  // Where frame n lies, and its slot (-1: none); n must be a frame.
  FrameLocation Location(std::int32_t n) const { return Frame(n).location; }
  std::int32_t SlotOf(std::int32_t n) const { return Frame(n).slot; }
  // The spool file of frame n; empty without a stem.
  std::string SpoolFilePath(std::int32_t n) const;

 private:
  struct FrameRecord {
    FrameLocation location = FrameLocation::kNowhere;
    std::int32_t slot = -1;
  };
  struct Slot {
    std::vector<float> buffer;
    bool hasBuffer = false;
    std::int32_t frame = -1;  // -1: none
    bool mapped = false;      // an overflow slot working on the spool file
    bool dirty = false;
    std::uint32_t useCount = 0;
    FrameLocation locationBefore = FrameLocation::kNowhere;
  };

  bool IsFrameNumber(std::int32_t n) const { return n >= 1 && n <= frameCount_; }
  const FrameRecord& Frame(std::int32_t n) const {
    return frames_.at(static_cast<std::size_t>(n - 1));
  }
  FrameRecord& Frame(std::int32_t n) { return frames_.at(static_cast<std::size_t>(n - 1)); }

  float* TakeImage(std::int32_t n, bool forWrite);
  // A free slot for a new frame, or -1: see the .cpp for the order.
  std::int32_t FindSlot();
  std::int32_t ReuseUnusedPrimary(bool dirty);
  std::int32_t ReuseUnusedOverflow();
  // Gives up the slot's frame; false (the frame stays) when its write-back fails.
  bool EmptySlot(std::int32_t index);
  bool LoadFrame(std::int32_t index, std::int32_t n);
  bool LoadPrimary(Slot& slot, std::int32_t n);
  bool LoadOverflow(Slot& slot, std::int32_t n);

  bool ReadFromDataFile(std::int32_t n, std::span<float> buffer);
  bool ReadRawFrame(std::int32_t n, std::span<float> buffer);
  bool ReadSpoolFile(std::int32_t n, std::span<float> buffer) const;
  bool WriteSpoolFile(std::int32_t n, std::span<const float> buffer) const;

  std::vector<FrameRecord> frames_;
  std::int32_t frameCount_ = 0;
  std::uint32_t pixels_ = 0;
  std::string rawPath_;  // empty: none
  std::string stem_;     // empty: none
  std::uint64_t dataPosition_ = 0;
  RawFormat format_ = RawFormat::kFloat;
  bool convert_ = false;
  std::ifstream raw_;
  std::int32_t primarySlots_ = 0;
  std::vector<Slot> slots_;  // primary slots, then as many overflow slots
  std::int32_t roundRobin_ = 0;
  std::unique_ptr<TFileImageAccess> provider_;
};

}  // namespace tarvo
