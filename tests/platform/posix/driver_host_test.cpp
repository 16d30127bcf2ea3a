// The host services that the stand-in driver calls resolve the words that the
// library put in its blocks, and only while their objects live.
#include "platform/posix/driver_host.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "platform/driver_channel.h"
#include "platform/event.h"

namespace tarvo::platform {
namespace {

// Checks that a word reaches its own event and no other, and that words of dead events, and 0, are
// ignored.
TEST(DriverHost, SetsTheEventThatAWordNamesAndIgnoresOthers) {
  const TarvoDriverHost& host = DriverHost();
  EXPECT_EQ(host.version, 1u);
  Event named(Event::Reset::kManual), bystander(Event::Reset::kManual);
  EXPECT_NE(named.DriverWord(), 0u);
  EXPECT_NE(named.DriverWord(), bystander.DriverWord());

  host.set_event(named.DriverWord());
  EXPECT_TRUE(named.IsSet());
  EXPECT_FALSE(bystander.IsSet());

  std::uint32_t staleWord;
  {
    Event gone(Event::Reset::kManual);
    // The word is a plain number and outlives its Event, so the call after this scope must find
    // that it no longer names anything.
    staleWord = gone.DriverWord();
  }
  host.set_event(staleWord);  // must touch nothing (the sanitizers watch)
  host.set_event(0);
  Event later(Event::Reset::kManual);
  // If a word were handed out again at once, a late call on the old word would set the wrong
  // event.
  EXPECT_NE(later.DriverWord(), staleWord);
  EXPECT_FALSE(bystander.IsSet());
}

TEST(DriverHost, ResolvesAnAddressWordWithinItsBlockWhileItLives) {
  const TarvoDriverHost& host = DriverHost();
  std::vector<std::uint32_t> block(16);
  std::uint32_t word;
  {
    DriverAddress address(block.data(), block.size() * 4);
    word = address.Word();
    EXPECT_NE(word, 0u);
    EXPECT_EQ(host.resolve_address(word, 64), block.data());
    // The block holds 16 x 4 = 64 bytes: a request for 64 just fits, one for 65 is refused.
    EXPECT_EQ(host.resolve_address(word, 65), nullptr);
    Event event(Event::Reset::kManual);
    // A live word of the other kind is refused too: an event is not memory.
    EXPECT_EQ(host.resolve_address(event.DriverWord(), 1), nullptr);
  }
  EXPECT_EQ(host.resolve_address(word, 1), nullptr);
}

TEST(DriverHost, EventWordSetFromAnotherThreadWakesAWaiter) {
  Event done(Event::Reset::kAuto);
  std::thread driver([word = done.DriverWord()] { DriverHost().set_event(word); });
  // The time limit turns a lost wake-up into a failure instead of a hang.
  EXPECT_TRUE(done.Wait(10'000));
  driver.join();
}

}  // namespace
}  // namespace tarvo::platform
