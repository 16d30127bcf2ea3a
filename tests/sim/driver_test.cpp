// The driver's devices, control codes and registry value.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "sim/sim_test_driver.h"
#include "sim_control.h"

namespace tarvo::simtest {
namespace {

// Checks the simulated driver through its C entry points and through the Driver test wrapper:
// device names, control codes, the registry value, injected failures and concurrent callers. Each
// test first attaches its own list of cards, because the simulator's card state is shared by the
// whole process and a new attach replaces what an earlier test left. Handles and Driver objects
// are opened only after that, since replacing the cards makes older handles fail.
int OpenByName(const char* name) { return tarvo_driver_open(name, TestHost()); }

TEST(Driver, DevicesFollowTheAttachedCards) {
  ASSERT_EQ(tarvo_sim_attach("pci-classic, pci-classic"), 1);
  EXPECT_EQ(tarvo_sim_card_count(), 2);
  int first = OpenByName("\\\\.\\QELTR1");
  int second = OpenByName("\\\\.\\QELTR2");
  EXPECT_GE(first, 0);
  EXPECT_GE(second, 0);
  // With two cards, 3 lies past the end and 0 before the first. The number must also match
  // exactly, so a leading zero, a suffix, a lacking prefix or a lacking number opens nothing.
  for (const char* absent : {"\\\\.\\QELTR3", "\\\\.\\QELTR0", "\\\\.\\QELTR01",
                             "\\\\.\\QELTR95.VXD", "QELTR1", "\\\\.\\QELTR"}) {
    EXPECT_EQ(OpenByName(absent), -1) << absent;
  }
  // Opened without sharing: a second open waits for the first to close.
  EXPECT_EQ(OpenByName("\\\\.\\QELTR1"), -1);
  tarvo_driver_close(first);
  first = OpenByName("\\\\.\\QELTR1");
  EXPECT_GE(first, 0);

  // Replacing the cards leaves the old handles failing.
  ASSERT_EQ(tarvo_sim_attach("pci-classic"), 1);
  std::uint32_t reply[2] = {};
  // A new card now holds the first place, yet the old handle must not reach it.
  EXPECT_EQ(tarvo_driver_control(first, kDriverVersion, nullptr, 0, reply, 8, nullptr), 0);
  tarvo_driver_close(first);
  tarvo_driver_close(second);

  // One unknown name rejects the whole list, and the single card attached before stays.
  EXPECT_EQ(tarvo_sim_attach("pci-classic,no-such-camera"), 0);
  EXPECT_EQ(tarvo_sim_card_count(), 1);
  ASSERT_EQ(tarvo_sim_attach(""), 1);
  EXPECT_EQ(OpenByName("\\\\.\\QELTR1"), -1);
}

TEST(Driver, ServesItsRepliesAndRegistryValue) {
  ASSERT_EQ(tarvo_sim_attach("pci-classic,pci-classic"), 1);
  Driver driver(1);
  ASSERT_TRUE(driver.is_open());
  std::vector<std::uint32_t> out;
  ASSERT_EQ(driver.Control(kDriverVersion, {}, 2, &out), 1);
  EXPECT_EQ(out, (std::vector<std::uint32_t>{20002, 58u << 16 | 1041}));
  ASSERT_EQ(driver.Control(kPciLocation, {}, 3, &out), 1);
  EXPECT_EQ(out, (std::vector<std::uint32_t>{1, 2, 2u << 16}));  // bus, slot, device and function
  // The wrapper's results differ: -1 for an unknown code, 0 for a known code whose call fails.
  EXPECT_EQ(driver.Control(0x222404, {}, 2), -1);                // a code the driver lacks
  EXPECT_EQ(driver.Control(kDriverVersion, {}, 1), 0);           // reply block too small
  EXPECT_FALSE(driver.ReadRegister(kDoorbell));                  // type 0 has no doorbell

  // Two DMA buffers, no larger than the card's DMA memory.
  ASSERT_EQ(driver.Control(kMapDma, {1024 * 256 * 4}, 2, &out), 1);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_NE(out[0], 0u);
  EXPECT_NE(out[1], 0u);
  EXPECT_NE(out[0], out[1]);
  // One byte over the 48 MiB limit, which the registry value below also reports.
  EXPECT_EQ(driver.Control(kMapDma, {48 * 1024 * 1024 + 1}, 2), 0);

  unsigned char value[8] = {};
  std::uint32_t bytes = sizeof value;
  const char* key = "SYSTEM\\CurrentControlSet\\Services\\QELTR\\Parameters";
  ASSERT_EQ(tarvo_driver_registry(key, "DMASizeBYTES", value, &bytes), 1);
  ASSERT_EQ(bytes, 4u);
  // The value is little-endian: 48 MiB is 0x03000000, so only value[3] is nonzero, with 3.
  EXPECT_EQ(value[0] | value[1] << 8 | value[2] << 16 | value[3] << 24, 48 * 1024 * 1024);
  // A null buffer asks only for the size.
  bytes = 0;
  EXPECT_EQ(tarvo_driver_registry(key, "DMASizeBYTES", nullptr, &bytes), 1);
  EXPECT_EQ(bytes, 4u);
  EXPECT_EQ(tarvo_driver_registry("SYSTEM\\Other", "DMASizeBYTES", value, &bytes), 0);
}

TEST(Driver, ControlCodeFailsFromItsNthCallOn) {
  ASSERT_EQ(tarvo_sim_attach("pci-classic"), 1);
  Driver driver;
  // Calls count from 1, so the first succeeds and the second and later ones fail.
  ASSERT_EQ(tarvo_sim_fail_control(0, kDriverVersion, 2), 1);
  EXPECT_EQ(driver.Control(kDriverVersion, {}, 2), 1);
  EXPECT_EQ(driver.Control(kDriverVersion, {}, 2), 0);
  EXPECT_EQ(driver.Control(kDriverVersion, {}, 2), 0);
  EXPECT_EQ(driver.Control(kCardType, {}, 2), 1);  // other codes go on
  // Zero lifts the failure.
  ASSERT_EQ(tarvo_sim_fail_control(0, kDriverVersion, 0), 1);
  EXPECT_EQ(driver.Control(kDriverVersion, {}, 2), 1);
  // Both failed calls count, but the kCardType call does not: 1 + 2 + 1 = 4.
  EXPECT_EQ(tarvo_sim_control_calls(0, kDriverVersion), 4u);
}

// The library's event thread asks the driver while host commands run.
TEST(Driver, CallsFromSeveralThreadsAreSerialised) {
  constexpr std::uint32_t kNotification = 0x2222F0;
  ASSERT_EQ(tarvo_sim_attach("pci-classic"), 1);
  Driver driver;
  std::atomic<bool> done{false};
  std::atomic<int> failed_polls{0};
  std::thread poller([&] {
    while (!done) {
      // Failures are tallied here and checked after the join, on the test's own thread.
      if (driver.Control(kNotification, {}, 2) != 1) ++failed_polls;
      TarvoSimCardState state{};
      tarvo_sim_card_state(0, &state);
    }
  });
  for (int i = 0; i < 200; ++i) {
    std::vector<Reply> replies = driver.Exchange({2, 0, 0, 0});
    ASSERT_EQ(replies.size(), 1u);
    ASSERT_EQ(replies[0][0], 2 | kAccepted);
  }
  // The poller loops until this is set, so it must come before the join.
  done = true;
  poller.join();
  EXPECT_EQ(failed_polls, 0);
  // Only the 200 exchanges count as commands, however often the poller called the driver.
  EXPECT_EQ(tarvo_sim_command_count(0), 200u);
}

}  // namespace
}  // namespace tarvo::simtest
