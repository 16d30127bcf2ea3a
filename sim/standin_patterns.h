// The pattern files of our simulated sequencer heads: the two master files
// (standin_sequences.h) and one P-file per head and A/D type, as a head record
// names them: "PAT", the model number, "_", the A/D type and ".txt".
//
// Every P-file holds the same patterns, timed for a 25 ns sequencer clock (the
// head record's crystal period): for each horizontal speed of its A/D type the
// horizontal patterns, named with the host's suffix (the A/D type and the speed
// in MHz, and "-HR" for the conventional amplifier of a head with an EM
// register), and once the vertical patterns, whose words the host lengthens to
// the selected vertical speed.
#pragma once

#include <string_view>
#include <vector>

#include "standin_files.h"

namespace tarvo::sim {

constexpr std::string_view kPlainSensorMasterFile = "tarvo_master.txt";
constexpr std::string_view kFrameTransferMasterFile = "tarvo_ft_master.txt";

struct SequencerHeadPatterns {
  std::string_view model_number;
  std::string_view ad_type;    // digit and letter
  std::vector<double> speeds;  // MHz, as the host lists them for the A/D type
  bool em_register = false;    // also the conventional amplifier's patterns
};

// The heads: pci-em, usb-spectro, usb-em and usb-gated.
const std::vector<SequencerHeadPatterns>& SequencerHeads();

// The text of one head's P-file.
std::string PatternFileFor(const SequencerHeadPatterns& head);

// Both master files and every head's P-file.
std::vector<StandinFile> PatternFiles();

}  // namespace tarvo::sim
