// The simulated Quillbay as its bus sees it: EEPROM protection, the command
// sequence of a move, motion while the status device is read, and sensors.
#include <gtest/gtest.h>

#include <vector>

#include "accessories/quillbay/sim_quillbay.h"

namespace tarvo::sim {
namespace {

constexpr std::uint8_t kController = 0x10;
constexpr std::uint8_t kStatus = 0x11;
constexpr std::uint8_t kBank0 = 0x68;
constexpr std::uint8_t kBank7 = 0x6F;

void Enable(SimQuillbay& q) {
  const std::uint8_t first[] = {0xFF, 0x02};
  const std::uint8_t second[] = {0xFF, 0x06};
  ASSERT_TRUE(q.BurstWrite(kBank7, first));
  ASSERT_TRUE(q.BurstWrite(kBank7, second));
}

// Commands of a move as the controller expects them; parameters zero.
bool Command(SimQuillbay& q, std::uint8_t code) { return q.Write(kController, code, 0); }

// Reads the busy register until the axes are idle; the number of reads.
int WaitIdle(SimQuillbay& q) {
  int reads = 0;
  while (*q.Read(kStatus, 0xC3) != 0 && reads < 100000) ++reads;
  return reads;
}

TEST(SimQuillbay, EepromTakesWritesOnlyOnceUnprotected) {
  SimQuillbay q({});
  ASSERT_TRUE(q.Write(kBank0, 0x10, 0x33));  // acknowledged ...
  EXPECT_EQ(q.Read(kBank0, 0x10), 0xFF);     // ... but not stored
  Enable(q);
  ASSERT_TRUE(q.Write(kBank0, 0x10, 0x33));
  EXPECT_EQ(q.Read(kBank0, 0x10), 0x33);
  ASSERT_TRUE(q.Write(kBank7, 0xFF, 0x00));  // protected again
  ASSERT_TRUE(q.Write(kBank0, 0x10, 0x44));
  EXPECT_EQ(q.Read(kBank0, 0x10), 0x33);
}

TEST(SimQuillbay, MoveRunsTheCountItWasGiven) {
  SimQuillbay q({});
  // Input slit, one unit forward, single steps (its step-mode command).
  for (const std::uint8_t code : {0x25, 0x22, 0x21, 0x3C, 0x23}) ASSERT_TRUE(Command(q, code));
  EXPECT_GE(WaitIdle(q), 2);  // busy for a few reads however short the move
  EXPECT_EQ(q.Position(1), 1);

  // Wavelength drive, ramped, single steps: ramp 75 (written 74), 479849
  // constant steps: 2 x 75 + 1 + 479849 = 480000.
  ASSERT_TRUE(Command(q, 0x11));
  ASSERT_TRUE(Command(q, 0x0E));
  ASSERT_TRUE(Command(q, 0x38));
  for (const auto& [reg, value] : std::vector<std::pair<int, int>>{
           {0x07, 74}, {0x08, 0}, {0x09, 0}, {0x0A, 0x69}, {0x0B, 0x52}, {0x0C, 0x07}}) {
    ASSERT_TRUE(
        q.Write(kController, static_cast<std::uint8_t>(reg), static_cast<std::uint8_t>(value)));
  }
  ASSERT_TRUE(Command(q, 0x0F));
  WaitIdle(q);
  EXPECT_EQ(q.Position(0), 480000);

  // Wavelength drive, backwards, two units in double steps (its step-mode command).
  for (const std::uint8_t code : {0x11, 0x0D, 0x3A, 0x0F}) ASSERT_TRUE(Command(q, code));
  WaitIdle(q);
  EXPECT_EQ(q.Position(0), 480000 - 4);
}

TEST(SimQuillbay, ControllerRefusesAStartItCannotRun) {
  SimQuillbay q({});
  EXPECT_FALSE(Command(q, 0x0F));  // no first command, no move type
  for (const std::uint8_t code : {0x11, 0x39, 0x0F}) ASSERT_TRUE(Command(q, code));
  // The filter wheel shares the drive's group, which is still busy.
  for (const std::uint8_t code : {0x11, 0x39}) ASSERT_TRUE(Command(q, code));
  EXPECT_FALSE(Command(q, 0x14));
  EXPECT_FALSE(Command(q, 0x99));  // no such command
}

TEST(SimQuillbay, StopLeavesTheMotorWhereTheSensorChanged) {
  SimQuillbay q({});
  q.SetPosition(0, -100);  // below a hole-2 window (-50 .. -1)
  ASSERT_TRUE(Command(q, 0x11));
  ASSERT_TRUE(Command(q, 0x0E));
  ASSERT_TRUE(Command(q, 0x38));
  ASSERT_TRUE(q.Write(kController, 0x0A, 0xE8));  // 1000 constant steps
  ASSERT_TRUE(q.Write(kController, 0x0B, 0x03));
  ASSERT_TRUE(Command(q, 0x0F));
  while ((*q.Read(kStatus, 0x01) & 0x02) == 0) {
  }
  ASSERT_TRUE(Command(q, 0x10));
  EXPECT_EQ(q.Position(0), -50);
  EXPECT_FALSE(q.Running(0));
}

TEST(SimQuillbay, SensorsTellWhereEachAxisStands) {
  SimQuillbay q({});
  const auto sensor = [&](int axis, std::int32_t position, std::uint8_t reg) {
    q.SetPosition(axis, position);
    return *q.Read(kStatus, reg);
  };
  EXPECT_EQ(sensor(0, 100, 0x01), 0x01);     // outside both holes
  EXPECT_EQ(sensor(0, -2000, 0x01), 0x00);   // in hole 1 (and between hole-2 windows)
  EXPECT_EQ(sensor(0, 477990, 0x01), 0x02);  // hole 1 a turn on, in a hole-2 window
  EXPECT_EQ(sensor(1, -1, 0x81), 0x00);
  EXPECT_EQ(sensor(1, 0, 0x81), 0x01);
  EXPECT_EQ(sensor(4, 7000, 0xA1), 0x01);  // stopped at its end stop
  EXPECT_EQ(q.Position(4), 5000);
  EXPECT_EQ(sensor(2, 800, 0x40), 10);
  EXPECT_EQ(sensor(2, 4800 - 160, 0x40), 8);  // filter 1's window a turn on
  EXPECT_EQ(sensor(2, 400, 0x40), 0);
  EXPECT_EQ(sensor(3, 80, 0x60), 0x00);  // port true
  EXPECT_EQ(sensor(3, 0, 0x60), 0x01);
  q.SetPresent(3, false);
  EXPECT_EQ(*q.Read(kStatus, 0x60), 0x03);
  q.SetPresent(5, false);
  q.SetPortInput(true);
  EXPECT_EQ(*q.Read(kStatus, 0x23), 0x0C);
  q.StickSensor(1, true);
  q.SetPosition(1, -300);
  EXPECT_EQ(*q.Read(kStatus, 0x81), 0x01);  // stuck as it was at 0
}

}  // namespace
}  // namespace tarvo::sim
