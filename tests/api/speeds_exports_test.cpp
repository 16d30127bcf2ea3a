// The speed, amplifier and information exports on a started pci-classic
// camera: horizontal speeds 1, 2, 16 and 32 us per pixel (16 selected),
// vertical speeds 16 and 32 us per row, one output amplifier.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "api/settings_fixture.h"
#include "tarvo.h"

namespace tarvo::test {
namespace {

// One row of a table of calls that must be refused. The call is stored, not run, so a table can be
// built first and its rows run later, after the settings have been copied; the name tells a
// failing row apart.
struct Refusal {
  std::string name;
  std::function<TarvoStatus()> call;
  TarvoStatus expected;
};

class SpeedExports : public StartedCamera {};

TEST_F(SpeedExports, InvalidIndicesAndPointersAnswerTheirPosition) {
  // The lambdas below hold these by reference, so they must stay in scope until the loop has run
  // the last call.
  int32_t i = 0;
  float f = 0.0f;
  char text[8];
  // A row spoils one argument and keeps the others valid, so the status can only name that
  // argument's position. Amplitude 0 is refused here because this head has no amplitudes; with the
  // sequencer, 0 to 4 exist.
  const std::vector<Refusal> refusals = {
      {"horizontal 4", [] { return SetHorizontalSpeed(4); }, ST_ARG1_INVALID},
      {"horizontal -1", [&] { return GetHorizontalSpeed(-1, &i); }, ST_ARG1_INVALID},
      {"horizontal out", [] { return GetHorizontalSpeed(0, nullptr); }, ST_ARG2_INVALID},
      {"vertical table 1", [&] { return GetVerticalSpeed(1, &i); }, ST_ARG1_INVALID},
      {"vertical 1", [] { return SetVerticalSpeed(1); }, ST_ARG1_INVALID},
      {"hs index 4", [&] { return GetHSSpeed(0, 0, 4, &f); }, ST_ARG3_INVALID},
      {"hs out", [] { return GetHSSpeed(0, 0, 0, nullptr); }, ST_ARG4_INVALID},
      {"hs count out", [] { return GetNumberHSSpeeds(0, 0, nullptr); }, ST_ARG3_INVALID},
      {"hs speed 4", [] { return SetHSSpeed(0, 4); }, ST_ARG2_INVALID},
      {"vs 2", [] { return SetVSSpeed(2); }, ST_ARG1_INVALID},
      {"vs out", [] { return GetVSSpeed(0, nullptr); }, ST_ARG2_INVALID},
      {"recommended out", [&] { return GetFastestRecommendedVSSpeed(&i, nullptr); },
       ST_ARG2_INVALID},
      {"amplitude", [] { return SetVSAmplitude(0); }, ST_ARG1_INVALID},
      {"amplifier 1", [] { return SetOutputAmplifier(1); }, ST_ARG1_INVALID},
      {"clamp 2", [] { return SetBaselineClamp(2); }, ST_ARG1_INVALID},
      {"capacity -1", [] { return SetHighCapacity(-1); }, ST_ARG1_INVALID},
      {"gains out", [] { return GetNumberPreAmpGains(nullptr); }, ST_ARG1_INVALID},
      {"gain 1", [&] { return GetPreAmpGain(1, &f); }, ST_ARG1_INVALID},
      {"gain out", [] { return GetPreAmpGain(0, nullptr); }, ST_ARG2_INVALID},
      {"set gain 1", [] { return SetPreAmpGain(1); }, ST_ARG1_INVALID},
      {"available channel", [&] { return IsPreAmpGainAvailable(4, 0, 0, 0, &i); }, ST_ARG1_INVALID},
      {"available out", [] { return IsPreAmpGainAvailable(0, 0, 0, 0, nullptr); }, ST_ARG5_INVALID},
      {"fan 3", [] { return SetFanMode(3); }, ST_ARG1_INVALID},
      {"description amplifier", [&] { return GetAmpDesc(1, text, 8); }, ST_ARG1_INVALID},
      {"description null", [] { return GetAmpDesc(0, nullptr, 8); }, ST_ARG2_INVALID},
      {"description length", [&] { return GetAmpDesc(0, text, 0); }, ST_ARG3_INVALID},
      {"register dump", [] { return SetRegisterDump(5); }, ST_ARG1_INVALID},
      {"capabilities null", [] { return GetCapabilities(nullptr); }, ST_ARG1_INVALID},
      {"information null", [] { return GetCameraInformation(0, nullptr); }, ST_ARG2_INVALID},
      {"serial null", [] { return GetCameraSerialNumber(nullptr); }, ST_ARG1_INVALID},
      {"pixel size null", [&] { return GetPixelSize(&f, nullptr); }, ST_ARG2_INVALID},
  };
  // A copy by value: Settings() answers a reference to the live record, and a reference kept here
  // would be compared with itself below.
  const AcqData before = Settings();
  for (const Refusal& r : refusals) EXPECT_EQ(r.call(), r.expected) << r.name;
  // The refused setters must leave the earlier selection alone, both the index and the times
  // derived from it.
  EXPECT_EQ(Settings().HSSpeedIndex, before.HSSpeedIndex);
  EXPECT_EQ(Settings().HSTime, before.HSTime);
  EXPECT_EQ(Settings().VSTime, before.VSTime);
  EXPECT_EQ(Settings().OutputAmplifier, before.OutputAmplifier);
}

TEST_F(SpeedExports, TheOlderFunctionsOfferTheConfiguredSpeeds) {
  int32_t number = 0, speed = 0;
  ASSERT_EQ(GetNumberHorizontalSpeeds(&number), ST_SUCCESS);
  EXPECT_EQ(number, 4);
  ASSERT_EQ(GetHorizontalSpeed(3, &speed), ST_SUCCESS);
  EXPECT_EQ(speed, 32);
  // Speeds are listed in microseconds but the times are kept in seconds: index 1 is 2 us, stored
  // as 2e-6 in both the normal and the dummy shift time.
  ASSERT_EQ(SetHorizontalSpeed(1), ST_SUCCESS);
  EXPECT_FLOAT_EQ(Settings().HSTime, 2e-6f);
  EXPECT_FLOAT_EQ(Settings().DummyHSTime, 2e-6f);
  ASSERT_EQ(GetNumberVerticalSpeeds(&number), ST_SUCCESS);
  // The older vertical functions offer a single speed, although the head has 16 and 32 us. Index 1
  // is therefore refused by SetVerticalSpeed and accepted by SetVSSpeed.
  EXPECT_EQ(number, 1);
  ASSERT_EQ(GetVerticalSpeed(0, &speed), ST_SUCCESS);
  EXPECT_EQ(speed, 16);
}

TEST_F(SpeedExports, HorizontalSpeedsOfAHeadWithoutTheSequencer) {
  int32_t number = 0, depth = 0;
  ASSERT_EQ(GetNumberHSSpeeds(3, 5, &number), ST_SUCCESS);  // channel and amplifier unused
  EXPECT_EQ(number, 4);
  // Without the sequencer the channel number is not checked here or in SetADChannel below; with
  // it, GetBitDepth(2) is refused on a head of two channels.
  ASSERT_EQ(GetBitDepth(2, &depth), ST_SUCCESS);
  EXPECT_EQ(depth, 16);
  EXPECT_EQ(SetADChannel(3), ST_SUCCESS);

  // Speeds are handed out rounded to whole microseconds.
  Settings().HSSpeeds[0] = 1.6f;
  float speed = 0.0f;
  ASSERT_EQ(GetHSSpeed(0, 0, 0, &speed), ST_SUCCESS);
  // Rounded to the nearest, not cut off: 1.6 gives 2, where truncation would give 1. Whole numbers
  // are exact in a float, so plain equality is enough.
  EXPECT_EQ(speed, 2.0f);

  ASSERT_EQ(SetHSSpeed(0, 3), ST_SUCCESS);
  EXPECT_EQ(Settings().HSSpeedIndex, 3);
  EXPECT_FLOAT_EQ(Settings().HSTime, 32e-6f);
  // The head has one output, but only the index counts here.
  ASSERT_EQ(SetHSSpeed(1, 1), ST_SUCCESS);
  EXPECT_EQ(Settings().HSSpeedIndex, 1);
  EXPECT_FLOAT_EQ(Settings().HSTime, 2e-6f);
  // Amplifier 1 was accepted but not selected. On a sequencer head the same call does change
  // OutputAmplifier.
  EXPECT_EQ(Settings().OutputAmplifier, 0);
}

TEST_F(SpeedExports, VerticalSpeedsAndTheRecommendedOne) {
  float speed = 0.0f;
  ASSERT_EQ(GetVSSpeed(1, &speed), ST_SUCCESS);
  EXPECT_EQ(speed, 32.0f);
  ASSERT_EQ(SetVSSpeed(1), ST_SUCCESS);
  EXPECT_EQ(Settings().VSSpeedIndex, 1);
  EXPECT_FLOAT_EQ(Settings().VSTime, 32e-6f);

  struct Case {
    // In microseconds, the unit of the vertical speeds it is compared with.
    float normalShift;
    int32_t index;
    float speed;
  };
  // The first speed not faster than the head's normal shift; when all are
  // faster, the last one.
  for (Case c : {Case{10.0f, 0, 16.0f}, Case{16.0f, 0, 16.0f}, Case{20.0f, 1, 32.0f},
                 Case{40.0f, 1, 32.0f}}) {
    // Despite its name this field holds a shift time, not an index. With 20, the 16 us speed is
    // too fast and 32 us is the first that fits, index 1; with 40 both are too fast and the last
    // is taken, also index 1.
    Settings().FastestRecommendedVSIndex = c.normalShift;
    // Reset in each round, since neighbouring cases expect the same answer and a value left over
    // from the previous round would pass.
    int32_t index = -1;
    speed = -1.0f;
    ASSERT_EQ(GetFastestRecommendedVSSpeed(&index, &speed), ST_SUCCESS);
    EXPECT_EQ(index, c.index) << c.normalShift;
    EXPECT_EQ(speed, c.speed) << c.normalShift;
  }
  // With an empty speed list there is no last speed to fall back on, so the call is refused and
  // the caller's index keeps its -1.
  Settings().NumberVSSpeeds = 0;
  int32_t index = -1;
  EXPECT_EQ(GetFastestRecommendedVSSpeed(&index, &speed), ST_NOT_AVAILABLE);
  EXPECT_EQ(index, -1);
}

// A head with the I2C sequencer: channel 0 (16 bits) at 10, 5 and 3 MHz,
// channel 1 at 1 and 0.05 MHz, the conventional amplifier up to 11 MHz, the
// second one up to 3.4 MHz.
TEST_F(SpeedExports, SequencerHeadSpeedsFollowTheChannelAndAmplifier) {
  // A reference, so that the expectations below see what the exports change.
  AcqData& s = Settings();
  s.Vexa = 1;
  s.NumberADChannels = 2;
  // Two outputs make amplifier 1 valid and 2 the first one refused.
  s.NoSensorOutputs = 2;
  s.ADChannels[0].BitDepth = 16;
  s.ADChannels[0].HSSpeeds[0] = {10.0f, 5.0f, 3.0f};
  s.ADChannels[0].NumberHSSpeeds = {3, 3, 3};
  s.ADChannels[1].BitDepth = 14;
  s.ADChannels[1].HSSpeeds[0] = {1.0f, 0.05f};
  s.ADChannels[1].NumberHSSpeeds = {2, 2, 2};
  s.HSSpeedIndex = 0;
  // Must follow the channel tables, from which it builds one list: entries 0 to 2 are 10, 5 and 3
  // MHz, entries 3 and 4 are 1 and 0.05 MHz. HSSpeedIndex counts in this list, not within a
  // channel.
  s.MergeHSSpeeds();

  int32_t number = 0, depth = 0;
  ASSERT_EQ(GetNumberHSSpeeds(0, 1, &number), ST_SUCCESS);
  EXPECT_EQ(number, 1);  // only 3 MHz is below 3.4 MHz
  float speed = 0.0f;
  // The index counts only the speeds the amplifier can use: 0 means 3 MHz here, although that is
  // the channel's third speed. Index 1 is then already past the end.
  ASSERT_EQ(GetHSSpeed(0, 1, 0, &speed), ST_SUCCESS);
  EXPECT_EQ(speed, 3.0f);
  EXPECT_EQ(GetHSSpeed(0, 1, 1, &speed), ST_ARG3_INVALID);
  EXPECT_EQ(GetHSSpeed(2, 0, 0, &speed), ST_ARG1_INVALID);
  EXPECT_EQ(GetHSSpeed(0, 2, 0, &speed), ST_ARG2_INVALID);
  ASSERT_EQ(GetBitDepth(1, &depth), ST_SUCCESS);
  EXPECT_EQ(depth, 14);
  EXPECT_EQ(GetBitDepth(2, &depth), ST_ARG1_INVALID);

  // Channel 1's speeds start after channel 0's three.
  ASSERT_EQ(SetADChannel(1), ST_SUCCESS);
  EXPECT_EQ(s.HSSpeedIndex, 3);
  // Its second speed for the conventional amplifier is merged entry 4.
  ASSERT_EQ(SetHSSpeed(0, 1), ST_SUCCESS);
  EXPECT_EQ(s.HSSpeedIndex, 4);
  EXPECT_EQ(s.OutputAmplifier, 0);
  // Both of channel 1's speeds are below 3.4 MHz, so index 0 is its first, 1 MHz, merged entry 3 +
  // 0 = 3.
  ASSERT_EQ(SetHSSpeed(1, 0), ST_SUCCESS);
  EXPECT_EQ(s.OutputAmplifier, 1);
  EXPECT_EQ(s.HSSpeedIndex, 3);
  // An amplifier beyond the head's two outputs changes nothing.
  EXPECT_EQ(SetHSSpeed(2, 1), ST_ARG1_INVALID);
  EXPECT_EQ(s.OutputAmplifier, 1);
  EXPECT_EQ(s.HSSpeedIndex, 3);

  int32_t amplitudes = 0;
  ASSERT_EQ(GetNumberVSAmplitudes(&amplitudes), ST_SUCCESS);
  EXPECT_EQ(amplitudes, 5);
  // Five amplitudes are numbered 0 to 4, so the count itself is the first invalid index.
  EXPECT_EQ(SetVSAmplitude(4), ST_SUCCESS);
  EXPECT_EQ(SetVSAmplitude(5), ST_ARG1_INVALID);
  s.Vexa = 0;  // the shut-down of this camera knows it as it was opened
}

TEST_F(SpeedExports, AmplifierDescriptionIsCutToTheCallersLength) {
  char text[32];
  // The length includes the terminating zero: 5 leaves room for four characters.
  ASSERT_EQ(GetAmpDesc(0, text, 5), ST_SUCCESS);
  EXPECT_STREQ(text, "Conv");
  Settings().PhotonCountingCCD = 1;
  ASSERT_EQ(GetAmpDesc(0, text, sizeof text), ST_SUCCESS);
  EXPECT_STREQ(text, "Electron Multiplying");
  // The head model outweighs PhotonCountingCCD, which is still 1 here.
  Settings().HeadModel = "DX4240";
  ASSERT_EQ(GetAmpDesc(0, text, sizeof text), ST_SUCCESS);
  EXPECT_STREQ(text, "Conventional");
  // A length of 0 leaves even the first byte alone.
  text[0] = 'x';
  EXPECT_EQ(GetAmpDesc(0, text, 0), ST_ARG3_INVALID);
  EXPECT_EQ(text[0], 'x');
}

TEST_F(SpeedExports, PreAmpGainsOfAHeadWithoutTheSequencer) {
  int32_t gains = 0, available = -1;
  ASSERT_EQ(GetNumberPreAmpGains(&gains), ST_SUCCESS);
  EXPECT_EQ(gains, 1);
  float gain = 0.0f;
  ASSERT_EQ(GetPreAmpGain(0, &gain), ST_SUCCESS);
  EXPECT_EQ(gain, 1.0f);
  // A gain index beyond the only gain is answered with "not available" and success, whereas
  // GetPreAmpGain refuses index 1 as an argument error. The -1 set above shows that the 0 was
  // really written.
  ASSERT_EQ(IsPreAmpGainAvailable(0, 0, 0, 5, &available), ST_SUCCESS);
  EXPECT_EQ(available, 0);
}

TEST_F(SpeedExports, FanModeOfAConventionalHeadSendsNothing) {
  // Compared with a count taken after start-up, which has already sent commands of its own.
  const std::uint32_t before = tarvo_sim_command_count(0);
  EXPECT_EQ(SetFanMode(2), ST_SUCCESS);
  EXPECT_EQ(tarvo_sim_command_count(0), before);
}

TEST_F(SpeedExports, CapabilitiesFillOnlyWhatTheRecordHolds) {
  TarvoCapabilities caps{};
  // A pattern none of the expected values has, so that an untouched entry can be told from one
  // filled with 0.
  std::fill(std::begin(caps.values), std::end(caps.values), 0xEEEEEEEEu);
  // The caller states the size in bytes, the size field included: 12 is 4 for that field and 4 for
  // each of two values, so values[2] must keep its pattern.
  caps.size = 12;
  ASSERT_EQ(GetCapabilities(&caps), ST_SUCCESS);
  EXPECT_EQ(caps.values[0], 47u);
  EXPECT_EQ(caps.values[1], 63u);
  EXPECT_EQ(caps.values[2], 0xEEEEEEEEu);

  // The pixel rate in values[8] depends on this flag: 1 us per pixel gives 1000000 per second
  // here, and 27000000 is expected once the flag is set below.
  ASSERT_EQ(Controller().identity.HighSpeedController, 0);
  caps.size = sizeof caps;
  ASSERT_EQ(GetCapabilities(&caps), ST_SUCCESS);
  EXPECT_EQ(caps.values[3], 4u);        // a conventional head
  EXPECT_EQ(caps.values[8], 1000000u);  // its fastest pixel time is 1 us

  Settings().PhotonCountingCCD = 1;
  Controller().identity.HighSpeedController = 1;
  ASSERT_EQ(GetCapabilities(&caps), ST_SUCCESS);
  EXPECT_EQ(caps.values[3], 3u);  // electron multiplying
  EXPECT_EQ(caps.values[5], 7u | 16u);
  EXPECT_EQ(caps.values[8], 27000000u);
}

TEST_F(SpeedExports, CameraDescriptionRecords) {
  int32_t information = -1;
  ASSERT_EQ(GetCameraInformation(0, &information), ST_SUCCESS);
  EXPECT_EQ(information, 0);  // a PCI camera

  Settings().DIModelBytes = {1, 2, 3};
  Settings().SerialNumber = 0x01020304;
  // Three bytes longer than the record, so that a write past its end lands in the pattern and
  // shows.
  unsigned char record[40];
  std::memset(record, 0xEE, sizeof record);
  ASSERT_EQ(GetDICameraInfo(record), ST_SUCCESS);
  EXPECT_EQ(record[0], 1);
  EXPECT_EQ(record[2], 3);
  // The record is packed: 3 model bytes, the company's name from byte 3, zero-terminated, and the
  // serial number at bytes 33 to 36.
  EXPECT_STREQ(reinterpret_cast<const char*>(record + 3), Settings().Company.c_str());
  // The serial number is stored lowest byte first: 0x01020304 becomes 4, 3, 2, 1.
  const unsigned char serial[] = {4, 3, 2, 1};
  EXPECT_EQ(std::memcmp(record + 33, serial, 4), 0);
  EXPECT_EQ(record[37], 0xEE);  // 37 bytes, no more

  float width = 0.0f, height = 0.0f;
  ASSERT_EQ(GetPixelSize(&width, &height), ST_SUCCESS);
  EXPECT_EQ(width, 26.0f);
  EXPECT_EQ(height, 26.0f);
}

}  // namespace
}  // namespace tarvo::test
