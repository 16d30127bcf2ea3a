// The controller's side of the delay generators: the per-image step of the
// head's own generator that the device's event thread asks for.
#include "controller/micro.h"

namespace tarvo {

TarvoStatus Micro::StepInternalDelayGenerator(double delayPs, double widthPs) {
  return SetInternalDelayGenerator(kNoDelayGeneratorT0, delayPs, widthPs);
}

}  // namespace tarvo
