// A simulated PCI camera with a simulated Quillbay spectrograph on its I2C
// bus, and a Quillbay over the camera's own bus (Micro::MicroI2C), as the
// camera's owner would build one. The Quillbay has read its configuration
// from the spectrograph's factory EEPROM (format 1.3): a 1200, a 600 lines/mm
// grating and a mirror, the sine of the grating angle wavelength x lines /
// 1200 / 2000, slits at 2 w - 20 steps, every motor at its home.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "accessories/quillbay/quillbay.h"
#include "accessories/quillbay/quillbay_sim_control.h"
#include "api/simulated_camera.h"
#include "controller/micro.h"

namespace tarvo::test {

class QuillbayCamera : public SimulatedCamera {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A Quillbay over the camera's bus that has read nothing yet.
  std::unique_ptr<accessories::Quillbay> NewQuillbay();

  TarvoSimQuillbayState SimState() const;
  std::int32_t Where(int axis) const { return SimState().position[axis]; }
  std::uint32_t MovesStarted() const;  // all axes
  std::vector<std::uint8_t> Eeprom() const;
  std::int32_t EepromInt(int bank, int reg) const;
  float EepromFloat(int bank, int reg) const;
  std::string EepromText(int bank, int reg, std::size_t width) const;
  // Replaces the spectrograph's EEPROM (the motors stay where they are).
  void ReplaceEeprom(const std::vector<std::uint8_t>& image);
  void Settle() const { tarvo_sim_quillbay_settle(0); }
  // The factory keeps the drive's position as 0, its home, which lies before
  // the first grating's zero order: a drive must be homed to reach one.
  void HomeDrive() { ASSERT_EQ(quillbay->HomeWavelengthDrive(true), 0); }

  Micro* micro = nullptr;
  std::unique_ptr<accessories::Quillbay> quillbay;
};

}  // namespace tarvo::test
