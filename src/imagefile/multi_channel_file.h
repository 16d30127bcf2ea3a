// The multi-channel image file: a finished acquisition with its header,
// comment, shutter and spectrograph settings, axis calibration and pixels.
//
// Layout: the line "Tarvo Technology Multi-Channel File", the file version
// 65538 and a blank, then five channel slots, each "0" and a line feed when
// empty, or "1", a line feed and one channel record
// (multi_channel_file_records.h). A data acquisition goes into slot 1, a
// reference acquisition into slot 2 and a background acquisition into slot 3;
// slots 4 and 5 are always empty, and so are all five for acquisition type 3.
#pragma once

#include <cstdint>
#include <ostream>
#include <string_view>

#include "imagefile/gundle_image.h"

namespace tarvo {

constexpr std::string_view kMultiChannelFileTitle = "Tarvo Technology Multi-Channel File\n";
constexpr std::uint32_t kMultiChannelFileVersion = 65538;
constexpr int kMultiChannelSlots = 5;

// The slot (1 to 5) that the channel of acquisition type `acquisitionType`
// takes; 0 for a type that takes none.
int ChannelSlotOf(std::int32_t acquisitionType);

// Writes the whole file with `channel` in the slot of its acquisition type.
// Write errors show in the stream's state.
void WriteMultiChannelFile(std::ostream& out, const TGundleImage& channel,
                           std::int32_t acquisitionType);

}  // namespace tarvo
