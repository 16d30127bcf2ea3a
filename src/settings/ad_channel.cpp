#include "settings/ad_channel.h"

#include <algorithm>

namespace tarvo {

int ADChannel::UsedSpeeds(int table) const {
  return std::clamp(NumberHSSpeeds[table], 0, kSpeedsPerTable);
}

void ADChannel::RemoveSpeedAt(int position) {
  std::array<float, kSpeedsPerTable>& own = HSSpeeds[0];
  const int used = UsedSpeeds(0);
  if (position < 0 || position >= used) return;
  std::copy(own.begin() + position + 1, own.begin() + used, own.begin() + position);
  for (int table = 0; table < kSpeedTables; ++table) {
    const int last = UsedSpeeds(table) - 1;
    if (last < 0) continue;  // an empty table has nothing to give up
    HSSpeeds[table][last] = 0.0f;
    NumberHSSpeeds[table] = last;
  }
}

}  // namespace tarvo
