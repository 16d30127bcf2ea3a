// The count of camera-bus spectrographs that the USB library reports. The
// library counts them once when it is loaded and keeps the number.
#pragma once

#include <cstdint>

namespace tarvo {
class CypressWindows;
}

namespace tarvo::accessories {

class TZPTManager {
 public:
  // The process's one manager; it holds no state.
  static TZPTManager& Instance();
  // The spectrographs attached through the USB library; 0 when it is not loaded.
  std::int32_t GetNumberDevices(CypressWindows& usb) const;
  // The same through the process-wide binding.
  std::int32_t GetNumberDevices() const;
};

}  // namespace tarvo::accessories
