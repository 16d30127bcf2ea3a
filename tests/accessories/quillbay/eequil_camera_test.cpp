// The record over a simulated camera's own I2C bus, host commands and all.
#include <gtest/gtest.h>

#include <vector>

#include "accessories/quillbay/eequil_data.h"
#include "accessories/quillbay/quillbay_sim_control.h"
#include "api/library.h"
#include "api/simulated_camera.h"
#include "controller/micro.h"
#include "record_expectations.h"
#include "tarvo.h"

namespace tarvo::test {
namespace {

using accessories::EEQuilData;

// Exercises the EEPROM record through the camera's microcontroller bus. SetUp attaches the
// simulated spectrograph, selects and initialises the camera, and then takes the controller whose
// I2C interface the records share. The tests transfer whole records or single steps and use the
// simulator's own calls to inspect the stored bytes or to inject faults.
class QuillbayRecordOnCamera : public SimulatedCamera {
 protected:
  void SetUp() override {
    SimulatedCamera::SetUp();
    Attach("pci-classic");
    ASSERT_EQ(tarvo_sim_quillbay_attach_factory(0, 1, 3), 1);
    SelectCameraZero();
    ASSERT_EQ(Initialize(ConfigDir().c_str()), ST_SUCCESS);
    micro_ = TheLibrary().Slot(0).micro.get();
    ASSERT_NE(micro_, nullptr);
  }

  TI2CInterface* Bus() { return &micro_->MicroI2C(); }

  // Borrowed from the library's slot, which keeps ownership.
  Micro* micro_ = nullptr;
};

TEST_F(QuillbayRecordOnCamera, FactoryImageReadsAndChangesRoundTrip) {
  EEQuilData factory(Bus(), 0);
  ASSERT_EQ(factory.ReadEEPROM(), 0);
  EXPECT_EQ(factory.IdString, "Tarvo Quillbay");
  EXPECT_EQ(factory.GratLines[1][0], 1800.0f);
  EXPECT_EQ(factory.GratBlaze[2][0], "600");  // kept in the older float form

  EEQuilData changed(Bus(), 0);
  ChangeEveryField(changed);
  ASSERT_EQ(changed.WriteEEPROM(), 0);
  std::vector<std::uint8_t> image(TARVO_SIM_QUILLBAY_EEPROM_BYTES);
  ASSERT_EQ(tarvo_sim_quillbay_eeprom(0, image.data(), TARVO_SIM_QUILLBAY_EEPROM_BYTES),
            TARVO_SIM_QUILLBAY_EEPROM_BYTES);
  // Bank 1 starts at 256, and integers are stored low byte first, so 0x46 holds 0x6A and 0x49 the
  // sign byte.
  EXPECT_EQ(image[1 * 256 + 0x46], 0x6A);  // DetOffset -150 = 0xFFFFFF6A
  EXPECT_EQ(image[1 * 256 + 0x49], 0xFF);

  EEQuilData stepwise(Bus(), 0);
  // The full range is needed: the last step completes the record and sets FromEEPROM.
  for (int step = 0; step <= 99; ++step) stepwise.TransferStep(step);
  EXPECT_EQ(stepwise.StepError, 0);
  EXPECT_EQ(stepwise.FromEEPROM, 1);
  ExpectSameRecord(stepwise, changed);
}

TEST_F(QuillbayRecordOnCamera, BusFailuresAnswerOne) {
  EEQuilData record(Bus(), 0);
  ASSERT_EQ(tarvo_sim_quillbay_spoil_eeprom_byte(0, 3, 0x5A, 1), 1);  // FilterResetOffset
  EXPECT_EQ(record.WriteEEPROM(), 1);
  // Banks answer at 0x68 plus their number, so bank 4 is 0x6C. The read gets through earlier banks
  // before failing, yet must not mark the record as read.
  ASSERT_EQ(tarvo_sim_quillbay_silence(0, 0x6C, 1), 1);  // bank 4: the shutter
  EXPECT_EQ(record.ReadEEPROM(), 1);
  EXPECT_EQ(record.FromEEPROM, 0);
}

}  // namespace
}  // namespace tarvo::test
