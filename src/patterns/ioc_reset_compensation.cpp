// The process-wide reset compensation of intensified heads.
#include <atomic>

#include "patterns/acq_timings.h"

namespace tarvo {
namespace {

// Set when a camera's configuration is read, read by every timing model.
std::atomic<float>& Compensation() {
  static std::atomic<float> milliseconds{5.0f};
  return milliseconds;
}

}  // namespace

void SetIOCResetCompensation(float milliseconds) { Compensation().store(milliseconds); }

float IOCResetCompensationMs() { return Compensation().load(); }

}  // namespace tarvo
