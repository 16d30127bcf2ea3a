// The intensifier exports on a head without an intensifier, and the MCP
// voltage's calibration line.
#include <gtest/gtest.h>

#include <optional>

#include "api/acquisition_fixture.h"
#include "api/library.h"
#include "api/mcp_voltage.h"
#include "settings/acq_data.h"

namespace tarvo::test {
namespace {

constexpr std::uint32_t kI2CWriteCommand = 27;  // host command code

class PassThroughIntensifier : public AcquiringCamera {};

TEST_F(PassThroughIntensifier, GainAndMcpGatingAreCheckedBeforeAnythingIsSent) {
  const int sent = CommandsWithCode(kI2CWriteCommand);
  EXPECT_EQ(SetGain(256), ST_ARG1_INVALID);
  EXPECT_EQ(SetGain(-1), ST_ARG1_INVALID);
  EXPECT_EQ(SetMCPGating(1), ST_ARG1_INVALID);
  EXPECT_EQ(CommandsWithCode(kI2CWriteCommand), sent);
  EXPECT_EQ(SetMCPGating(255), ST_SUCCESS);
  EXPECT_EQ(SetMCPGating(0), ST_SUCCESS);
  EXPECT_EQ(CommandsWithCode(kI2CWriteCommand), sent + 2);
}

// No chip acknowledges on this card's bus: the gain is kept all the same, the
// gate mode is not, and both count as changed settings.
TEST_F(PassThroughIntensifier, ARefusedGainIsKeptButARefusedGateModeIsNot) {
  CameraSlot& slot = TheLibrary().Slot(0);
  ASSERT_EQ(PrepareAcquisition(), ST_SUCCESS);
  ASSERT_FALSE(slot.settingsChanged.load());
  EXPECT_EQ(SetGain(5), ST_I2C_NO_ACK);
  EXPECT_EQ(slot.settings->Gain, 5);
  EXPECT_TRUE(slot.settingsChanged.load());

  ASSERT_EQ(PrepareAcquisition(), ST_SUCCESS);
  EXPECT_EQ(SetGateMode(2), ST_I2C_NO_ACK);
  EXPECT_EQ(slot.settings->GateMode, 0);
  EXPECT_TRUE(slot.settingsChanged.load());
}

TEST_F(PassThroughIntensifier, AHeadWithoutTheUsbIntensifierLeavesMinusOne) {
  int32_t flag = 7;
  EXPECT_EQ(GetHVflag(&flag), ST_NOT_AVAILABLE);
  EXPECT_EQ(flag, -1);
  int32_t volts = 7;
  EXPECT_EQ(GetMCPVoltage(&volts), ST_NOT_AVAILABLE);
  EXPECT_EQ(volts, -1);
}

struct CalibrationCase {
  std::uint8_t rawLow, rawHigh;
  std::int32_t voltsLow, voltsHigh;
  std::int32_t raw;
  std::optional<std::int32_t> volts;
};

TEST(McpVoltage, FollowsTheLineThroughTheTwoCalibrationPoints) {
  const CalibrationCase cases[] = {
      {50, 250, 100, 900, 100, 300},  // slope 4, offset -100
      {50, 250, 100, 900, 250, 900},
      {0, 255, 0, 1000, 128, 501},    // slope 3.9215686: 501.96 truncated
      {10, 30, 5, 10, 11, 4},         // slope 0.25, offset 5 - 2.5 -> 2; 2.75 + 2 -> 4
      {250, 50, 900, 100, 150, 500},  // the points in either order
      {10, 10, 100, 900, 10, std::nullopt},
  };
  for (const CalibrationCase& c : cases) {
    AcqData s;
    s.MCPRawLow = c.rawLow;
    s.MCPRawHigh = c.rawHigh;
    s.MCPVoltageLow = c.voltsLow;
    s.MCPVoltageHigh = c.voltsHigh;
    EXPECT_EQ(McpVoltageFromRaw(c.raw, s), c.volts) << int{c.rawLow} << " " << c.raw;
  }
}

}  // namespace
}  // namespace tarvo::test
