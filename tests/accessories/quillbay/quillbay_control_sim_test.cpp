// The Quillbay's drives against a simulated spectrograph on a simulated
// camera's bus: each drive homes from a position it does not know and then
// reaches what was asked, judged by where the simulated motor stands; the
// positions are kept in the EEPROM or in spectrograph.ini.
#include <gtest/gtest.h>

#include <filesystem>

#include "accessories/quillbay/quillbay_camera_fixture.h"
#include "api/library.h"
#include "platform/ini_file.h"
#include "settings/acq_data.h"

namespace tarvo::test {
namespace {

using accessories::Quillbay;
using accessories::quillbay::kUnknownPosition;

constexpr int kDrive = 0;
constexpr int kInputSlit = 1;
constexpr int kFilterWheel = 2;
constexpr int kFlipper = 3;
constexpr int kOutputSlit = 4;
constexpr std::int32_t kTurn = 480000;
// Bank 0 registers of the current positions.
constexpr int kCurrentWavelength = 0x4B;
constexpr int kCurrentSlit = 0x4F;
constexpr int kCurrentFilter = 0x53;
constexpr int kDriveSteps = 0x5B;
constexpr int kSlitSteps = 0x5F;
constexpr int kOutputSlitSteps = 0x67;

// By hand: asin(w / 2000) in degrees x 480000 / 360, plus 1 + 192 on grating 1.
constexpr std::int32_t kSteps500 = 19496;
constexpr std::int32_t kSteps600 = 23470;

std::int32_t OnTurn(std::int32_t steps) { return ((steps % kTurn) + kTurn) % kTurn; }

class QuillbayDrives : public QuillbayCamera {};

TEST_F(QuillbayDrives, WavelengthDriveHomesFromAnUnknownPositionAndReachesTheWavelength) {
  ASSERT_EQ(quillbay->SetWavelengthSteps(kUnknownPosition), 0);
  tarvo_sim_quillbay_set_position(0, kDrive, 123457);
  ASSERT_EQ(quillbay->SetWavelength(500.0f), 0);
  // Homed (index holes at 0 of every turn), to grating 1's zero order at 193,
  // and from there on to 500 nm.
  EXPECT_EQ(OnTurn(Where(kDrive)), kSteps500);
  EXPECT_NE(SimState().homing_mode, 0u);
  EXPECT_EQ(quillbay->FirstHoming, 0);
  EXPECT_EQ(EepromInt(0, kDriveSteps), kSteps500);
  // The wavelength kept is the middle of those at the same step (by hand 499.99).
  EXPECT_NEAR(EepromFloat(0, kCurrentWavelength), 499.99f, 1e-3f);
  float wavelength = 0.0f;
  ASSERT_EQ(quillbay->GetWavelength(wavelength), 0);
  EXPECT_NEAR(wavelength, 500.0f, 0.02f);
  int grating = 0;
  EXPECT_EQ(quillbay->GetGrating(grating), 0);
  EXPECT_EQ(grating, 1);
  // The same wavelength again moves nothing and is no failure.
  const std::uint32_t moves = MovesStarted();
  EXPECT_EQ(quillbay->SetWavelength(500.0f), 0);
  EXPECT_EQ(MovesStarted(), moves);
  // Backwards, the drive arrives moving forwards.
  tarvo_sim_quillbay_clear_log(0);
  ASSERT_EQ(quillbay->SetWavelength(300.0f), 0);
  std::uint8_t log[512];
  const std::uint32_t pairs = tarvo_sim_quillbay_controller_log(0, log, 256);
  ASSERT_GT(pairs, 0u);
  EXPECT_EQ(log[2 * (pairs - 1)], 0x0F);  // the last start is the drive's ...
  bool lastForward = false;
  for (std::uint32_t i = 0; i < pairs; ++i) {
    if (log[2 * i] == 0x11) lastForward = false;
    if (log[2 * i] == 0x0E) lastForward = true;
  }
  EXPECT_TRUE(lastForward);  // ... with the direction command after its first command
}

TEST_F(QuillbayDrives, GratingsAndTheZeroOrder) {
  HomeDrive();
  ASSERT_EQ(quillbay->SetWavelength(500.0f), 0);
  // Grating 2 (600 lines/mm) from 160000: sine 0.125, 9574.34 steps, plus 192.
  ASSERT_EQ(quillbay->SetGrating(2), 0);
  EXPECT_EQ(OnTurn(Where(kDrive)), 169766);
  int grating = 0;
  EXPECT_EQ(quillbay->GetGrating(grating), 0);
  EXPECT_EQ(grating, 2);
  // Grating 3 is a mirror: its zero order, and the wavelength kept is 0.
  ASSERT_EQ(quillbay->SetGrating(3), 0);
  EXPECT_EQ(OnTurn(Where(kDrive)), 320192);
  EXPECT_EQ(EepromFloat(0, kCurrentWavelength), 0.0f);
  bool atZero = false;
  EXPECT_EQ(quillbay->AtZeroOrder(atZero), 0);
  EXPECT_TRUE(atZero);
  // Back to grating 1 the short way round: forwards over the turn's end.
  const std::int32_t before = Where(kDrive);
  ASSERT_EQ(quillbay->SetGrating(1), 0);
  EXPECT_EQ(Where(kDrive) - before, 193 + kTurn - 320192);
  float min = 0.0f;
  float max = 0.0f;
  // 1200 lines/mm passes 60 degrees above 1732.05 nm; 600 lines/mm never does.
  EXPECT_EQ(quillbay->GetWavelengthLimits(1, min, max), 0);
  EXPECT_EQ(max, 1732.0f);
  EXPECT_EQ(quillbay->GetWavelengthLimits(2, min, max), 0);
  EXPECT_EQ(max, 2000.0f);
  EXPECT_EQ(quillbay->SetWavelength(1800.0f), 2);
  // A steep calibration past 60 degrees at 1 nm already has the range 0 .. 2000.
  const float slope = quillbay->Record->Poly[3];
  quillbay->Record->Poly[3] = 0.9f;
  EXPECT_EQ(quillbay->GetWavelengthLimits(1, min, max), 0);
  EXPECT_EQ(max, 2000.0f);
  quillbay->Record->Poly[3] = slope;
  // From a position not known, the zero order is reached through a homing,
  // which ends at grating 1's zero order and goes on from there.
  ASSERT_EQ(quillbay->SetWavelengthSteps(kUnknownPosition), 0);
  tarvo_sim_quillbay_set_position(0, kDrive, 77777);
  ASSERT_EQ(quillbay->GotoZeroOrder(2), 0);
  EXPECT_EQ(OnTurn(Where(kDrive)), 160192);
  EXPECT_EQ(EepromInt(0, kDriveSteps), 160192);
}

TEST_F(QuillbayDrives, RelativeMovesGoTheShortWayAndKeepTheSumUnwrapped) {
  HomeDrive();
  ASSERT_EQ(quillbay->SetWavelength(500.0f), 0);
  std::int32_t start = Where(kDrive);
  ASSERT_EQ(quillbay->MoveWavelengthBy(240000), 0);
  EXPECT_EQ(Where(kDrive) - start, 240000);
  std::int32_t stored = 0;
  ASSERT_EQ(quillbay->GetWavelengthSteps(stored), 0);
  EXPECT_EQ(stored, kSteps500 + 240000);
  start = Where(kDrive);
  ASSERT_EQ(quillbay->MoveWavelengthBy(240001), 0);
  EXPECT_EQ(Where(kDrive) - start, -239999);
  EXPECT_EQ(EepromInt(0, kDriveSteps), kSteps500 + 1);
  // A new detector offset or offset of the current grating moves the drive by
  // the change, and is kept.
  start = Where(kDrive);
  ASSERT_EQ(quillbay->SetDetectorOffset(292), 0);
  EXPECT_EQ(Where(kDrive) - start, 100);
  EXPECT_EQ(EepromInt(1, 0x46), 292);
  ASSERT_EQ(quillbay->SetGratingOffset(1, -30), 0);
  EXPECT_EQ(Where(kDrive) - start, 70);
  EXPECT_EQ(EepromInt(1, 0x2E), -30);
  EXPECT_EQ(EepromInt(0, kDriveSteps), kSteps500 + 71);
}

TEST_F(QuillbayDrives, SlitsHomeFromAnUnknownPositionAndReachTheirWidths) {
  ASSERT_EQ(quillbay->SetSlitSteps(0, kUnknownPosition), 0);
  tarvo_sim_quillbay_set_position(0, kInputSlit, 1234);
  ASSERT_EQ(quillbay->SetSlitWidth(0, 500.0f), 0);
  Settle();
  EXPECT_EQ(Where(kInputSlit), 980);  // 2 x 500 - 20 from the home
  EXPECT_EQ(EepromInt(0, kSlitSteps), 980);
  EXPECT_EQ(EepromFloat(0, kCurrentSlit), 500.0f);
  // Narrower, through the overshoot; widths are held to 10 .. 2500.
  ASSERT_EQ(quillbay->SetSlitWidth(0, 300.0f), 0);
  Settle();
  EXPECT_EQ(Where(kInputSlit), 580);
  ASSERT_EQ(quillbay->SetSlitWidth(0, 5.0f), 0);
  Settle();
  EXPECT_EQ(Where(kInputSlit), 0);
  EXPECT_EQ(quillbay->SetSlitWidth(0, 3000.0f), 2);  // 4980 steps, past 4800
  float width = 0.0f;
  EXPECT_EQ(quillbay->GetSlitWidth(0, width), 0);
  EXPECT_EQ(width, 10.0f);
  // The output slit keeps its own position. Calibrated at 2 w + 80 steps, its
  // homing ends at width 10, 100 steps from home, and goes on from there.
  quillbay->Record->PolyOutputSlit = {100, 10, 4100, 2010};
  quillbay->Record->DeriveSlitCoefficients();
  ASSERT_EQ(quillbay->SetSlitSteps(1, kUnknownPosition), 0);
  tarvo_sim_quillbay_set_position(0, kOutputSlit, -300);
  ASSERT_EQ(quillbay->SetSlitWidth(1, 200.0f), 0);
  Settle();
  EXPECT_EQ(Where(kOutputSlit), 480);
  EXPECT_EQ(EepromInt(0, kOutputSlitSteps), 480);
  EXPECT_EQ(Where(kInputSlit), 0);
  // From 5 steps before the home sensor's edge the homing's last approach is
  // single steps alone.
  tarvo_sim_quillbay_set_position(0, kInputSlit, 45);
  ASSERT_EQ(quillbay->HomeSlit(0, false), 0);
  Settle();
  EXPECT_EQ(Where(kInputSlit), 0);
  EXPECT_EQ(EepromInt(0, kSlitSteps), 0);
}

TEST_F(QuillbayDrives, FilterWheelHomesWhenItIsNotWhereTheStoreSays) {
  tarvo_sim_quillbay_set_position(0, kFilterWheel, 1600);  // turned by hand to filter 3
  ASSERT_EQ(quillbay->SetFilter(4), 0);
  EXPECT_EQ(Where(kFilterWheel) % 4800, 2400);
  EXPECT_EQ(EepromInt(0, kCurrentFilter), 4);
  int position = 0;
  EXPECT_EQ(quillbay->ReadFilterSensor(position), 0);
  EXPECT_EQ(position, 4);
  // Onwards without homing; to a lower position through home.
  const std::uint32_t moves = SimState().moves_started[kFilterWheel];
  ASSERT_EQ(quillbay->SetFilter(6), 0);
  EXPECT_EQ(SimState().moves_started[kFilterWheel], moves + 1);
  EXPECT_EQ(Where(kFilterWheel) % 4800, 4000);
  // Already there: nothing moves, and that is no failure.
  ASSERT_EQ(quillbay->SetFilter(6), 0);
  EXPECT_EQ(SimState().moves_started[kFilterWheel], moves + 1);
  ASSERT_EQ(quillbay->SetFilter(2), 0);
  EXPECT_EQ(Where(kFilterWheel) % 4800, 800);
  EXPECT_GT(SimState().moves_started[kFilterWheel], moves + 3);
}

TEST_F(QuillbayDrives, FlipperMirrorSwingsToItsPortAndBack) {
  bool port = true;
  ASSERT_EQ(quillbay->GetFlipperPort(port), 0);
  EXPECT_FALSE(port);
  ASSERT_EQ(quillbay->SetFlipperPort(true), 0);
  EXPECT_EQ(Where(kFlipper), 80);
  ASSERT_EQ(quillbay->GetFlipperPort(port), 0);
  EXPECT_TRUE(port);
  const std::uint32_t moves = MovesStarted();
  EXPECT_EQ(quillbay->SetFlipperPort(true), 0);
  EXPECT_EQ(quillbay->ResetFlipper(), 0);
  EXPECT_EQ(MovesStarted(), moves);
  ASSERT_EQ(quillbay->SetFlipperPort(false), 0);
  EXPECT_EQ(Where(kFlipper), 0);
  ASSERT_EQ(quillbay->ResetFlipper(), 0);
  EXPECT_EQ(Where(kFlipper), 80);
}

TEST_F(QuillbayDrives, PositionsAreKeptInTheFileTheConfigurationCameFrom) {
  std::string path = ConfigFile("optics.ini").string();
  ASSERT_EQ(quillbay->Record->SaveToFile(path), 0);
  ASSERT_TRUE(platform::WriteIniString("General", "CURRWAVESTEPS", "-999999", path));
  ASSERT_TRUE(platform::WriteIniString("General", "CURRSLITSTEPS", "-999999", path));
  const std::uint32_t eepromWrites = SimState().eeprom_writes;
  quillbay = NewQuillbay();
  ASSERT_EQ(quillbay->Initialise(path), 0);
  tarvo_sim_quillbay_set_position(0, kDrive, 5000);
  tarvo_sim_quillbay_set_position(0, kInputSlit, 700);
  ASSERT_EQ(quillbay->SetWavelength(500.0f), 0);
  ASSERT_EQ(quillbay->SetSlitWidth(0, 500.0f), 0);
  ASSERT_EQ(quillbay->SetFilter(4), 0);
  Settle();
  EXPECT_EQ(OnTurn(Where(kDrive)), kSteps500);
  EXPECT_EQ(Where(kInputSlit), 980);
  EXPECT_EQ(platform::ReadIniString("general", "CURRWAVESTEPS", "", 20, path), "19496");
  EXPECT_EQ(platform::ReadIniString("general", "CURRWAVE", "", 20, path), "499.99");
  EXPECT_EQ(platform::ReadIniString("general", "CURRSLITSTEPS", "", 20, path), "980");
  EXPECT_EQ(platform::ReadIniString("general", "CURRSLIT", "", 20, path), "500");
  EXPECT_EQ(platform::ReadIniString("general", "CURRFILT", "", 20, path), "4");
  EXPECT_EQ(SimState().eeprom_writes, eepromWrites);
  // A homing in file mode stores its turret setting there as well.
  ASSERT_EQ(quillbay->SetTurret(1), 0);
  EXPECT_EQ(platform::ReadIniString("wave", "TURRET", "", 20, path), "1");
}

TEST_F(QuillbayDrives, AFailedMoveLeavesThePositionUnknownSoTheNextMoveHomes) {
  HomeDrive();
  ASSERT_EQ(quillbay->SetWavelength(500.0f), 0);
  tarvo_sim_quillbay_silence(0, 0x10, 1);
  EXPECT_EQ(quillbay->SetWavelength(600.0f), 1);
  tarvo_sim_quillbay_silence(0, 0x10, 0);
  EXPECT_EQ(EepromInt(0, kDriveSteps), kUnknownPosition);
  EXPECT_NEAR(EepromFloat(0, kCurrentWavelength), 499.99f, 1e-3f);
  tarvo_sim_quillbay_set_position(0, kDrive, 250000);
  ASSERT_EQ(quillbay->SetWavelength(600.0f), 0);
  EXPECT_EQ(OnTurn(Where(kDrive)), kSteps600);
  // The same for a slit.
  ASSERT_EQ(quillbay->SetSlitWidth(0, 500.0f), 0);
  tarvo_sim_quillbay_silence(0, 0x10, 1);
  EXPECT_EQ(quillbay->SetSlitWidth(0, 100.0f), 1);
  tarvo_sim_quillbay_silence(0, 0x10, 0);
  EXPECT_EQ(EepromInt(0, kSlitSteps), kUnknownPosition);
  tarvo_sim_quillbay_set_position(0, kInputSlit, 2000);
  ASSERT_EQ(quillbay->SetSlitWidth(0, 100.0f), 0);
  Settle();
  EXPECT_EQ(Where(kInputSlit), 180);
}

TEST_F(QuillbayDrives, AFailedHomingPutsTheDrivesSpeedsBack) {
  accessories::EEQuilData& record = *quillbay->Record;
  record.MinDum[kDrive] = 6000;
  record.MaxDum[kDrive] = 70000;
  record.DelDum[kDrive] = 900;
  tarvo_sim_quillbay_silence(0, 0x10, 1);
  EXPECT_EQ(quillbay->HomeWavelengthDrive(true), 1);
  tarvo_sim_quillbay_silence(0, 0x10, 0);
  EXPECT_EQ(record.MinDum[kDrive], 6000);
  EXPECT_EQ(record.MaxDum[kDrive], 70000);
  EXPECT_EQ(record.DelDum[kDrive], 900);
  EXPECT_EQ(EepromInt(0, kDriveSteps), kUnknownPosition);
}

// (The wavelength drive's searches give up the same way: quillbay_control_test.cpp.)
TEST_F(QuillbayDrives, ASlitHomingOnAStuckSensorGivesUp) {
  tarvo_sim_quillbay_set_position(0, kInputSlit, 100);  // on the home sensor
  tarvo_sim_quillbay_stick_sensor(0, kInputSlit, 1);
  EXPECT_EQ(quillbay->HomeSlit(0, true), 1);
  EXPECT_EQ(EepromInt(0, kSlitSteps), kUnknownPosition);
}

TEST_F(QuillbayDrives, NumbersOutsideTheirTablesMoveNothing) {
  const std::uint32_t moves = MovesStarted();
  float min = 0.0f;
  float max = 0.0f;
  std::string label;
  bool on = false;
  EXPECT_EQ(quillbay->SetGrating(0), 1);
  EXPECT_EQ(quillbay->SetGrating(4), 1);
  EXPECT_EQ(quillbay->GetWavelengthLimits(7, min, max), 1);
  EXPECT_EQ(quillbay->SetGratingOffset(4, 10), 1);
  EXPECT_EQ(quillbay->SetTurret(4), 1);
  EXPECT_EQ(quillbay->SetFilter(0), 1);
  EXPECT_EQ(quillbay->SetFilter(7), 1);
  EXPECT_EQ(quillbay->GetFilterLabel(7, label), 1);
  EXPECT_EQ(quillbay->SetSlitWidth(2, 100.0f), 1);
  EXPECT_EQ(quillbay->SetPort(3, true), 1);
  EXPECT_EQ(quillbay->GetPort(4, on), 1);
  quillbay->Record->NoGratings[0] = 2;
  EXPECT_EQ(quillbay->SetGrating(3), 1);
  EXPECT_EQ(MovesStarted(), moves);
}

TEST_F(QuillbayDrives, ACalibrationWithoutAnAngleOrAWidthMovesNothing) {
  HomeDrive();
  ASSERT_EQ(quillbay->SetWavelength(500.0f), 0);
  const std::uint32_t moves = MovesStarted();
  accessories::EEQuilData& record = *quillbay->Record;
  // A grating of 0 lines/mm has the range 0 .. 0, and a sine of 1.5 there.
  record.GratLines[0][0] = 0.0f;
  record.Poly[4] = 1.5f;
  EXPECT_EQ(quillbay->SetWavelength(0.0f), 1);
  record.PolySlit = {0, 10, 4000, 10};
  EXPECT_EQ(quillbay->SetSlitWidth(0, 100.0f), 1);
  EXPECT_EQ(MovesStarted(), moves);
}

TEST_F(QuillbayDrives, IdentityAndLabels) {
  // A stepwise read of the EEPROM, one step per call, ends as a whole read does.
  std::unique_ptr<Quillbay> stepwise = NewQuillbay();
  for (int step = 0; step <= 99; ++step) stepwise->InitialiseStep(step);
  EXPECT_EQ(stepwise->Record->FromEEPROM, 1);
  EXPECT_EQ(stepwise->CommAddress, 16);
  EXPECT_TRUE(quillbay->CheckID());
  std::string serial;
  ASSERT_EQ(quillbay->GetSerialNumber(serial, 5), 0);
  EXPECT_EQ(serial, "QJ00");
  ASSERT_EQ(quillbay->GetSerialNumber(serial, 20), 0);
  EXPECT_EQ(serial, "QJ0001");
  // A label keeps nine characters, in the EEPROM with its terminator.
  ASSERT_EQ(quillbay->SetFilterLabel(2, "Longpass 550nm"), 0);
  std::string label;
  ASSERT_EQ(quillbay->GetFilterLabel(2, label), 0);
  EXPECT_EQ(label, "Longpass ");
  EXPECT_EQ(EepromText(3, 0x15 + 10, 10), "Longpass ");
  // Letter case aside, only the first five and two characters count.
  std::vector<std::uint8_t> image = Eeprom();
  const char other[] = "TARVOx";
  std::copy(other, other + 6, image.begin() + 1);
  image[0x1F] = 'q';
  ReplaceEeprom(image);
  EXPECT_TRUE(quillbay->CheckID());
  image[0x20] = 'k';
  ReplaceEeprom(image);
  EXPECT_FALSE(quillbay->CheckID());
}

TEST_F(QuillbayDrives, ShutterSettingsAndPorts) {
  ASSERT_EQ(quillbay->SetShutterSettings(0, 2, 3, 1, 0.02f, 0.035f, 5.0f), 0);
  EXPECT_EQ(EepromFloat(4, 0x86), 20.0f);
  EXPECT_EQ(EepromFloat(4, 0x82), 35.0f);
  EXPECT_EQ(Eeprom()[4 * 256 + 0x80], 2);
  int type = -1, mode = -1, bg = -1, aq = -1;
  float closing = 0.0f, opening = 0.0f, limit = 0.0f;
  ASSERT_EQ(quillbay->GetShutterSettings(type, mode, bg, aq, closing, opening, limit), 0);
  EXPECT_EQ(mode, 2);
  EXPECT_FLOAT_EQ(closing, 0.02f);
  ASSERT_EQ(quillbay->SetShutter(1), 0);
  EXPECT_EQ(SimState().shutter_open, 1);
  ASSERT_EQ(quillbay->SetPort(2, true), 0);
  EXPECT_EQ(SimState().port_outputs, 0x10u);
  tarvo_sim_quillbay_set_port_input(0, 1);
  bool on = false;
  ASSERT_EQ(quillbay->GetPort(3, on), 0);
  EXPECT_TRUE(on);
  EXPECT_TRUE(quillbay->IsPresent(5));
  tarvo_sim_quillbay_set_present(0, 5, 0);
  EXPECT_FALSE(quillbay->IsAccessoryPresent());
  EXPECT_TRUE(quillbay->IsPresent(0));
  tarvo_sim_quillbay_set_present(0, 0, 0);
  EXPECT_FALSE(quillbay->IsPresent(0));
}

TEST_F(QuillbayDrives, TheCameraHandsTheSpectrographItsBusAndClosesItsShutter) {
  micro->SetAccessory(std::make_unique<Quillbay>(nullptr, 1));
  Quillbay* held = micro->Spectrograph();
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(held->Record->I2C, &micro->MicroI2C());
  EXPECT_EQ(held->Record->AdapterFlag, 0);
  ASSERT_EQ(held->Initialise(), 0);
  ASSERT_EQ(held->SetShutter(1), 0);
  ASSERT_EQ(SimState().shutter_open, 1);
  EXPECT_EQ(micro->SetShutterWord(*TheLibrary().Slot(0).settings), ST_SUCCESS);
  EXPECT_EQ(SimState().shutter_open, 0);
}

}  // namespace
}  // namespace tarvo::test
