// Without the GPIB bus library the transfers that need it answer ST_GPIB_ERROR
// (this program runs where no such library can be found).
#include <gtest/gtest.h>

#include "tarvo.h"

namespace {

TEST(NoGpibLibrary, TheRawTransfersAnswerTheBusError) {
  char buffer[8] = {};
  EXPECT_EQ(GPIBSend(0, 12, "ES"), ST_GPIB_ERROR);
  EXPECT_EQ(GPIBReceive(0, 12, buffer, sizeof buffer), ST_GPIB_ERROR);
  EXPECT_EQ(GPIBSend(0, 12, nullptr), ST_ARG3_INVALID);
}

}  // namespace
