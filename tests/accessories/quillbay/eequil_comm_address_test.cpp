// A communication address other than 16, whose question the POSIX stand-in
// answers "No" (so these run only there: Windows would show the box).
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "accessories/quillbay/eequil_data.h"
#include "record_expectations.h"
#include "sim_quillbay_bus.h"
#include "support/scratch_dir.h"

namespace tarvo::test {
namespace {

using accessories::EEQuilData;

TEST(QuillbayCommAddress, EepromWithAnotherAddressIsNotRead) {
  ScopedFakeClock clock;
  std::vector<std::uint8_t> image = sim::QuillbayFactoryImage(1, 3);
  image[0] = 17;
  SimQuillbayBus bus(image);
  EEQuilData record(&bus, 0);
  EXPECT_EQ(record.ReadEEPROM(), 1);
  EXPECT_EQ(record.CommAddress, 17);  // answered "No"
  EXPECT_EQ(record.IdString, "Tarvo Technology");
  EXPECT_EQ(record.FromEEPROM, 0);
}

TEST(QuillbayCommAddress, FileWithAnotherAddressIsStillRead) {
  const ScratchDir dir;
  const std::string path = dir.File("commadd.ini");
  std::ofstream(path) << "[General]\nCOMMADD=17\nIDSTRING=Tarvo Bench\n";
  EEQuilData record(nullptr, 0);
  std::string completed = path;
  EXPECT_EQ(record.LoadFromFile(completed), 0);
  EXPECT_EQ(record.CommAddress, 17);
  EXPECT_EQ(record.IdString, "Tarvo Bench");
  EXPECT_EQ(record.FromFile, 1);
}

}  // namespace
}  // namespace tarvo::test
