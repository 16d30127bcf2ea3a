// The cooler of a PCI camera whose controller program runs it: set point, on
// and off, readings and their status, and the cooler at ShutDown.
#include <gtest/gtest.h>

#include <vector>

#include "api/acquisition_fixture.h"

namespace tarvo::test {
namespace {

constexpr std::uint32_t kSetCooler = 16;
constexpr std::uint32_t kCoolerOffCode = 999;
// pci-classic's cooling entry: settable 20 to -100, controller range 28 to -100.
constexpr int32_t kHighest = 20;
constexpr int32_t kLowest = -100;
// -30 degrees is (28 + 30) x 255 / 128 = 115.5, sent as 115, which reads back
// as 28 - 128 x 115 / 255 = -29.7255 degrees.
constexpr int32_t kSetPoint = -30;
constexpr std::uint32_t kSetPointCode = 115;
constexpr float kSettledReading = -29.7255f;

class Cooler : public AcquiringCamera {
 protected:
  // Reads until the cooler reports itself stable (the simulated head cools a
  // little with every reading); answers the last status.
  TarvoStatus ReadUntilStable(float& celsius) {
    TarvoStatus status = ST_TEMP_NOT_REACHED;
    for (int reading = 0; reading < 40 && status == ST_TEMP_NOT_REACHED; ++reading) {
      status = GetTemperatureF(&celsius);
    }
    return status;
  }
};

TEST_F(Cooler, SetPointOutsideTheRangeIsRefusedAndKept) {
  int32_t lowest = 0;
  int32_t highest = 0;
  ASSERT_EQ(GetTemperatureRange(&lowest, &highest), ST_SUCCESS);
  EXPECT_EQ(lowest, kLowest);
  EXPECT_EQ(highest, kHighest);
  EXPECT_EQ(SetTemperature(kHighest + 1), ST_ARG1_INVALID);
  EXPECT_EQ(SetTemperature(kLowest - 1), ST_ARG1_INVALID);
  ASSERT_EQ(SetTemperature(kSetPoint), ST_SUCCESS);
  EXPECT_EQ(SetTemperature(kHighest + 1), ST_ARG1_INVALID);
  ASSERT_EQ(CoolerON(), ST_SUCCESS);
  EXPECT_EQ(CardState().cooler_code, kSetPointCode);
}

TEST_F(Cooler, SetPointIsSentOnlyOnceTheCoolerIsOn) {
  const int before = CommandsWithCode(kSetCooler);
  ASSERT_EQ(SetTemperature(kSetPoint), ST_SUCCESS);
  EXPECT_EQ(CommandsWithCode(kSetCooler), before);
  ASSERT_EQ(CoolerON(), ST_SUCCESS);
  EXPECT_EQ(CommandsWithCode(kSetCooler), before + 1);
  EXPECT_EQ(CardState().cooler_code, kSetPointCode);
  EXPECT_EQ(CoolerON(), ST_SUCCESS);
  EXPECT_EQ(CommandsWithCode(kSetCooler), before + 1);
}

TEST_F(Cooler, TemperatureSettlesAtTheSetPoint) {
  ASSERT_EQ(SetTemperature(kSetPoint), ST_SUCCESS);
  ASSERT_EQ(CoolerON(), ST_SUCCESS);
  float celsius = 0.0f;
  EXPECT_EQ(GetTemperatureF(&celsius), ST_TEMP_NOT_REACHED);
  EXPECT_EQ(ReadUntilStable(celsius), ST_TEMP_STABILIZED);
  // Stable from 2 below to 3 above the set point, in whole degrees.
  EXPECT_GT(celsius, kSetPoint - 3.0f);
  EXPECT_LT(celsius, kSetPoint + 4.0f);
  // The head comes to rest where its cooler's code puts it.
  float previous = 0.0f;
  for (int reading = 0; reading < 40 && previous != celsius; ++reading) {
    previous = celsius;
    ASSERT_EQ(GetTemperatureF(&celsius), ST_TEMP_STABILIZED);
  }
  EXPECT_NEAR(celsius, kSettledReading, 1e-3f);
  int32_t whole = 0;
  EXPECT_EQ(GetTemperature(&whole), ST_TEMP_STABILIZED);
  EXPECT_EQ(whole, -29);  // truncated towards 0
}

TEST_F(Cooler, OffIsSentOnceAndTheTemperatureIsStillRead) {
  ASSERT_EQ(CoolerON(), ST_SUCCESS);
  const int before = CommandsWithCode(kSetCooler);
  ASSERT_EQ(CoolerOFF(), ST_SUCCESS);
  EXPECT_EQ(CardState().cooler_code, kCoolerOffCode);
  EXPECT_EQ(CoolerOFF(), ST_SUCCESS);
  EXPECT_EQ(CommandsWithCode(kSetCooler), before + 1);
  float celsius = -999.0f;
  EXPECT_EQ(GetTemperatureF(&celsius), ST_TEMP_OFF);
  EXPECT_GT(celsius, -100.0f);
}

TEST_F(Cooler, NoReadingIsAHardwareError) {
  ASSERT_EQ(CoolerON(), ST_SUCCESS);
  ASSERT_EQ(tarvo_sim_set_fault(0, TARVO_SIM_FAULT_SILENT, 1), 1);
  float celsius = 0.0f;
  EXPECT_EQ(GetTemperatureF(&celsius), ST_HARDWARE_ERROR);
  EXPECT_EQ(celsius, -999.0f);
  ASSERT_EQ(tarvo_sim_set_fault(0, TARVO_SIM_FAULT_SILENT, 0), 1);
}

TEST_F(Cooler, OffThatFailsLeavesTheCoolerOnToBeSwitchedOffAgain) {
  ASSERT_EQ(CoolerON(), ST_SUCCESS);
  ASSERT_EQ(tarvo_sim_set_fault(0, TARVO_SIM_FAULT_SILENT, 1), 1);
  EXPECT_NE(CoolerOFF(), ST_SUCCESS);
  ASSERT_EQ(tarvo_sim_set_fault(0, TARVO_SIM_FAULT_SILENT, 0), 1);
  // Still marked on: the next CoolerOFF sends the off code again.
  const int before = CommandsWithCode(kSetCooler);
  ASSERT_EQ(CoolerOFF(), ST_SUCCESS);
  EXPECT_EQ(CommandsWithCode(kSetCooler), before + 1);
  EXPECT_EQ(CardState().cooler_code, kCoolerOffCode);
}

TEST_F(Cooler, ShutDownSwitchesTheCoolerOffUnlessAskedToKeepIt) {
  EXPECT_EQ(SetCoolerMode(2), ST_ARG1_INVALID);
  ASSERT_EQ(SetTemperature(kSetPoint), ST_SUCCESS);
  ASSERT_EQ(CoolerON(), ST_SUCCESS);
  ASSERT_EQ(SetCoolerMode(1), ST_SUCCESS);
  ASSERT_EQ(ShutDown(), ST_SUCCESS);
  EXPECT_EQ(CardState().cooler_code, kSetPointCode);

  ASSERT_EQ(Initialize(ConfigDir().c_str()), ST_SUCCESS);
  ASSERT_EQ(SetTemperature(kSetPoint), ST_SUCCESS);
  ASSERT_EQ(CoolerON(), ST_SUCCESS);
  ASSERT_EQ(ShutDown(), ST_SUCCESS);
  EXPECT_EQ(CardState().cooler_code, kCoolerOffCode);
}

TEST_F(Cooler, HeadThatLeftItsSetPointIsReportedOnceAndHeldWhereItIs) {
  ASSERT_EQ(SetTemperature(kSetPoint), ST_SUCCESS);
  ASSERT_EQ(CoolerON(), ST_SUCCESS);
  float celsius = 0.0f;
  ASSERT_EQ(ReadUntilStable(celsius), ST_TEMP_STABILIZED);
  // The controller posts "not reached" during an acquisition.
  ASSERT_EQ(tarvo_sim_inject_notification(0, ST_TEMP_NOT_REACHED, 0), 1);
  ASSERT_EQ(SetAcquisitionMode(1), ST_SUCCESS);
  ASSERT_EQ(AcquireAndWait(), static_cast<int32_t>(ST_IDLE));
  const int before = CommandsWithCode(kSetCooler);
  EXPECT_EQ(GetTemperatureF(&celsius), ST_TEMP_OUT_OF_RANGE);
  // The set point became the whole degrees where the head is, sent as
  // (28 - t) x 255 / 128.
  const auto here = static_cast<int32_t>(celsius);
  EXPECT_EQ(CommandsWithCode(kSetCooler), before + 1);
  EXPECT_EQ(CardState().cooler_code, static_cast<std::uint32_t>((28 - here) * 255 / 128));
  EXPECT_NE(GetTemperatureF(&celsius), ST_TEMP_OUT_OF_RANGE);
}

TEST_F(Cooler, ReadingsWaitForTheAcquisitionToEnd) {
  ASSERT_EQ(SetAcquisitionMode(5), ST_SUCCESS);
  ASSERT_EQ(tarvo_sim_hold_images(0, 1), 1);
  ASSERT_EQ(StartAcquisition(), ST_SUCCESS);
  float celsius = 0.0f;
  EXPECT_EQ(GetTemperatureF(&celsius), ST_ACQUIRING);
  EXPECT_EQ(celsius, -999.0f);
  EXPECT_EQ(SetTemperature(kSetPoint), ST_ACQUIRING);
  EXPECT_EQ(CoolerON(), ST_ACQUIRING);
  EXPECT_EQ(AbortAcquisition(), ST_SUCCESS);
}

class CoolerOfAClosedCamera : public SimulatedCamera {};

TEST_F(CoolerOfAClosedCamera, WritesNoTemperature) {
  Attach("pci-classic");
  SelectCameraZero();
  int32_t lowest = 0;
  int32_t highest = 0;
  EXPECT_EQ(GetTemperatureRange(&lowest, &highest), ST_NOT_INITIALIZED);
  EXPECT_EQ(lowest, -999);
  EXPECT_EQ(highest, -999);
  float celsius = 0.0f;
  EXPECT_EQ(GetTemperatureF(&celsius), ST_NOT_INITIALIZED);
  EXPECT_EQ(celsius, -999.0f);
  EXPECT_EQ(CoolerOFF(), ST_NOT_INITIALIZED);
  EXPECT_EQ(WaitForAcquisition(), ST_NO_NEW_DATA);
}

}  // namespace
}  // namespace tarvo::test
