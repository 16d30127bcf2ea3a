// Helpers of the record's tests: whole-record comparison and a record with a
// value other than the default in every field.
#pragma once

#include <gtest/gtest.h>

#include "accessories/quillbay/eequil_data.h"
#include "support/fake_clock.h"

namespace tarvo::test {

using accessories::EEQuilData;

// Every field that the EEPROM and the file carry.
inline void ExpectSameRecord(const EEQuilData& a, const EEQuilData& b) {
  // EXPECT_EQ doesn't end the function at a mismatch, so one run reports each field that differs.
  // The failure is located in this header, not at the call; a SCOPED_TRACE in the caller tells
  // several comparisons apart.
  EXPECT_EQ(a.IdString, b.IdString);
  EXPECT_EQ(a.SerialNo, b.SerialNo);
  EXPECT_EQ(a.DateOfManufacture, b.DateOfManufacture);
  EXPECT_EQ(a.Date, b.Date);
  EXPECT_EQ(a.FilterLabel, b.FilterLabel);
  EXPECT_EQ(a.CommAddress, b.CommAddress);
  EXPECT_EQ(a.Turret, b.Turret);
  EXPECT_EQ(a.DetOffset, b.DetOffset);
  EXPECT_EQ(a.NoFilters, b.NoFilters);
  EXPECT_EQ(a.FilterResetOffset, b.FilterResetOffset);
  EXPECT_EQ(a.FilterSensorBits, b.FilterSensorBits);
  EXPECT_EQ(a.FilterDelta, b.FilterDelta);
  // Floats are compared exactly here and below, with no tolerance, so a value must come back bit
  // for bit and a NaN would fail even against itself.
  EXPECT_EQ(a.FocalLength, b.FocalLength);
  EXPECT_EQ(a.AngularDeviation, b.AngularDeviation);
  EXPECT_EQ(a.FocalTilt, b.FocalTilt);
  EXPECT_EQ(a.MinDum, b.MinDum);
  EXPECT_EQ(a.MaxDum, b.MaxDum);
  EXPECT_EQ(a.DelDum, b.DelDum);
  EXPECT_EQ(a.MaxSteps, b.MaxSteps);
  EXPECT_EQ(a.MinSteps, b.MinSteps);
  EXPECT_EQ(a.CurrentFilter, b.CurrentFilter);
  EXPECT_EQ(a.CurrentMirror, b.CurrentMirror);
  EXPECT_EQ(a.CurrentWavelength, b.CurrentWavelength);
  EXPECT_EQ(a.CurrentSlit, b.CurrentSlit);
  EXPECT_EQ(a.CurrentOutputSlit, b.CurrentOutputSlit);
  EXPECT_EQ(a.Poly, b.Poly);
  // The slit coefficients follow from PolySlit and PolyOutputSlit through DeriveSlitCoefficients;
  // a record whose points changed without a new derivation differs here.
  EXPECT_EQ(a.SlitCoef, b.SlitCoef);
  EXPECT_EQ(a.OutputSlitCoef, b.OutputSlitCoef);
  EXPECT_EQ(a.Linear, b.Linear);
  EXPECT_EQ(a.Quadratic, b.Quadratic);
  EXPECT_EQ(a.PolySlit, b.PolySlit);
  EXPECT_EQ(a.PolyOutputSlit, b.PolyOutputSlit);
  EXPECT_EQ(a.SinPhase, b.SinPhase);
  EXPECT_EQ(a.SinFrequency, b.SinFrequency);
  EXPECT_EQ(a.SinAmplitude, b.SinAmplitude);
  EXPECT_EQ(a.ShutterType, b.ShutterType);
  EXPECT_EQ(a.ShutterMode, b.ShutterMode);
  EXPECT_EQ(a.ShutterCustomBgMode, b.ShutterCustomBgMode);
  EXPECT_EQ(a.ShutterCustomAqMode, b.ShutterCustomAqMode);
  EXPECT_EQ(a.ShutterOpenTime, b.ShutterOpenTime);
  EXPECT_EQ(a.ShutterCloseTime, b.ShutterCloseTime);
  EXPECT_EQ(a.ShutterFreqLimit, b.ShutterFreqLimit);
  EXPECT_EQ(a.Hole, b.Hole);
  EXPECT_EQ(a.NoTurrets, b.NoTurrets);
  // The grating tables are compared whole, including entries beyond a turret's count in
  // NoGratings, so those must agree in both records too.
  EXPECT_EQ(a.GratLines, b.GratLines);
  EXPECT_EQ(a.GratBlaze, b.GratBlaze);
  EXPECT_EQ(a.GratOffset, b.GratOffset);
  EXPECT_EQ(a.GratStart, b.GratStart);
  EXPECT_EQ(a.NoGratings, b.NoGratings);
}

// Every carried field changed from its default, to values each form holds
// exactly (floats with at most six significant digits, for the file's "%g").
inline void ChangeEveryField(EEQuilData& r) {
  r.IdString = "Tarvo Bench 7";
  r.SerialNo = "QJ2718";
  r.DateOfManufacture = "03/04/2019";
  r.Date = "05/06/2021";
  r.FilterLabel = {"Open", "ND1", "Red", "Green", "Blue", ""};  // filter 6 not in use
  r.Turret = 2;
  // Negative here, as in MinSteps and ShutterMode, so that a form which loses the sign is noticed.
  r.DetOffset = -150;
  r.NoFilters = 5;
  r.FilterResetOffset = 170;
  r.FilterSensorBits = {9, 11, 3, 7, 5, 12};
  r.FilterDelta = {0, 810, 1620, 2430, 3240, 4000};
  r.FocalLength = 0.3125f;
  r.AngularDeviation = 12.5f;
  r.FocalTilt = 4.25f;
  r.MinDum = {5001, 40001, 20001, 100001, 40001};
  // The five values differ from one another, so two axes exchanged on the way would not compare
  // equal.
  r.MaxDum = {80001, 80002, 30003, 100004, 80005};
  r.DelDum = {1001, 1002, 1003, 1004, 1005};
  r.MaxSteps = {480001, 4801, 4802, 81, 4803};
  r.MinSteps = {-1, -2, -3, -4, -5};
  r.CurrentFilter = 3;
  r.CurrentMirror = 1;
  r.CurrentWavelength = 512.5f;
  r.CurrentSlit = 42.5f;
  r.CurrentOutputSlit = 17.25f;
  // 0.0005 has no exact binary form, but "%g" prints it as 0.0005, which reads back as the same
  // float.
  r.Poly = {0.5f, -0.25f, 0.125f, 0.0005f, 1.5f};
  r.Linear = {2.5f, 0.75f};
  r.Quadratic = {{{1.0f, 2.0f, 3.0f}, {-1.5f, 0.0f, 8.0f}, {0.25f, 16.0f, -32.0f}}};
  r.PolySlit = {-40, 20, 900, 2100};
  r.PolyOutputSlit = {-20, 30, 700, 1900};
  // Has to come after both sets of slit points, from which it computes. The input slit's points
  // (-40, 20) and (900, 2100) give a slope of 940 / 2080, about 0.452 steps per unit of width, and
  // a constant of about -49.04.
  r.DeriveSlitCoefficients();
  r.SinPhase = 0.5f;
  r.SinFrequency = 1999.5f;
  r.SinAmplitude = 12.0f;
  r.ShutterType = 2;
  r.ShutterMode = -1;
  r.ShutterCustomBgMode = 1;
  r.ShutterCustomAqMode = 4;
  r.ShutterOpenTime = 30.5f;
  r.ShutterCloseTime = 31.5f;
  r.ShutterFreqLimit = 12.0f;
  // Gives 7, 107, 207 and so on: each element has its own value, so a shifted or swapped index
  // shows.
  for (std::size_t i = 0; i < r.Hole.size(); ++i) r.Hole[i] = 100 * static_cast<int>(i) + 7;
  r.NoTurrets = 3;
  // Sets how much of each row below is carried: three gratings of the first turret, two of the
  // second, one of the third. Raising a count means giving the newly carried entries values other
  // than their defaults.
  r.NoGratings = {3, 2, 1};
  // Gratings beyond a turret's count keep their defaults: they are not carried.
  r.GratLines = {{{1200.0f, 600.0f, 300.0f}, {1800.0f, 900.0f, 300.0f}, {150.0f, 300.0f, 300.0f}}};
  r.GratBlaze = {{{"500", "1000", "MIRR"}, {"400", "800", "600"}, {"250", "600", "600"}}};
  r.GratOffset = {{{11, -12, 13}, {21, 22, 0}, {31, 0, 0}}};
  r.GratStart = {{{1, 160000, 320000}, {2, 240000, 320000}, {3, 160000, 320000}}};
}

// Counts the times the record reports that it was filled.
class CountingNotifier final : public accessories::EEQuilNotifier {
 public:
  // Counts instead of setting a flag, so a test can tell one report from two. Nothing here resets
  // the count between loads.
  void RecordLoaded() override { ++calls; }
  int calls = 0;
};

}  // namespace tarvo::test
