// The camera-bus spectrograph on a simulated camera, both generations: each
// drive homes from an unknown position and then reaches what was asked, as
// the simulated motors show; the state it keeps in the EEPROM and in
// spectrograph.ini; and its answers when a move, a read or a wait fails.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <limits>
#include <memory>

#include "accessories/zpt/zpt_control.h"
#include "accessories/zpt/zpt_sim_control.h"
#include "api/library.h"
#include "api/simulated_camera.h"
#include "api/zpt_entries.h"
#include "controller/micro.h"
#include "platform/ini_file.h"
#include "tarvo.h"

namespace tarvo::test {
namespace {

using accessories::ZPTControl;
using Image = std::array<std::uint8_t, TARVO_SIM_ZPT_EEPROM_BYTES>;

constexpr int kAperture = 1;
constexpr int kWave = 2;
constexpr double kPorts = 2.0;    // first generation
constexpr double kStepper = 4.5;  // second generation
// Bank offsets in the image and the registers the spectrograph keeps its state in.
constexpr std::size_t kMain = 0, kApertures = 256, kSpeeds = 512;
constexpr std::size_t kPositionAt = kMain + 0xEA, kWavelengthAt = kMain + 0xEE;
constexpr std::size_t kApertureAt = kApertures + 0x00, kParkAt = kSpeeds + 0x10;

// Step positions of the default record (y = x / 2000 at 1200 lines/mm), by hand:
// trunc(asin(y) * 180 / pi * 2000 + 0.5).
constexpr std::int32_t kSteps500nm = 28955;  // y = 0.25
constexpr std::int32_t kSteps300nm = 17254;  // y = 0.15
// The default record's aperture positions.
constexpr std::array<std::int32_t, 4> kAperturePositions{1000, 4000, 8000, 20000};

std::int32_t IntAt(const Image& image, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value |= std::uint32_t{image[at + i]} << (8 * i);
  return static_cast<std::int32_t>(value);
}
float FloatAt(const Image& image, std::size_t at) {
  const auto bits = static_cast<std::uint32_t>(IntAt(image, at));
  float value = 0.0f;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}
void PutInt(Image& image, std::size_t at, std::int32_t value) {
  for (std::size_t i = 0; i < 4; ++i) {
    image[at + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i));
  }
}
void PutFloat(Image& image, std::size_t at, float value) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  PutInt(image, at, static_cast<std::int32_t>(bits));
}

class ZptSpectrograph : public SimulatedCamera, public ::testing::WithParamInterface<double> {
 protected:
  void SetUp() override {
    SimulatedCamera::SetUp();
    Attach("pci-classic");
    ASSERT_EQ(Initialize(ConfigDir().c_str()), ST_SUCCESS);
  }
  void TearDown() override {
    zpt_.reset();
    SimulatedCamera::TearDown();
  }

  Micro& Controller() { return *TheLibrary().Slot(0).micro; }
  // The default record with `change` applied, attached as generation `version`.
  void AttachSpectrograph(double version, void (*change)(Image&) = nullptr) {
    ASSERT_EQ(tarvo_sim_zpt_attach(0, version, nullptr), 1);
    if (change != nullptr) {
      Image image = Eeprom();
      change(image);
      ASSERT_EQ(tarvo_sim_zpt_attach(0, version, image.data()), 1);
    }
    zpt_ = std::make_unique<ZPTControl>(Controller());
  }
  // The answer Initialise gives for the default record's speed values (2 and 14):
  // a controller program before version 10 wants both at 1.
  std::int32_t DefaultInitialiseAnswer(double version) {
    if (version > 3.0) return 0;
    return Controller().GetFirmwareVersion().ProgramVersion >= 10 ? 0 : ST_SPECTROGRAPH_ERROR;
  }
  void StartFromEeprom(double version, void (*change)(Image&) = nullptr) {
    AttachSpectrograph(version, change);
    ASSERT_EQ(zpt_->Initialise(nullptr), DefaultInitialiseAnswer(version));
  }
  Image Eeprom() const {
    Image image{};
    EXPECT_EQ(tarvo_sim_zpt_eeprom(0, image.data()), 1);
    return image;
  }
  std::int32_t Position(int drive) const {
    std::int32_t position = 0;
    EXPECT_EQ(tarvo_sim_zpt_position(0, drive, &position), 1);
    return position;
  }
  std::int32_t TurretGrating() const {
    std::int32_t grating = 0;
    EXPECT_EQ(tarvo_sim_zpt_grating(0, &grating), 1);
    return grating;
  }

  std::unique_ptr<ZPTControl> zpt_;
};

INSTANTIATE_TEST_SUITE_P(BothGenerations, ZptSpectrograph, ::testing::Values(kPorts, kStepper),
                         [](const auto& generation) {
                           return generation.param > 3.0 ? std::string("Stepper")
                                                         : std::string("Ports");
                         });

TEST_P(ZptSpectrograph, WavelengthDriveHomesFromAnUnknownPositionThenReachesEachWavelength) {
  StartFromEeprom(GetParam());
  ASSERT_EQ(IntAt(Eeprom(), kPositionAt), 255);  // unknown
  ASSERT_EQ(Position(kWave), 50000);

  EXPECT_EQ(zpt_->SetWavelength(500.0f), 0);
  EXPECT_EQ(Position(kWave), kSteps500nm);
  EXPECT_EQ(IntAt(Eeprom(), kPositionAt), kSteps500nm);
  EXPECT_FLOAT_EQ(FloatAt(Eeprom(), kWavelengthAt), 500.0f);

  // Downwards: past the target and back up to it.
  EXPECT_EQ(zpt_->SetWavelength(300.0f), 0);
  EXPECT_EQ(Position(kWave), kSteps300nm);
  float wavelength = 0.0f;
  EXPECT_EQ(zpt_->GetWavelength(&wavelength), 0);
  EXPECT_FLOAT_EQ(wavelength, 300.0f);
  EXPECT_EQ(zpt_->Park(1), 0);
  EXPECT_EQ(Position(kWave), 0);
  EXPECT_EQ(IntAt(Eeprom(), kPositionAt), 0);
}

TEST_P(ZptSpectrograph, TurretTurnsToTheAskedGratingAndReportsIt) {
  StartFromEeprom(GetParam());
  ASSERT_EQ(TurretGrating(), 1);
  EXPECT_EQ(zpt_->SetGrating(2), 0);
  EXPECT_EQ(TurretGrating(), 2);
  std::int32_t grating = 0;
  EXPECT_EQ(zpt_->GetGrating(&grating), 0);
  EXPECT_EQ(grating, 2);
  // The second grating has 600 lines/mm: 400 nm is x = 200, y = 0.1.
  EXPECT_EQ(zpt_->SetWavelength(400.0f), 0);
  EXPECT_EQ(Position(kWave), 11478);
  EXPECT_EQ(zpt_->SetGrating(3), 2);  // the record has two gratings
  EXPECT_EQ(zpt_->HomeGrating(), 0);
  EXPECT_EQ(TurretGrating(), 1);
}

TEST_P(ZptSpectrograph, ApertureDriveHomesFromAnUnknownPositionThenReachesEachAperture) {
  StartFromEeprom(GetParam());
  ASSERT_EQ(Eeprom()[kApertureAt], 255);
  EXPECT_EQ(zpt_->SetAperture(3), 0);
  EXPECT_EQ(Position(kAperture), kAperturePositions[2]);
  EXPECT_EQ(Eeprom()[kApertureAt], 3);
  EXPECT_EQ(zpt_->SetAperture(1), 0);  // downwards
  EXPECT_EQ(Position(kAperture), kAperturePositions[0]);
  std::int32_t aperture = 0;
  EXPECT_EQ(zpt_->GetAperture(&aperture), 0);
  EXPECT_EQ(aperture, 1);
  EXPECT_EQ(zpt_->SetAperture(5), 2);  // the record has four
  EXPECT_EQ(zpt_->HomeAperture(), 0);
  EXPECT_EQ(Position(kAperture), 0);
}

TEST_P(ZptSpectrograph, ParkForShutdownMarksTheDriveSoTheNextMoveHomesFirst) {
  StartFromEeprom(GetParam());
  ASSERT_EQ(zpt_->SetWavelength(500.0f), 0);
  EXPECT_EQ(zpt_->ParkForShutdown(), 0);
  EXPECT_EQ(Eeprom()[kParkAt], 'c');
  EXPECT_EQ(Eeprom()[kApertureAt], 255);
  // A new object, as after the next start: it homes before it moves.
  zpt_ = std::make_unique<ZPTControl>(Controller());
  ASSERT_EQ(zpt_->Initialise(nullptr), DefaultInitialiseAnswer(GetParam()));
  EXPECT_EQ(zpt_->SetWavelength(300.0f), 0);
  EXPECT_EQ(Position(kWave), kSteps300nm);
  EXPECT_EQ(Eeprom()[kParkAt], 0);
}

// A drive whose stored position is unknown, however it is marked, homes first:
// the simulated motor was moved by hand, so only a homing brings it to the target.
// So does a spoilt position that no move could come from.
TEST_P(ZptSpectrograph, StoredUnknownPositionsMakeTheNextMoveHomeFirst) {
  for (std::int32_t mark :
       {255, -1, accessories::kPositionAfterLimit, std::numeric_limits<std::int32_t>::min()}) {
    SCOPED_TRACE(mark);
    StartFromEeprom(GetParam());
    ASSERT_EQ(zpt_->SetWavelength(500.0f), 0);
    ASSERT_EQ(zpt_->Record().WriteInt(mark, 0x68, 0xEA), 0);
    ASSERT_EQ(tarvo_sim_zpt_set_position(0, kWave, 77777), 1);
    EXPECT_EQ(zpt_->SetWavelength(300.0f), 0);
    EXPECT_EQ(Position(kWave), kSteps300nm);
  }
}

TEST_P(ZptSpectrograph, FailedMoveLeavesThePositionUnknownAndTheNextMoveHomes) {
  StartFromEeprom(GetParam());
  ASSERT_EQ(zpt_->SetWavelength(500.0f), 0);
  ASSERT_EQ(tarvo_sim_zpt_jam_motors(0, 1), 1);
  EXPECT_EQ(zpt_->SetWavelength(300.0f), 1);
  EXPECT_EQ(IntAt(Eeprom(), kPositionAt), 255);
  EXPECT_FLOAT_EQ(FloatAt(Eeprom(), kWavelengthAt), -1.0f);
  ASSERT_EQ(tarvo_sim_zpt_jam_motors(0, 0), 1);
  ASSERT_EQ(tarvo_sim_zpt_set_position(0, kWave, 60001), 1);
  EXPECT_EQ(zpt_->SetWavelength(300.0f), 0);
  EXPECT_EQ(Position(kWave), kSteps300nm);

  // The aperture likewise.
  ASSERT_EQ(zpt_->SetAperture(2), 0);
  ASSERT_EQ(tarvo_sim_zpt_jam_motors(0, 1), 1);
  EXPECT_EQ(zpt_->SetAperture(4), 1);
  EXPECT_EQ(Eeprom()[kApertureAt], 255);
  ASSERT_EQ(tarvo_sim_zpt_jam_motors(0, 0), 1);
  EXPECT_EQ(zpt_->SetAperture(4), 0);
  EXPECT_EQ(Position(kAperture), kAperturePositions[3]);
}

// Aperture positions from a spoilt EEPROM, so far apart that no step count
// spans them: the move is refused and the aperture left unknown.
TEST_P(ZptSpectrograph, ApertureMoveNoStepCountSpansIsRefused) {
  StartFromEeprom(GetParam(), [](Image& image) {
    PutInt(image, kApertures + 0x02, std::numeric_limits<std::int32_t>::min());
    PutInt(image, kApertures + 0x06, std::numeric_limits<std::int32_t>::max());
    image[kApertureAt] = 2;
  });
  EXPECT_EQ(zpt_->SetAperture(1), 1);
  EXPECT_EQ(Position(kAperture), 50000);
  EXPECT_EQ(Eeprom()[kApertureAt], 255);
}

TEST_P(ZptSpectrograph, MoveToWhereTheDriveStandsIsNoFailure) {
  StartFromEeprom(GetParam());
  ASSERT_EQ(zpt_->SetWavelength(500.0f), 0);
  EXPECT_EQ(zpt_->SetWavelength(500.0f), 0);
  EXPECT_EQ(Position(kWave), kSteps500nm);
  EXPECT_EQ(IntAt(Eeprom(), kPositionAt), kSteps500nm);
}

// The drive lost steps and stands at (or runs into) its upper limit switch,
// at 400000: the move answers 4 and stores no target. The second generation
// backs off and homes at once.
TEST_P(ZptSpectrograph, LimitSwitchDuringAMoveAnswersFourAndStoresNoTarget) {
  struct Case {
    std::int32_t standsAt;
    float wavelength;
    std::int32_t target;
  };
  // 1000 nm: y = 0.5, 30 degrees.
  for (const Case& c : {Case{400000, 300.0f, kSteps300nm}, Case{395000, 1000.0f, 60000}}) {
    SCOPED_TRACE(c.standsAt);
    StartFromEeprom(GetParam());
    ASSERT_EQ(zpt_->SetWavelength(500.0f), 0);
    ASSERT_EQ(tarvo_sim_zpt_set_position(0, kWave, c.standsAt), 1);
    EXPECT_EQ(zpt_->SetWavelength(c.wavelength), 4);
    const std::int32_t stored = IntAt(Eeprom(), kPositionAt);
    EXPECT_NE(stored, c.target);
    if (GetParam() > 3.0) {
      EXPECT_EQ(stored, 0);
      EXPECT_EQ(Position(kWave), 0);
    } else {
      EXPECT_EQ(stored, 255);
    }
  }
}

TEST_P(ZptSpectrograph, FailedEepromReadAnywhereAnswersOneAndLeavesNoRecord) {
  // The last bank holds only four-byte values (the homing parameters).
  AttachSpectrograph(GetParam());
  ASSERT_EQ(tarvo_sim_zpt_ignore_address(0, 0x6C, 1), 1);
  EXPECT_EQ(zpt_->Initialise(nullptr), 1);
  EXPECT_EQ(zpt_->SetWavelength(500.0f), 5);
  EXPECT_EQ(Position(kWave), 50000);
}

TEST_P(ZptSpectrograph, PolynomialValueOutsideItsRangeMovesNoMotor) {
  StartFromEeprom(GetParam(), [](Image& image) {
    PutFloat(image, kMain + 0x9A + 4 * 3, 0.0f);
    PutFloat(image, kMain + 0x9A + 4 * 4, 1.5f);  // y = 1.5 everywhere
    PutInt(image, kMain + 0x92, 200000);          // MaxPos: no wavelength reaches it
  });
  EXPECT_EQ(zpt_->SetWavelength(0.0f), 1);
  EXPECT_EQ(Position(kWave), 50000);
}

// Only the second generation has a stepper controller to wait for.
using ZptStepperSpectrograph = ZptSpectrograph;

TEST_F(ZptStepperSpectrograph, WaitForAnIdleMotorIsBoundedAndAnswersOne) {
  StartFromEeprom(kStepper);
  ASSERT_EQ(tarvo_sim_zpt_hold_busy(0, 1), 1);
  EXPECT_EQ(zpt_->HomeAperture(), 1);
}

// The record from spectrograph.ini: the state goes to the file, and a homing
// clears the file's park mark and the EEPROM's.
TEST_P(ZptSpectrograph, FileRecordKeepsTheStateInTheFileAndHomingClearsBothParkMarks) {
  AttachSpectrograph(GetParam(), [](Image& image) { image[kParkAt] = 'c'; });
  const std::string path = ConfigFile("spectrograph.ini").string();
  const auto put = [&](const char* section, const char* key, const char* value) {
    ASSERT_TRUE(platform::WriteIniString(section, key, value, path));
  };
  put("Grating", "No of gratings", "2");
  put("Wavelength", "Polynomial Coefficient4", "0.0005");
  put("Wavelength", "Park", "99");
  put("Aperture", "Position1", "3000");
  std::string given = path;
  ASSERT_EQ(zpt_->Initialise(&given), DefaultInitialiseAnswer(GetParam()));
  EXPECT_EQ(given, path);

  EXPECT_EQ(zpt_->Park(1), 0);
  EXPECT_EQ(platform::ReadIniString("Wavelength", "Park", "", 10, path), "0");
  EXPECT_EQ(Eeprom()[kParkAt], 0);
  EXPECT_EQ(Position(kWave), 0);

  EXPECT_EQ(zpt_->SetWavelength(500.0f), 0);
  EXPECT_EQ(Position(kWave), kSteps500nm);
  EXPECT_EQ(platform::ReadIniString("Wavelength", "Current Position", "", 20, path), "28955");
  // Written as "%8g"; the reader drops the blanks.
  EXPECT_EQ(platform::ReadIniString("Wavelength", "Current", "", 20, path), "500");
  EXPECT_EQ(zpt_->SetAperture(1), 0);
  EXPECT_EQ(Position(kAperture), 3000);
  EXPECT_EQ(platform::ReadIniString("Aperture", "Current Aperture", "", 20, path), "1");
  // The EEPROM's copy of the state is left alone.
  EXPECT_EQ(IntAt(Eeprom(), kPositionAt), 255);
}

TEST_P(ZptSpectrograph, MissingFileAnswersOne) {
  AttachSpectrograph(GetParam());
  std::string path = ConfigFile("absent.ini").string();
  EXPECT_EQ(zpt_->Initialise(&path), 1);
  EXPECT_EQ(zpt_->SetGrating(1), 5);
}

// The library's controller marks no spectrograph, so none is made and every
// entry with the spectrograph's own result answers ST_SUCCESS with no transfer.
TEST_F(SimulatedCamera, NoSpectrographObjectWithoutAMarkerAndItsEntriesAnswerSuccess) {
  Attach("pci-classic");
  ASSERT_EQ(tarvo_sim_zpt_attach(0, kStepper, nullptr), 1);
  ASSERT_EQ(Initialize(ConfigDir().c_str()), ST_SUCCESS);
  EXPECT_EQ(TheLibrary().Spectrograph(), nullptr);
  const std::uint32_t before = tarvo_sim_command_count(0);
  float lines = 0.0f;
  float blaze = 0.0f;
  std::int32_t value = 0;
  std::string path = ConfigDir();
  EXPECT_EQ(ZptInitialise(&path), static_cast<std::int32_t>(ST_SUCCESS));
  EXPECT_EQ(ZptSetWavelength(500.0f), static_cast<std::int32_t>(ST_SUCCESS));
  EXPECT_EQ(ZptSetAperture(1), static_cast<std::int32_t>(ST_SUCCESS));
  EXPECT_EQ(ZptGetGratingInfo(1, &lines, &blaze), static_cast<std::int32_t>(ST_SUCCESS));
  EXPECT_EQ(ZptEepromReadInt(&value, 0x68, 0), static_cast<std::int32_t>(ST_SUCCESS));
  EXPECT_EQ(tarvo_sim_command_count(0), before);
  // The motor entries go to the controller whatever the marker.
  std::int32_t busy = -2;
  EXPECT_EQ(ZptMotorBusy(0, &busy), static_cast<std::int32_t>(ST_SUCCESS));
  EXPECT_EQ(busy, 0);
  // The spectrograph entries answer 1 for a camera that is not idle, the motor
  // entries the camera's state.
  ShutDown();
  EXPECT_EQ(ZptSetWavelength(500.0f), 1);
  EXPECT_EQ(ZptMotorBusy(0, &busy), static_cast<std::int32_t>(ST_NOT_INITIALIZED));
  EXPECT_EQ(ZptStepperMove({}, nullptr), static_cast<std::int32_t>(ST_NOT_INITIALIZED));
}

}  // namespace
}  // namespace tarvo::test
