// The grating turret: an advance line that turns it one grating on, and four
// index lines, active low, that tell which grating faces the light while the
// index sensor is switched on.
#include "accessories/zpt/zpt_control.h"

namespace tarvo::accessories {

namespace {

using namespace zpt_status;
using namespace zpt_line;
constexpr float kAdvancePulseMs = 600.0f;
constexpr int kTurretRounds = 4;
constexpr int kIndexPolls = 40;
constexpr float kIndexPollPauseMs = 100.0f;

}  // namespace

std::int32_t ZPTControl::GetGrating(std::int32_t* grating) {
  if (grating == nullptr) return kFailed;
  *grating = 0;
  if (!HasData()) return kNoData;
  if (ReadPort(PortId::k8) != kDone || port4_.In[kTurretBusy] == 1) return kFailed;
  port4_.Out[kIndexEnable] = 1;
  if (WritePort(PortId::k4) != kDone) return kFailed;
  const bool indexRead = ReadPort(PortId::k8) == kDone;
  int zeros = 0;
  std::int32_t found = 0;
  for (int line = 0; line < kMaxGratings; ++line) {
    if (port8_.In[static_cast<std::size_t>(line)] == 0) {
      ++zeros;
      found = line + 1;
    }
  }
  port4_.Out[kIndexEnable] = 0;
  if (WritePort(PortId::k4) != kDone) return kFailed;
  if (!indexRead || zeros != 1) return kFailed;
  *grating = found;
  return kDone;
}

std::int32_t ZPTControl::AdvanceTurret() {
  port4_.Out[kAdvanceLine] = 0;
  if (WritePort(PortId::k4) != kDone) return kFailed;
  port4_.Out[kAdvanceLine] = 1;
  if (WritePort(PortId::k4) != kDone) return kFailed;
  controller_.DelayMs(kAdvancePulseMs);
  port4_.Out[kAdvanceLine] = 0;
  return WritePort(PortId::k4);
}

std::int32_t ZPTControl::SetGrating(std::int32_t grating) {
  if (!HasData()) return kNoData;
  if (grating < 1 || grating > GratingCount()) return kOutOfRange;
  if (ReadPort(PortId::k4) != kDone || port4_.In[kTurretBusy] == 1) return kFailed;
  std::int32_t current = 0;
  if (GetGrating(&current) != kDone && AdvanceTurret() != kDone) return kFailed;
  for (int round = 0; round < kTurretRounds; ++round) {
    int poll = 0;
    while (GetGrating(&current) != kDone) {
      if (++poll == kIndexPolls) return kFailed;
      controller_.DelayMs(kIndexPollPauseMs);
    }
    if (current == grating) return kDone;
    if (AdvanceTurret() != kDone) return kFailed;
  }
  return kFailed;
}

std::int32_t ZPTControl::HomeGrating() {
  if (!HasData()) return kNoData;
  return SetGrating(1) == kDone ? kDone : kFailed;
}

}  // namespace tarvo::accessories
