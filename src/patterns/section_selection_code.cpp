/*
 * Builds the section code by overwriting letters of a default text, so the order of the steps
 * decides which setting wins. AcquisitionCode sets the letters that depend on acquisition, and
 * SectionCode then lays the read-out, USB and amplifier-switch choices over them. Frame transfer
 * with trigger 1, binning 2 and several tracks with rows between them turns SINSIN into FEHMIN.
 */
#include "patterns/section_selection_code.h"

#include <fmt/format.h>

#include "patterns/pattern_text.h"
#include "settings/acq_data.h"
#include "settings/acquisition_modes.h"

namespace tarvo {
namespace {

constexpr std::size_t kKind = 0;
constexpr std::size_t kTrigger = 1;
constexpr std::size_t kBinning = 2;
constexpr std::size_t kLayout = 3;

constexpr std::int32_t kAmpSwitchSections = 1;
// The one USB head whose full vertical binning uses the plain sections.
constexpr std::string_view kPlainBinningUsbHead = "Dexbox";

// A trigger without a letter of its own keeps the base text's I.
char TriggerLetter(std::int32_t trigger, char current) {
  switch (trigger) {
    case 1:
      return 'E';  // external
    case 6:
      return 'S';  // external start
    case 7:
    case 8:
      return 'B';  // bulb, or the sequencer's own trigger
    default:
      return current;
  }
}

// Positions 1 to 4 from the acquisition mode, trigger, binning and virtual chip.
std::string AcquisitionCode(const AcqData& s, const CompilerSettings& c, std::int64_t xbin) {
  const std::int32_t mode = c.PatternAcqMode;
  std::string code = mode == acq_mode::kSeriesDroppingFirstFrame ? "SINTDI" : "SINSIN";
  if (mode == acq_mode::kFrameTransfer || mode == acq_mode::kRunTillAbortFrameTransfer) {
    code[kKind] = 'F';
  }
  code[kTrigger] = TriggerLetter(c.TriggerSetting, code[kTrigger]);
  if (xbin > 1) code[kBinning] = 'H';
  // Runs after the frame-transfer letter, so a virtual chip in a frame-transfer mode gives K, not
  // F.
  if (c.VirtualChipOn || mode == acq_mode::kFastKinetics) code[kKind] = 'K';
  // The number replaces everything from position 4 on, so the length varies: chip 12 with default
  // trigger and binning gives KIN12.
  if (c.VirtualChipOn) code = code.substr(0, kLayout) + fmt::format("{}", s.VirtualChip);
  return code;
}

}  // namespace

std::string SectionCode(const AcqData& s, const CompilerSettings& c, std::int64_t xbin,
                        std::int64_t mtdump) {
  std::string code = AcquisitionCode(s, c, xbin);
  if (s.ReadMode == read_mode::kMultiTrack) {
    if (s.MultiTrackNumber > 1 && mtdump > 0) code[kLayout] = 'M';
    if (s.CustomSizeMode == kCustomSizeSet) code = xbin < 2 ? "VCIN900" : "VCIH900";
  }
  if (s.ReadMode == read_mode::kRandomTrack && s.NumberRandomTracks > 1) code[kLayout] = 'C';
  if (c.UsbHead && s.ReadMode == read_mode::kFullVerticalBinning &&
      !Contains(s.DeviceDescription, kPlainBinningUsbHead)) {
    code[kKind] = 'V';
  }
  // Comes last because it replaces the whole code, whatever was chosen above.
  if (s.AmpSwitchPattern == kAmpSwitchSections) code = xbin < 2 ? "CANSIN" : "CABSIN";
  return code;
}

}  // namespace tarvo
