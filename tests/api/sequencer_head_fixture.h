// A started camera whose head has the I2C sequencer (pci-em, 512 x 512): the
// library reads its head record from the head's EEPROM and programs the
// head's sequencer, which makes the pixels from that program. The ramp scene,
// the simulator's time running fast.
#pragma once

#include "api/acquisition_fixture.h"
#include "sim_control.h"

namespace tarvo::test {

inline constexpr std::int32_t kEmWidth = 512;
inline constexpr std::int32_t kEmHeight = 512;

class SequencerHeadCamera : public AcquiringCamera {
 protected:
  void SetUp() override;
  // Attaches pci-em with its configuration directory, without starting it.
  void AttachSequencerHead();
  TarvoSimHeadState HeadState() const;
};

}  // namespace tarvo::test
