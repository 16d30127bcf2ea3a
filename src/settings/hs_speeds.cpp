// The horizontal speeds of AcqData: merging the channels' tables, the speed
// tables of the A/D type codes, and the pre-amplifier gain test built on them.
#include <algorithm>
#include <span>
#include <string_view>

#include "platform/text.h"
#include "settings/acq_data.h"

namespace tarvo {
namespace {

struct TypeSpeeds {
  char digit;
  std::string_view letters;  // upper case; empty: any letter
  AdSpeedTable table;
};

constexpr TypeSpeeds kTypeSpeeds[] = {
    {'1', "", {1, {5.0f}}},
    {'2', "A", {1, {5.0f}}},
    {'2', "B", {1, {10.0f}}},
    {'2', "CD", {3, {5.0f, 3.0f, 1.0f}}},
    {'2', "E", {4, {10.0f, 5.0f, 3.0f, 1.0f}}},
    {'2', "F", {4, {25.0f, 18.75f, 12.5f, 6.25f}}},
    {'2', "J", {4, {35.0f, 27.0f, 13.0f, 5.0f}}},
    {'2', "K", {4, {54.0f, 35.0f, 27.0f, 13.0f}}},
    {'3', "A", {1, {1.0f}}},
    {'3', "B", {4, {5.0f, 3.0f, 1.0f, 0.5f}}},
    {'3', "G", {1, {0.05f}}},
    {'4', "AB", {4, {0.2f, 0.1f, 0.05f, 0.025f}}},
    {'4', "C", {3, {0.1f, 0.05f, 0.033f}}},
    {'4', "D", {2, {0.1f, 0.05f}}},
    {'4', "E", {1, {0.1f}}},
    {'4', "F", {1, {3.0f}}},
    {'4', "G", {2, {2.5f, 1.0f}}},
};

// A value of 0 or -1 marks a calibration entry that the head does not have.
bool IsCalibrated(std::int32_t value) { return value != 0 && value != -1; }

int CountBelow(std::span<const float> speeds, float limit) {
  return static_cast<int>(
      std::count_if(speeds.begin(), speeds.end(), [limit](float s) { return s < limit; }));
}

}  // namespace

AdSpeedTable AcqData::GetSpeedTable(char digit, char letter) {
  const char upper = ToUpperAscii(letter);
  for (const TypeSpeeds& row : kTypeSpeeds) {
    if (row.digit != digit) continue;
    if (row.letters.empty() || row.letters.find(upper) != std::string_view::npos) {
      return row.table;
    }
  }
  if (digit >= '2' && digit <= '4') return AdSpeedTable{.Count = 4};
  return AdSpeedTable{};
}

void AcqData::MergeHSSpeeds() {
  NumberHSSpeeds = 0;
  const int channels = std::clamp(NumberADChannels, 0, kADChannels);
  for (int c = 0; c < channels; ++c) {
    // After a speed is removed from this channel the scan still moves on to
    // the next position, so the speed that slid into its place is passed over.
    // Stored speed indices were made with this order; keep it.
    for (int j = 0; j < ADChannels[c].UsedSpeeds(0); ++j) MergeChannelSpeed(c, j);
  }
  if (HSSpeedIndex < 0 || HSSpeedIndex > NumberHSSpeeds - 1) HSSpeedIndex = NumberHSSpeeds - 1;
  if (NumberHSSpeeds > 0) HSTime = static_cast<float>(1e-6 / HSSpeeds[HSSpeedIndex]);
  DummyHSTime = HSTime;
}

// Merges entry `position` of table 0 of `channel` into HSSpeeds.
void AcqData::MergeChannelSpeed(int channel, int position) {
  const float speed = ADChannels[channel].HSSpeeds[0][position];
  // HSSpeeds holds each speed once, so the first equal entry is the only one.
  const std::span<float> merged(HSSpeeds.data(), static_cast<std::size_t>(NumberHSSpeeds));
  const auto equal = std::find(merged.begin(), merged.end(), speed);
  if (equal == merged.end()) {
    HSSpeedChannel[NumberHSSpeeds] = channel;
    HSSpeeds[NumberHSSpeeds] = speed;
    ++NumberHSSpeeds;
    return;
  }
  const auto entry = static_cast<std::size_t>(equal - merged.begin());
  const int owner = HSSpeedChannel[entry];
  if (ADChannels[channel].BitDepth <= ADChannels[owner].BitDepth) {
    ADChannels[channel].RemoveSpeedAt(position);
    return;
  }
  ADChannel& loser = ADChannels[owner];
  const auto* const held =
      std::find(loser.HSSpeeds[0].begin(), loser.HSSpeeds[0].begin() + loser.UsedSpeeds(0), speed);
  loser.RemoveSpeedAt(static_cast<int>(held - loser.HSSpeeds[0].begin()));
  HSSpeedChannel[entry] = channel;
  HSSpeeds[entry] = speed;
}

// The top horizontal speed of the head for an output amplifier, MHz.
float AcqData::HSSpeedLimit(int amplifier) const {
  if (amplifier == 1) return std::min(MaxHRSpeed, MaxHSSpeed);
  return MaxLSSpeed;
}

int AcqData::CountHSSpeedsBelowLimit(int amplifier) const {
  const auto used = static_cast<std::size_t>(std::clamp(NumberHSSpeeds, 0, kMaxHSSpeeds));
  return CountBelow(std::span(HSSpeeds).first(used), HSSpeedLimit(amplifier));
}

bool AcqData::IsPreAmpGainAvailable(int channel, int amplifier, int speedIndex, int gain) const {
  if (Vexa == 0) return false;
  if (channel < 0 || channel >= kADChannels) return false;
  if (speedIndex < 0 || speedIndex >= kMaxHSSpeeds) return false;
  if (gain < 0 || gain >= NumberPreAmpGains || gain >= ADChannel::kGainSets) return false;
  if (PreAmpMult[0] == PreAmpMult[1] && NumberPreAmpGains != 1) return false;
  if (EPROMVersion <= 4) return false;

  // The channel's speeds at or above the amplifier's limit come first in its
  // table; speedIndex counts from the first one below it.
  const ADChannel& ad = ADChannels[channel];
  const auto own = std::span(ad.HSSpeeds[0]).first(static_cast<std::size_t>(ad.UsedSpeeds(0)));
  const int below = CountBelow(own, HSSpeedLimit(amplifier));
  const int merged = speedIndex + (ad.UsedSpeeds(0) - below);
  if (merged < 0 || merged >= std::clamp(NumberHSSpeeds, 0, kMaxHSSpeeds)) return false;

  const AdSpeedTable typeSpeeds = GetSpeedTable(ad.ADType.empty() ? '\0' : ad.ADType[0],
                                                ad.ADType.size() < 2 ? '\0' : ad.ADType[1]);
  int entry = 0;
  for (int p = 0; p < typeSpeeds.Count; ++p) {
    if (typeSpeeds.Speeds[p] == HSSpeeds[merged]) entry += p;
  }
  // Several equal speeds in one type table add up past the calibration entries.
  if (entry >= ADChannel::kCalibrationEntries) return false;

  if (amplifier == 0) {
    return IsCalibrated(ad.ChNormal[gain][entry]) && IsCalibrated(ad.ChMin[gain][entry]) &&
           IsCalibrated(ad.ChMax[gain][entry]) && IsCalibrated(ad.ChRange[gain][entry]);
  }
  return IsCalibrated(ad.ChHRRange[gain][entry]) && IsCalibrated(ad.ChMin[gain][entry]) &&
         IsCalibrated(ad.ChMax[gain][entry]) && IsCalibrated(ad.ChHROffset[gain][entry]);
}

}  // namespace tarvo
