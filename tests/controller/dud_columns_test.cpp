/*
 * Checks that a text list becomes column numbers: commas separate entries, reversed ranges are
 * turned round, entries that are malformed or leave the sensor are dropped whole, and the result
 * stops at the given room.
 */
#include <gtest/gtest.h>

#include "controller/dud_columns.h"

namespace tarvo::test {
namespace {

using Columns = std::vector<std::int32_t>;

TEST(DudColumns, ListsColumnsAndRangesWithinTheSensor) {
  EXPECT_EQ(ParseDudColumns("5,10-12,0-3", 1024, 256), (Columns{5, 10, 11, 12}));
  EXPECT_EQ(ParseDudColumns(" 7 , 3-1", 1024, 256), (Columns{7, 1, 2, 3}));
  EXPECT_EQ(ParseDudColumns("1020-1025,1024", 1024, 256), (Columns{1024}));  // past the edge
  EXPECT_EQ(ParseDudColumns("x,4-,-2,9", 1024, 256), (Columns{9}));          // not numbers
  EXPECT_EQ(ParseDudColumns("", 1024, 256), Columns{});
  EXPECT_EQ(ParseDudColumns("1-1000", 1024, 256).size(), 256u);  // the list's room
}

}  // namespace
}  // namespace tarvo::test
