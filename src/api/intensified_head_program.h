// What the set-up of an intensified head sends, apart from where it gets its
// exposure time: the intensifier gain, the gate register block of the gate
// mode, the delay generator's trigger selection and, in gate mode 5, its
// three times and the integrate-on-chip pulse train. Call with the camera's
// API lock held.
#pragma once

#include <cstdint>
#include <functional>

#include "controller/micro.h"
#include "settings/acq_data.h"

namespace tarvo {

// The gate block of the settings' gate mode and MCP gating.
Micro::GateBlock IntensifierGateBlock(const AcqData& acq);

// The integrate-on-chip pulse train for an exposure of `exposure` seconds (as
// the head integrates it: the shutter's closing time or the full vertical
// binning's shift already taken off): the period in 4 us steps, the number
// of pulses and the frequency it gives.
struct IocPulseTrain {
  std::int32_t period = 0;
  std::int64_t pulses = 0;
  float frequency = 0.0f;
};
IocPulseTrain PlanIocPulseTrain(const AcqData& acq, double exposure);

// Sends the set-up of `acq` through `micro`, every delay generator write to
// acq.DDGI2CAddress with the codes of acq.DDGChannelCodes. `exposure` gives
// the timing model's exposure time in seconds; it is asked only for
// integrate-on-chip in gate mode 5. Stores the pulse train's frequency in
// acq.DDGIOCFrequency. No write's result stops the sequence.
void ProgramIntensifiedHead(Micro& micro, AcqData& acq, const std::function<double()>& exposure);

}  // namespace tarvo
