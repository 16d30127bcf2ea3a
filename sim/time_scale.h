// The simulator's sense of time. Every wait of a simulated acquisition lasts the
// scale times its real length: 1 is real time, 0.001 a thousand times faster,
// 0 no wait at all. The first value comes from the environment variable
// TARVO_SIM_TIME_SCALE (a decimal number of 0 or more); without it, 1.
#pragma once

namespace tarvo::sim {

double TimeScale();
// Negative values and NaN are ignored.
void SetTimeScale(double scale);

}  // namespace tarvo::sim
