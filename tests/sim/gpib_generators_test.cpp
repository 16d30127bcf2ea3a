// The simulated GPIB bus and its delay generators, driven by the bus calls as
// a client would make them: each model takes only its own texts, answers its
// error status, and the bus refuses what a real one would.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "gpib_sim_control.h"

extern "C" {
void SendIFC(int32_t board);
void EnableRemote(int32_t board, const uint16_t* list);
void Send(int32_t board, uint16_t address, const void* data, int32_t count, int32_t endMode);
void Receive(int32_t board, uint16_t address, void* buffer, int32_t count, int32_t termination);
extern int32_t ibsta;
extern int32_t iberr;
extern int32_t ibcntl;
}

namespace {

constexpr int32_t kError = 0x8000;
constexpr int32_t kEnd = 0x2000;

void SendLine(uint16_t address, const std::string& text) {
  Send(0, address, text.data(), static_cast<int32_t>(text.size()), 1);
}

std::string Answer(uint16_t address) {
  char buffer[32] = {};
  Receive(0, address, buffer, sizeof buffer - 1, 0x100);
  return std::string(buffer, static_cast<std::size_t>(ibcntl));
}

struct Gate {
  int64_t delay = -1;
  int64_t width = -1;
};

Gate GateAt(int address) {
  Gate g;
  EXPECT_EQ(tarvo_sim_gpib_gate(address, &g.delay, &g.width), 1);
  return g;
}

class SimGpib : public ::testing::Test {
 protected:
  void SetUp() override { tarvo_sim_gpib_clear(); }
  void TearDown() override { tarvo_sim_gpib_clear(); }
};

TEST_F(SimGpib, EachModelSetsItsGateFromItsOwnTexts) {
  ASSERT_EQ(tarvo_sim_gpib_attach(3, TARVO_SIM_GPIB_DT), 1);
  ASSERT_EQ(tarvo_sim_gpib_attach(4, TARVO_SIM_GPIB_START_END), 1);
  ASSERT_EQ(tarvo_sim_gpib_attach(5, TARVO_SIM_GPIB_SCPI), 1);
  SendLine(3, "dt 5,1,1500e-9");
  SendLine(3, "DT 6,5,25000e-12");
  SendLine(4, "C\nC0000000002\n");
  SendLine(4, "D\nD0000000007\n");
  SendLine(5, ":pulse1:delay 3.25e-09");
  SendLine(5, ":PULSE1:WIDTH 1e-9");
  EXPECT_EQ(GateAt(3).delay, 1500000);
  EXPECT_EQ(GateAt(3).width, 25000);
  EXPECT_EQ(GateAt(4).delay, 2000);
  EXPECT_EQ(GateAt(4).width, 5000);
  EXPECT_EQ(GateAt(5).delay, 3250);
  EXPECT_EQ(GateAt(5).width, 1000);
  EXPECT_EQ(tarvo_sim_gpib_text_count(), 6);
  char text[32];
  int address = 0;
  EXPECT_EQ(tarvo_sim_gpib_text(2, &address, text, sizeof text), 14);
  EXPECT_EQ(address, 4);
  EXPECT_STREQ(text, "C\nC0000000002\n");
}

// A text of another model is not understood: the error status says so once,
// and the gate stays.
TEST_F(SimGpib, AnUnknownCommandShowsInTheErrorStatusOnce) {
  ASSERT_EQ(tarvo_sim_gpib_attach(4, TARVO_SIM_GPIB_START_END), 1);
  SendLine(4, "dt 5,1,1500e-9");
  SendLine(4, "ES");
  EXPECT_EQ(Answer(4), "1\r\n");
  EXPECT_EQ(ibsta & kEnd, kEnd);
  SendLine(4, "ES");
  EXPECT_EQ(Answer(4), "0\r\n");
  EXPECT_EQ(GateAt(4).delay, 0);
  EXPECT_EQ(tarvo_sim_gpib_delay_count(4), 0);
}

TEST_F(SimGpib, TheBusRefusesMissingBoardsListenersAndAnswers) {
  ASSERT_EQ(tarvo_sim_gpib_attach(12, TARVO_SIM_GPIB_DT), 1);
  SendIFC(1);
  EXPECT_EQ(ibsta & kError, kError);
  EXPECT_EQ(iberr, 7);  // no such board
  const uint16_t listeners[] = {13, 0xFFFF};
  EnableRemote(0, listeners);
  EXPECT_EQ(iberr, 2);  // no listener
  SendLine(13, "ES");
  EXPECT_EQ(ibsta & kError, kError);
  EXPECT_EQ(iberr, 2);
  char buffer[4];
  Receive(0, 12, buffer, sizeof buffer, 0x100);  // nothing was asked
  EXPECT_EQ(ibsta & kError, kError);
  EXPECT_EQ(ibcntl, 0);
  // An answer longer than the read stays for the next one.
  SendLine(12, "es");
  Receive(0, 12, buffer, 1, 0x100);
  EXPECT_EQ(ibcntl, 1);
  EXPECT_EQ(ibsta & kEnd, 0);
  EXPECT_EQ(Answer(12), "\r\n");
}

}  // namespace
