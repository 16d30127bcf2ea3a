// A started pci-classic camera (1024 x 256, head without the I2C sequencer,
// horizontal speeds 1, 2, 16 and 32 us per pixel with 16 selected, vertical
// speeds 16 and 32 us per row), for the tests of the setting exports. The
// tests look into the camera's slot to see what an export stored.
#pragma once

#include "api/library.h"
#include "api/simulated_camera.h"
#include "controller/micro.h"
#include "settings/acq_data.h"
#include "tarvo.h"

namespace tarvo::test {

class StartedCamera : public SimulatedCamera {
 protected:
  void SetUp() override {
    SimulatedCamera::SetUp();
    Attach("pci-classic");
    SelectCameraZero();
    ASSERT_EQ(Initialize(ConfigDir().c_str()), ST_SUCCESS);
  }

  CameraSlot& Slot() { return TheLibrary().Slot(0); }
  AcqData& Settings() { return *Slot().settings; }
  Micro& Controller() { return *Slot().micro; }

  // Forgets that the settings changed, as a preparation does, so that a test
  // sees what one export marks.
  void ClearChanged() {
    Slot().settingsChanged.store(false);
    Controller().Prepared = 1;
  }
  // Whether an export marked the settings changed and invalidated the preparation.
  bool Changed() { return Slot().settingsChanged.load() && !Controller().IsPrepared(); }
};

}  // namespace tarvo::test
