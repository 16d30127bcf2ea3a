// Counting the PCI controller cards.
//
// The cards are the driver devices "\\.\QELTR1" to "\\.\QELTR8", numbered
// without gaps: the first number that does not open ends the count. The library
// counts once, when it is loaded.
#pragma once

namespace tarvo {

class TPCICameraManager {
 public:
  // The number of cards, 0 to 8.
  int GetNumberPCICameras() const;
};

// The process's one manager.
TPCICameraManager& GetPCICameraManager();

}  // namespace tarvo
