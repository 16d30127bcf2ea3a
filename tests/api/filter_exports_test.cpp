// The data filter exports and Merge on a started camera, and what the filters
// do to the data that GetAcquiredData and its forms hand out.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "api/acquisition_fixture.h"

namespace tarvo::test {
namespace {

// A single track of 251 rows (3 to 253): each binned pixel collects every
// residue of the ramp once, 0 + 1 + ... + 250 = 31375 counts per exposure,
// whatever its column and the exposure, so successive exposures agree and
// the accumulation filter has nothing to correct.
constexpr std::int32_t kTrackPixel = 31375;
// The binned rows run from 3 to 253, which is 253 - 3 + 1 = 251 rows in one bin of 251, so a frame
// is a single row of binned pixels. It has to describe the same area that UseTrack sets on the
// camera, since the tests size their buffers from it.
const RampArea kTrack{1, kWidth, 3, 253, 1, 251};

// Centre 128 and height 251 give rows 128 - 125 = 3 to 128 + 125 = 253, the rows of kTrack. A
// failed ASSERT here leaves only this helper: the test is marked as failed but goes on running.
void UseTrack() {
  ASSERT_EQ(SetReadMode(3), ST_SUCCESS);
  ASSERT_EQ(SetSingleTrack(128, 251), ST_SUCCESS);
  ASSERT_EQ(SetSingleTrackHBin(1), ST_SUCCESS);
}

class FilterExports : public AcquiringCamera {};

TEST_F(FilterExports, InitializeStartsWithoutFilterAndChecksArgumentsByPosition) {
  // A value that is no filter mode, so a getter that reports success without writing would be
  // noticed.
  int32_t mode = -1;
  ASSERT_EQ(GetFilterMode(&mode), ST_SUCCESS);
  EXPECT_EQ(mode, 0);
  EXPECT_EQ(GetFilterMode(nullptr), ST_ARG1_INVALID);
  EXPECT_EQ(SetFilterMode(3), ST_ARG1_INVALID);
  struct Case {
    int32_t p1;
    float p2;
    int32_t p3;
    float p4;
    int32_t p5;
    int32_t p6;
    TarvoStatus status;
  };
  // The first six rows each spoil one argument of the set 3, 2.25, 5, 1.5, 10, 200, so the status
  // must name that argument's position. The last row is accepted.
  for (const Case& c : {Case{0, 2.25f, 5, 1.5f, 10, 200, ST_ARG1_INVALID},
                        Case{3, -1.0f, 5, 1.5f, 10, 200, ST_ARG2_INVALID},
                        Case{3, 2.25f, 0, 1.5f, 10, 200, ST_ARG3_INVALID},
                        Case{3, 2.25f, 5, -1.0f, 10, 200, ST_ARG4_INVALID},
                        Case{3, 2.25f, 5, 1.5f, 101, 200, ST_ARG5_INVALID},
                        Case{3, 2.25f, 5, 1.5f, 10, -1, ST_ARG6_INVALID},
                        Case{4, 2.0f, 6, 1.0f, 12, 100, ST_SUCCESS}}) {
    EXPECT_EQ(SetFilterParameters(c.p1, c.p2, c.p3, c.p4, c.p5, c.p6), c.status);
  }

  // A mode other than 0 is set before the shutdown, so that the 0 read after the second Initialize
  // shows a reset and not a value that was never changed.
  ASSERT_EQ(SetFilterMode(2), ST_SUCCESS);
  ASSERT_EQ(ShutDown(), ST_SUCCESS);
  EXPECT_EQ(SetFilterMode(1), ST_NOT_INITIALIZED);
  EXPECT_EQ(GetFilterMode(&mode), ST_NOT_INITIALIZED);
  ASSERT_EQ(Initialize(ConfigDir().c_str()), ST_SUCCESS);
  ASSERT_EQ(GetFilterMode(&mode), ST_SUCCESS);
  EXPECT_EQ(mode, 0);
}

// SetFilterMode accepts a mode without looking at the acquisition mode; the conflict is reported
// once, at preparation or start, and clears the filter as it does so.
TEST_F(FilterExports, PreparationSwitchesOffAFilterThatDoesNotSuitTheAcquisition) {
  UseTrack();
  ASSERT_EQ(SetAcquisitionMode(2), ST_SUCCESS);
  ASSERT_EQ(SetNumberAccumulations(1), ST_SUCCESS);
  ASSERT_EQ(SetFilterMode(2), ST_SUCCESS);
  // Mode 2 with one accumulation is the conflict. The call that fails also puts the filter mode
  // back to 0, which is why the same call succeeds further down with no setting changed by the
  // test.
  EXPECT_EQ(PrepareAcquisition(), ST_FILTER_MODE_CONFLICT);
  int32_t mode = -1;
  ASSERT_EQ(GetFilterMode(&mode), ST_SUCCESS);
  EXPECT_EQ(mode, 0);
  // The settings still wait to be sent: the next preparation goes through.
  EXPECT_EQ(PrepareAcquisition(), ST_SUCCESS);

  ASSERT_EQ(SetAcquisitionMode(4), ST_SUCCESS);
  ASSERT_EQ(SetFastKinetics(20, 4, 0.01f, 4, 1, 1), ST_SUCCESS);
  ASSERT_EQ(SetFilterMode(1), ST_SUCCESS);
  // No PrepareAcquisition comes between the new settings and the start, so StartAcquisition has to
  // find the conflict itself.
  EXPECT_EQ(StartAcquisition(), ST_FILTER_MODE_CONFLICT);
  ASSERT_EQ(GetFilterMode(&mode), ST_SUCCESS);
  EXPECT_EQ(mode, 0);
}

// The camera takes five exposures, but the caller must see one summed frame, and must find the
// series settings made beforehand untouched.
TEST_F(FilterExports, FilteredAccumulationReadsBackAsItsSumEveryTime) {
  UseTrack();
  // What the caller set up for a later series.
  ASSERT_EQ(SetAcquisitionMode(3), ST_SUCCESS);
  // Three frames differ from the five accumulations used below, so a series length overwritten by
  // the filtered accumulation would show in the last read of this test.
  ASSERT_EQ(SetNumberKinetics(3), ST_SUCCESS);
  ASSERT_EQ(SetKineticCycleTime(0.5f), ST_SUCCESS);
  float before[3] = {};
  ASSERT_EQ(GetAcquisitionTimings(&before[0], &before[1], &before[2]), ST_SUCCESS);

  ASSERT_EQ(SetAcquisitionMode(2), ST_SUCCESS);
  ASSERT_EQ(SetNumberAccumulations(5), ST_SUCCESS);
  ASSERT_EQ(SetFilterMode(2), ST_SUCCESS);
  ASSERT_EQ(AcquireAndWait(), static_cast<int32_t>(ST_IDLE));

  const auto n = static_cast<uint32_t>(kTrack.Pixels());
  const int32_t sum = 5 * kTrackPixel;  // 156875
  // Reading several times matters because a read that filtered or summed the stored exposures in
  // place would give a different result the second time.
  for (int read = 0; read < 3; ++read) {
    // Filled with -1 so that a pixel left unwritten cannot pass for data.
    std::vector<int32_t> data(n, -1);
    ASSERT_EQ(GetAcquiredData(data.data(), n), ST_SUCCESS) << "read " << read;
    EXPECT_EQ(data, std::vector<int32_t>(n, sum)) << "read " << read;
  }
  std::vector<uint16_t> data16(n);
  ASSERT_EQ(GetAcquiredData16(data16.data(), n), ST_SUCCESS);
  // The 16-bit form keeps the low 16 bits and does not saturate: 156875 - 2 x 65536 = 25803.
  EXPECT_EQ(data16, std::vector<uint16_t>(n, static_cast<uint16_t>(sum - 2 * 65536)));
  std::vector<float> floats(n);
  ASSERT_EQ(GetAcquiredFloatData(floats.data(), n), ST_SUCCESS);
  EXPECT_EQ(floats, std::vector<float>(n, 156875.0f));
  std::vector<int32_t> series(5 * n);
  // Room for the five single exposures is refused, as only their sum is offered to the caller.
  EXPECT_EQ(GetAcquiredData(series.data(), 5 * n), ST_ARG2_INVALID);

  // The caller's series settings are as they were.
  ASSERT_EQ(SetFilterMode(0), ST_SUCCESS);
  ASSERT_EQ(SetAcquisitionMode(3), ST_SUCCESS);
  // One accumulation makes each frame of the series a single exposure, so every pixel is expected
  // at 31375 and not at 5 x 31375.
  ASSERT_EQ(SetNumberAccumulations(1), ST_SUCCESS);
  float after[3] = {};
  ASSERT_EQ(GetAcquisitionTimings(&after[0], &after[1], &after[2]), ST_SUCCESS);
  // An exact comparison of floats is right here: the cycle time is worked out twice from the same
  // settings, so not even the last bit may differ.
  EXPECT_EQ(after[2], before[2]);
  ASSERT_EQ(AcquireAndWait(), static_cast<int32_t>(ST_IDLE));
  std::vector<int32_t> three(3 * n);
  ASSERT_EQ(GetAcquiredData(three.data(), 3 * n), ST_SUCCESS);
  EXPECT_EQ(three, std::vector<int32_t>(3 * n, kTrackPixel));
}

// In a series the same filter mode must not add frames together: three frames of n pixels come
// back, each with the counts of one exposure, where an accumulation gives one summed frame.
TEST_F(FilterExports, AccumulationFilterKeepsTheFramesOfASeries) {
  UseTrack();
  ASSERT_EQ(SetAcquisitionMode(3), ST_SUCCESS);
  ASSERT_EQ(SetNumberKinetics(3), ST_SUCCESS);
  ASSERT_EQ(SetFilterMode(2), ST_SUCCESS);
  ASSERT_EQ(AcquireAndWait(), static_cast<int32_t>(ST_IDLE));
  const auto n = static_cast<uint32_t>(kTrack.Pixels());
  std::vector<int32_t> data(3 * n);
  ASSERT_EQ(GetAcquiredData(data.data(), 3 * n), ST_SUCCESS);
  EXPECT_EQ(data, std::vector<int32_t>(3 * n, kTrackPixel));
}

TEST_F(FilterExports, MergeAddsOrdersOnOneAxisAndRefusesByPosition) {
  // Two orders of 4 points on the same axis 1, 2, 3, 4.
  const int32_t data[] = {10, 20, 30, 40, 1, 2, 3, 4};
  // Four coefficients for each order, lowest power first: 0 + 1 x p puts point p at position p, so
  // points 1 to 4 of both orders fall on 1 to 4. The merged counts are then plain sums, such as 10
  // + 1 = 11.
  const float coefficients[] = {0, 1, 0, 0, 0, 1, 0, 0};
  int32_t output[4] = {};
  float start = 0.0f;
  float step = 0.0f;
  ASSERT_EQ(Merge(data, 2, 8, 4, coefficients, 1, 1, output, &start, &step), ST_SUCCESS);
  EXPECT_EQ(std::vector<int32_t>(output, output + 4), (std::vector<int32_t>{11, 22, 33, 44}));
  EXPECT_EQ(start, 1.0f);
  EXPECT_EQ(step, 1.0f);

  struct Case {
    std::string what;
    TarvoStatus status;
    const int32_t* data = nullptr;
    int32_t orders = 2;
    int32_t size = 8;
    int32_t points = 4;
    const float* coefficients = nullptr;
    int32_t method = 1;
    int32_t hbin = 1;
    int32_t* output = nullptr;
  };
  // Point p lies at -p, so the axis runs downwards. It is tried with method 0, the splines.
  const float falling[] = {0, -1, 0, 0, 0, -1, 0, 0};
  // The size is shared out among the orders: 3 values for 2 orders leave 1 point each, and 8
  // values for 4 orders leave 2, too few for splines.
  for (const Case& c : {
           Case{"no data", ST_ARG1_INVALID, nullptr, 2, 8, 4, coefficients, 1, 1, output},
           Case{"no order", ST_ARG2_INVALID, data, 0, 8, 4, coefficients, 1, 1, output},
           Case{"one point an order", ST_ARG3_INVALID, data, 2, 3, 4, coefficients, 1, 1, output},
           Case{"splines through 2 points", ST_ARG3_INVALID, data, 4, 8, 4, coefficients, 0, 1,
                output},
           Case{"one output point", ST_ARG4_INVALID, data, 2, 8, 1, coefficients, 1, 1, output},
           Case{"no coefficients", ST_ARG5_INVALID, data, 2, 8, 4, nullptr, 1, 1, output},
           Case{"falling axis for splines", ST_ARG5_INVALID, data, 2, 8, 4, falling, 0, 1, output},
           Case{"no binning", ST_ARG7_INVALID, data, 2, 8, 4, coefficients, 1, 0, output},
           Case{"no output", ST_ERROR, data, 2, 8, 4, coefficients, 1, 1, nullptr},
       }) {
    // The start and step pointers are valid in each case, so the status can only come from the
    // argument that the case spoils.
    EXPECT_EQ(Merge(c.data, c.orders, c.size, c.points, c.coefficients, c.method, c.hbin, c.output,
                    &start, &step),
              c.status)
        << c.what;
  }
  // A missing start pointer gives the general error, as a missing output does, and no argument
  // position.
  EXPECT_EQ(Merge(data, 2, 8, 4, coefficients, 1, 1, output, nullptr, &step), ST_ERROR);
}

}  // namespace
}  // namespace tarvo::test
