// The cooler through the controller object: host commands 16 and 17 for a head
// cooled by the controller program, the cooler's DAC and sensor on the I2C bus
// for a head with the I2C sequencer, and the XR4 head's ramp.
#include <gtest/gtest.h>

#include "controller/micro_fixture.h"

namespace tarvo::test {
namespace {

// Checks how a requested temperature becomes a cooler code and how a sensor reading becomes
// degrees and a status. A plain PCI head leaves the work to the controller program through
// commands 16 and 17. Once the sequencer flag is set, the same calls write the DAC with command 27
// and read the sensor with command 28. XR4 heads also read the sensor before a set point is
// written, because the step they may take is measured from the present temperature. The scripted
// card answers through a callback, which tests replace or steer through sensorByte.
constexpr std::uint32_t kAccepted = 0x80000000u;
// Asks for the cooler to be switched off and is exempt from the range check. The controller
// program is sent 999 without the sign, whereas a sequencer head gets DAC code 0.
constexpr std::int32_t kOff = -999;

class MicroCooler : public MicroFixture {
 protected:
  // A PCI camera; range [-80, 20].
  void OpenControllerCooledHead() { OpenPciCamera(); }

  // A head with the I2C sequencer whose sensor reads `sensorByte`.
  void OpenSequencerHead(const std::string& headModel, const std::string& description = "") {
    OpenPciCamera();
    // The identity is changed after opening, so the camera opens as a plain PCI head and just the
    // later calls take the sequencer path. The card's answer and the cleared logs also come after,
    // which keeps the opening's traffic out of the expectations.
    micro_->identity.I2CSequencerFlag = 1;
    micro_->identity.HeadModel = headModel;
    micro_->identity.Description = description;
    card_->answer = [this](const CardLog::Received& r) {
      // An accepted reply echoes the command code with the top bit set; a refusal has that bit
      // clear and carries the status in the next word.
      if (r.command[0] != 28) return CardReply{r.command[0] | kAccepted, 0, 0};
      if (!sensorByte) return CardReply{28, ST_I2C_NO_ACK, 0};  // refused
      return CardReply{28 | kAccepted, *sensorByte, 0};
    };
    log_.commands.clear();
    log_.events.clear();
  }

  // The cooler DAC codes written, in order.
  std::vector<std::uint32_t> DacWrites() const {
    std::vector<std::uint32_t> codes;
    for (const auto& r : CommandsWithCode(27)) {
      // These checks don't stop the test, as the fatal gtest assertions can't be used in a
      // function that returns a value.
      EXPECT_EQ(r.command[1], 0x4Cu);
      EXPECT_EQ(r.command[2], 0x40u);
      codes.push_back(r.command[3]);
    }
    return codes;
  }

  // Looked up at each reply, so a test can change the reading between two calls. While it is
  // empty, sensor reads are refused.
  std::optional<std::uint32_t> sensorByte;
};

TEST_F(MicroCooler, ControllerSetPointGoesAsDacCodeAndOffAs999) {
  OpenControllerCooledHead();
  const struct {
    std::int32_t celsius;
    std::uint32_t code;
  } cases[] = {{-80, 255}, {20, 0}, {-30, 127}, {kOff, 999}};
  // The code is (20 - T) x 255 / 100 with the fraction dropped: -30 gives 127.5 and is sent as
  // 127. Both ends of the range are accepted, and one degree beyond either end is refused before a
  // command goes out.
  for (const auto& c : cases) {
    log_.commands.clear();
    EXPECT_EQ(micro_->SetTemperature(c.celsius), ST_SUCCESS);
    ASSERT_EQ(log_.commands.size(), 1u);
    EXPECT_EQ(log_.commands[0].command, (HostWords{16, c.code, 0, 0})) << c.celsius;
    EXPECT_EQ(micro_->temperature.SetPoint, c.celsius);
  }
  log_.commands.clear();
  EXPECT_EQ(micro_->SetTemperature(-81), ST_TEMP_OUT_OF_RANGE);
  EXPECT_EQ(micro_->SetTemperature(21), ST_TEMP_OUT_OF_RANGE);
  EXPECT_TRUE(log_.commands.empty());

  // The reply lacks the accepted bit, so its second word, 7, comes back as the status.
  card_->answer = [](const CardLog::Received&) { return CardReply{16, 7, 0}; };
  EXPECT_EQ(micro_->SetTemperature(-20), 7u);  // the controller program's own refusal
}

TEST_F(MicroCooler, ControllerReadingIsStableFromTwoBelowToThreeAboveTheSetPoint) {
  OpenControllerCooledHead();
  ASSERT_EQ(micro_->SetTemperature(-30), ST_SUCCESS);
  // T = 20 - 100 x r / 255; stable while trunc(T + 30) lies in -2..3.
  const struct {
    std::uint32_t reading;
    float celsius;
    TarvoStatus status;
  } cases[] = {
      {128, -30.196078f, ST_TEMP_STABILIZED}, {200, -58.431373f, ST_TEMP_NOT_REACHED},
      {118, -26.27451f, ST_TEMP_STABILIZED},  {117, -25.882353f, ST_TEMP_NOT_REACHED},
      {135, -32.941177f, ST_TEMP_STABILIZED}, {136, -33.333332f, ST_TEMP_NOT_REACHED},
  };
  // The readings sit on both sides of each limit. Reading 118 is 3.73 above the set point, which
  // truncates to 3 and is stable; 117 is 4.12 above, truncates to 4 and is not. Below, 135
  // truncates to -2 and 136 to -3.
  for (const auto& c : cases) {
    card_->answer = [&](const CardLog::Received&) {
      return CardReply{17 | kAccepted, c.reading, 0};
    };
    float celsius = 0;
    EXPECT_EQ(micro_->GetTemperature(celsius), c.status) << c.reading;
    EXPECT_FLOAT_EQ(celsius, c.celsius) << c.reading;
  }
  EXPECT_EQ(CommandsWithCode(17).at(0).command, (HostWords{17, 0, 0, 0}));
}

TEST_F(MicroCooler, ControllerWithoutAReadingAnswersOffAtMinus999) {
  OpenControllerCooledHead();
  // The first reply is accepted, but 256 lies outside the 0 to 255 scale; the second is refused
  // outright. Both count as no reading.
  const CardReply replies[] = {{17 | kAccepted, 256, 0}, {17, ST_HARDWARE_ERROR, 0}};
  for (const CardReply& reply : replies) {
    card_->answer = [&](const CardLog::Received&) { return reply; };
    float celsius = 0;
    EXPECT_EQ(micro_->GetTemperature(celsius), ST_TEMP_OFF);
    EXPECT_EQ(celsius, -999.0f);
  }
}

TEST_F(MicroCooler, SequencerHeadSetPointGoesToTheCoolerDacOfItsFamily) {
  OpenSequencerHead("DV420");
  EXPECT_EQ(micro_->SetTemperature(-20), ST_SUCCESS);
  micro_->SetTemperatureOffset(0x105);  // only the low byte: 5
  EXPECT_EQ(micro_->SetTemperature(-20), ST_SUCCESS);
  EXPECT_EQ(micro_->SetTemperature(kOff), ST_SUCCESS);
  EXPECT_EQ(micro_->SetTemperature(-81), ST_TEMP_OUT_OF_RANGE);
  // A degree is worth 1.54 codes here: -20 gives 75.24, and an offset of 5 adds 7.7 to make 82.94,
  // both cut to whole codes. The refused -81 writes nothing, so four calls leave three codes.
  EXPECT_EQ(DacWrites(), (std::vector<std::uint32_t>{75, 82, 0}));
  EXPECT_EQ(log_.events, (std::vector<std::string>{"command 27", "SetCoolerSetPoint -20 -20",
                                                   "command 27", "SetCoolerSetPoint -20 -20",
                                                   "command 27", "SetCoolerSetPoint -999 -20"}));

  // The old controller goes before the log is emptied, so nothing it does on the way out can reach
  // the second head's expectations.
  micro_.reset();
  log_ = {};
  OpenSequencerHead("DV420", "Tarvo Dexbox");
  micro_->SetTemperatureOffset(9);  // the Dexbox code ignores it
  EXPECT_EQ(micro_->SetTemperature(0), ST_SUCCESS);
  EXPECT_EQ(DacWrites(), (std::vector<std::uint32_t>{154}));
}

TEST_F(MicroCooler, SequencerHeadReadsTheSensorTwiceAndAnswersTheMonitorsStatus) {
  OpenSequencerHead("DV420");
  micro_->SetTemperatureOffset(-3);
  // Planted by hand: a sequencer head reports this stored status and does not compare the reading
  // with the set point itself.
  micro_->temperature.Status = ST_TEMP_STABILIZED;
  sensorByte = 100;
  float celsius = 0;
  EXPECT_EQ(micro_->GetTemperature(celsius), ST_TEMP_STABILIZED);
  EXPECT_FLOAT_EQ(celsius, -41.36f);  // 100 x -0.649 + 26.54 - 3
  const auto reads = CommandsWithCode(28);
  ASSERT_EQ(reads.size(), 2u);
  EXPECT_EQ(reads[1].command, (HostWords{28, 0x4C, 0x40, 0}));

  // A failed reading is not the last good one's status.
  sensorByte.reset();
  // The stored status still says stabilized, so the failure must override it. A controller-cooled
  // head answers ST_TEMP_OFF in the same situation.
  EXPECT_EQ(micro_->GetTemperature(celsius), ST_HARDWARE_ERROR);
  EXPECT_EQ(celsius, -999.0f);
}

TEST_F(MicroCooler, Xr4HeadStepsTowardsItsSetPointFromWhereItIs) {
  OpenSequencerHead("XR4-2");
  micro_->SetCoolerLimits(10, -20);
  sensorByte = 118;  // -50.042 degrees
  // -80 is more than the 10 degree limit away from -50.042, so the head is sent to -60.042, kept
  // as -60. The sensor byte doesn't change, so the next call measures from -50.042 again and
  // reaches -55 directly.
  EXPECT_EQ(micro_->SetTemperature(-80), ST_SUCCESS);
  EXPECT_EQ(micro_->temperature.SetPoint, -60);
  EXPECT_EQ(micro_->SetTemperature(-55), ST_SUCCESS);  // within one step
  EXPECT_EQ(micro_->temperature.SetPoint, -55);
  // Codes of -60 (136.84) and -55 (129.14).
  EXPECT_EQ(DacWrites(), (std::vector<std::uint32_t>{136, 129}));
}

TEST_F(MicroCooler, Xr4HeadColderThanIdleIsWarmedBeforeItIsSwitchedOff) {
  OpenSequencerHead("xr4");
  micro_->SetCoolerLimits(10, -20);
  sensorByte = 118;  // -50.042: colder than the idle temperature
  // Success here doesn't mean off. The head is colder than -20, so this call only warms it by one
  // step, from -50.042 to -40, and a later call has to finish the job.
  EXPECT_EQ(micro_->SetTemperature(kOff), ST_SUCCESS);
  EXPECT_EQ(micro_->temperature.SetPoint, -40);  // a step towards 20
  sensorByte = 60;                               // -12.4: warm enough
  EXPECT_EQ(micro_->SetTemperature(kOff), ST_SUCCESS);
  EXPECT_EQ(micro_->temperature.SetPoint, kOff);
  EXPECT_EQ(DacWrites(), (std::vector<std::uint32_t>{106, 0}));
  EXPECT_EQ(log_.events.back(), "SetCoolerSetPoint -999 -20");
}

TEST_F(MicroCooler, Xr4HeadWithoutAReadingIsLeftAsItWas) {
  OpenSequencerHead("XR4");
  micro_->temperature.SetPoint = -60;
  // sensorByte was never set, so the reads fail. With no present temperature neither a step nor
  // the switch-off can be judged, and the old set point has to survive both calls.
  EXPECT_EQ(micro_->SetTemperature(-80), ST_HARDWARE_ERROR);
  EXPECT_EQ(micro_->SetTemperature(kOff), ST_HARDWARE_ERROR);
  EXPECT_TRUE(DacWrites().empty());
  EXPECT_EQ(micro_->temperature.SetPoint, -60);
  for (const std::string& event : log_.events)
    EXPECT_EQ(event.find("SetCoolerSetPoint"), std::string::npos);
}

TEST_F(MicroCooler, Xr4StepLimitComesFromTheSettingsWithoutARampCommand) {
  OpenSequencerHead("XR4");
  micro_->SetCoolerLimits(5, -20);
  EXPECT_TRUE(log_.commands.empty());
  sensorByte = 118;
  // With a limit of 5, the step from -50.042 ends at -55 instead of -60.
  EXPECT_EQ(micro_->SetTemperature(-80), ST_SUCCESS);
  EXPECT_EQ(micro_->temperature.SetPoint, -55);
  micro_->SetCoolerLimits(0, -20);  // not a rate: 10
  EXPECT_EQ(micro_->temperature.StepLimit, 10);
}

}  // namespace
}  // namespace tarvo::test
