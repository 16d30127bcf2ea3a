/*
 * Writes a title, a version and a fixed run of channel slots through one RecordWriter in file
 * order, with the channel's record in the slot that ChannelSlotOf picks for its acquisition type.
 */
#include "imagefile/multi_channel_file.h"

#include "imagefile/multi_channel_file_io.h"
#include "imagefile/multi_channel_file_records.h"

namespace tarvo {
namespace {

// Acquisition types.
constexpr std::int32_t kDataType = 0;
constexpr std::int32_t kBackgroundType = 1;
constexpr std::int32_t kReferenceType = 2;

constexpr std::string_view kEmptySlot = "0\n";
constexpr std::string_view kFilledSlot = "1\n";

}  // namespace

// Slot order differs from type order: type 1 goes to slot 3, type 2 to slot 2.
int ChannelSlotOf(std::int32_t acquisitionType) {
  switch (acquisitionType) {
    case kDataType:
      return 1;
    case kReferenceType:
      return 2;
    case kBackgroundType:
      return 3;
    default:
      return 0;
  }
}

void WriteMultiChannelFile(std::ostream& out, const TGundleImage& channel,
                           std::int32_t acquisitionType) {
  RecordWriter writer(out);
  writer.Raw(kMultiChannelFileTitle);
  writer.UInt(kMultiChannelFileVersion);
  writer.Separator(" ");
  const int filled = ChannelSlotOf(acquisitionType);
  for (int slot = 1; slot <= kMultiChannelSlots; ++slot) {
    // Slots count from 1, so a `filled` of 0 matches none and every slot is written empty.
    if (slot != filled) {
      writer.Raw(kEmptySlot);
      continue;
    }
    writer.Raw(kFilledSlot);
    WriteChannelRecord(writer, channel);
  }
}

}  // namespace tarvo
