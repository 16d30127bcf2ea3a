// TCalibImage: a data set with the calibration of its three axes.
//
// X is the column axis, Y the data (intensity) axis, Z the row axis. Each has a
// type, a unit (an index into that type's unit list, axis_tables.h), a cubic
// polynomial c0 + c1 p + c2 p^2 + c3 p^3 and a label. Besides, the Rayleigh
// wavelength of Raman-shift axes and the size of a pixel.
//
// The fields are a record that the file formats write and read as they stand;
// SetXType and its kin keep a type and its label together. A label that is
// empty counts as none.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "imagefile/image_data_set.h"

namespace tarvo {

struct PixelSize {
  float Length;
  float Height;
};

class TCalibImage : public TTarvoImage {
 public:
  // Types, units and coefficients 0, no labels, the default pixel size.
  TCalibImage();
  // The data set's constructor, then every calibration default: types 1 with
  // their table names as labels, units 0, coefficients (0, 1, 0, 0).
  TCalibImage(ImageFormat format, std::span<const SubImage> subImages, std::int32_t numberImages,
              bool spooled, bool allocate);
  // A copy of `image` with every calibration default.
  explicit TCalibImage(const TTarvoImage& image);
  // Copies everything; a type other than 0 takes its table name as label.
  TCalibImage(const TCalibImage& other);
  TCalibImage& operator=(const TCalibImage&) = delete;

  // Type 0 keeps the old label unless `customLabel` is given; another type
  // takes its table name.
  void SetXType(std::uint8_t type, std::string_view customLabel);
  void SetYType(std::uint8_t type, std::string_view customLabel);
  void SetZType(std::uint8_t type, std::string_view customLabel);
  void SetXUnit(std::uint8_t unit) { XUnit = unit; }
  void SetYUnit(std::uint8_t unit) { YUnit = unit; }
  void SetZUnit(std::uint8_t unit) { ZUnit = unit; }
  void SetXCal(const std::array<double, 4>& coefficients) { XCal = coefficients; }
  void SetYCal(const std::array<float, 4>& coefficients) { YCal = coefficients; }
  void SetZCal(const std::array<float, 4>& coefficients) { ZCal = coefficients; }
  // Coefficient i (0..3), else 0.
  double GetXCal(std::int32_t i) const;
  float GetYCal(std::int32_t i) const;
  float GetZCal(std::int32_t i) const;

  // i = -1: the own label (nothing when none); otherwise the table name of
  // type i, nothing beyond the table.
  std::optional<std::string_view> GetXLabel(std::int32_t i) const;
  std::optional<std::string_view> GetYLabel(std::int32_t i) const;
  std::optional<std::string_view> GetZLabel(std::int32_t i) const;
  // A unit name of the X table; type -1 means XType, unit -1 means XUnit.
  std::optional<std::string_view> GetXUnitName(std::int32_t type, std::int32_t unit) const;
  // The unit of YType; the unit ZUnit of ZType.
  std::optional<std::string_view> GetYUnitName() const;
  std::optional<std::string_view> GetZUnitName() const;

  // Table lookups without a data set (axis_tables.h); nothing beyond a table.
  static std::optional<std::string_view> AxisTypeName(std::int32_t type);
  static std::optional<std::string_view> AxisUnitName(std::int32_t type, std::int32_t unit);
  static std::optional<std::string_view> FirstAxisUnitName(std::int32_t type);
  static std::optional<std::string_view> DataUnitName(std::int32_t type);
  static std::optional<std::string_view> FirstZUnitName(std::int32_t type);

  // The X polynomial at column p when the format's columns hold p, else 0.
  double XCalibrate(double p) const;
  // The data polynomial at v.
  float YCalibrate(float v) const;
  // The Z polynomial at row r when the format's rows hold r, else 0.
  float ZCalibrate(std::int32_t r) const;
  // The column (row) whose calibrated value is nearest to x (z); 0 when the
  // value lies outside the calibrated range of the format.
  std::int32_t ColumnOfX(double x) const;
  std::int32_t RowOfZ(float z) const;
  // The data axis has no inverse.
  static float InverseY(float) { return 0.0f; }

  // Wavelength-axis values to and from nanometres, for axis types 2
  // (wavelength) and 3 (Raman shift, relative to `rayleighNm`); -1 for other
  // types and for values that have no wavelength.
  static float ToNanometres(float value, std::int32_t type, std::int32_t unit, float rayleighNm);
  static float FromNanometres(float value, std::int32_t type, std::int32_t unit, float rayleighNm);

  // The pixel size every later calibrated data set starts with (both 2.7e-05
  // at load). Safe from any thread.
  static void SetDefaultPixelSize(float width, float height);
  static PixelSize DefaultPixelSize();

  std::uint8_t XType = 0;
  std::uint8_t XUnit = 0;
  std::uint8_t YType = 0;
  std::uint8_t YUnit = 0;
  std::uint8_t ZType = 0;
  std::uint8_t ZUnit = 0;
  std::array<double, 4> XCal{};  // over the detector column
  std::array<float, 4> YCal{};   // over the data value
  std::array<float, 4> ZCal{};   // over the detector row
  std::string XLabel;
  std::string YLabel;
  std::string ZLabel;
  float RayleighWaveLength = 0.0f;  // nm
  float PixelLength = 0.0f;
  float PixelHeight = 0.0f;

 private:
  void SetCalibrationDefaults();
};

}  // namespace tarvo
