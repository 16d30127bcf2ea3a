#include <gtest/gtest.h>

#include <vector>

#include "head/number_lists.h"

namespace tarvo {
namespace {

TEST(NumberLists, PairFormNeedsASeparatorOtherThanBlanks) {
  EXPECT_EQ(ReadIntegerList("1024x512", 2), (std::vector<std::int64_t>{1024, 512}));
  EXPECT_EQ(ReadIntegerList("1024 x 512", 2), (std::vector<std::int64_t>{1024, 512}));
  EXPECT_EQ(ReadIntegerList("26,26", 2), (std::vector<std::int64_t>{26, 26}));
  EXPECT_EQ(ReadIntegerList("1024 512", 2), (std::vector<std::int64_t>{1024}));
  EXPECT_EQ(ReadIntegerList("8, -3;7  /9", 4), (std::vector<std::int64_t>{8, -3, 7, 9}));
  EXPECT_EQ(ReadRealList("26.5 x 13.25", 2), (std::vector<double>{26.5, 13.25}));
  EXPECT_TRUE(ReadIntegerList("ERROR", 2).empty());
}

TEST(NumberLists, CommaFormStopsAtTheFirstNumberThatDoesNotFollow) {
  EXPECT_EQ(ReadCommaRealList("16,1,2, 16,32", 5), (std::vector<double>{16, 1, 2, 16, 32}));
  EXPECT_EQ(ReadCommaRealList("16,1;2", 5), (std::vector<double>{16, 1}));
  EXPECT_EQ(ReadCommaRealList("1.5e-3,+2", 5), (std::vector<double>{1.5e-3, 2}));
  EXPECT_EQ(ReadCommaRealList("16 ,1", 5), (std::vector<double>{16}));
}

TEST(NumberLists, LeadingInteger) {
  EXPECT_EQ(LeadingInteger("  13 rows"), 13);
  EXPECT_EQ(LeadingInteger("-7"), -7);
  EXPECT_EQ(LeadingInteger("x1"), 0);
}

}  // namespace
}  // namespace tarvo
