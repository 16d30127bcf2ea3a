/*
 * Gives a data set calibrated axes. Cubic polynomials lead from a detector position or data value
 * to a calibrated value, a binary search leads back from value to column or row, and static
 * helpers convert wavelength-axis values to and from nanometres. The search relies on the X and Z
 * polynomials being monotonic over the format's columns and rows. Types and labels change together
 * through the setters, which share ApplyType; the constructors use those setters too, apart from
 * the default one.
 */
#include "imagefile/calib_image.h"

#include <atomic>

#include "imagefile/axis_tables.h"

namespace tarvo {

namespace {

constexpr float kStartPixelSize = 2.7e-05f;
// Process-wide defaults, atomic because one thread may set them while another constructs a data
// set.
std::atomic<float> defaultPixelLength{kStartPixelSize};
std::atomic<float> defaultPixelHeight{kStartPixelSize};

constexpr double kPhotonEnergyNmEv = 1239.852;  // h c in eV nm
constexpr double kNmPerCm = 1e7;

constexpr double kNmPerUm = 1000.0;

enum WavelengthUnit : std::int32_t { kNm = 0, kUm = 1, kWavenumber = 2, kElectronVolt = 3 };

// Between nanometres and a wavelength unit, either way: wavenumbers and
// electron volts are their own inverses, micrometres scale by `umScale`
// (nanometres per micrometre one way, its inverse the other). Values at or
// below 0 have no wavelength (-1).
float ConvertWavelength(float value, std::int32_t unit, double umScale) {
  // This test also keeps a zero divisor from the cases below.
  if (value <= 0.0f) return -1.0f;
  switch (unit) {
    case kUm:
      return static_cast<float>(value * umScale);
    // 500 nm gives 20000 per cm, and 20000 per cm gives 500 nm again, so one division serves both
    // directions.
    case kWavenumber:
      return static_cast<float>(kNmPerCm / value);
    case kElectronVolt:
      return static_cast<float>(kPhotonEnergyNmEv / value);
    // Nanometres, and any unit number without a case, pass through unchanged.
    default:
      return value;
  }
}

template <class T, class Coefficients>
T Polynomial(const Coefficients& c, T p) {
  // Horner's scheme, evaluated in T when the coefficients have that type: double for X, float for
  // Y and Z. For c = (1, 2, 0, 3) and p = 2 the brackets give 6, then 14, and the result is 29.
  return c[0] + p * (c[1] + p * (c[2] + p * c[3]));
}

std::string LabelOf(std::optional<std::string_view> name) {
  return name ? std::string(*name) : std::string();
}

std::optional<std::string_view> OwnLabel(const std::string& label) {
  // The returned view points into the label itself and is valid until that string changes or is
  // destroyed.
  if (label.empty()) return std::nullopt;
  return label;
}

// The type's label: its table name, or for type 0 the custom label when one
// is given, else the old label.
void ApplyType(std::uint8_t type, std::string_view customLabel,
               std::optional<std::string_view> tableName, std::uint8_t& storedType,
               std::string& label) {
  storedType = type;
  if (type != 0) {
    // A custom label is ignored here, and a type beyond the table leaves the label empty.
    label = LabelOf(tableName);
  } else if (!customLabel.empty()) {
    label = customLabel;
  }
}

// The integer position in first..last whose value is nearest to `value` on a
// monotonic calibration, or 0 when the value lies outside the calibrated range.
// A binary search finds the last position on the near side of the value (or
// at it); the next position is taken when the value lies past the midpoint,
// but only from a position strictly inside the range: a value between the
// first two positions answers the first.
template <class Calibrate>
std::int32_t NearestPosition(std::int32_t first, std::int32_t last, double value,
                             Calibrate calibrate) {
  if (first > last) return 0;
  const double a = calibrate(first);
  const double b = calibrate(last);
  const bool rising = a < b;
  if (value < (rising ? a : b) || value > (rising ? b : a)) return 0;
  const auto nearSide = [&](double v) { return rising ? v <= value : v >= value; };
  std::int64_t low = first;
  std::int64_t high = last;
  while (low < high) {
    // Rounded up on purpose: with low 3 and high 4 the middle must be 4, or low = middle would
    // make no progress and the loop would never end. The 64-bit bounds keep the arithmetic from
    // overflowing.
    const std::int64_t middle = low + (high - low + 1) / 2;
    if (nearSide(calibrate(static_cast<std::int32_t>(middle)))) {
      low = middle;
    } else {
      high = middle - 1;
    }
  }
  const auto p = static_cast<std::int32_t>(low);
  // The test p < last also keeps p + 1 inside the range. For a calibration of 2p over 1..10, the
  // search for 7.2 stops at 3; 14.4 exceeds 6 + 8, so the answer is 4. A value of exactly 7 is a
  // tie and stays at 3.
  if (p > first && p < last) {
    const double sum = calibrate(p) + calibrate(p + 1);
    if (rising ? 2 * value > sum : 2 * value < sum) return p + 1;
  }
  return p;
}

}  // namespace

TCalibImage::TCalibImage() {
  const PixelSize size = DefaultPixelSize();
  PixelLength = size.Length;
  PixelHeight = size.Height;
}

TCalibImage::TCalibImage(ImageFormat format, std::span<const SubImage> subImages,
                         std::int32_t numberImages, bool spooled, bool allocate)
    : TTarvoImage(format, subImages, numberImages, spooled, allocate) {
  SetCalibrationDefaults();
}

TCalibImage::TCalibImage(const TTarvoImage& image) : TTarvoImage(image) {
  SetCalibrationDefaults();
}

TCalibImage::TCalibImage(const TCalibImage& other)
    : TTarvoImage(other),
      XUnit(other.XUnit),
      YUnit(other.YUnit),
      ZUnit(other.ZUnit),
      XCal(other.XCal),
      YCal(other.YCal),
      ZCal(other.ZCal),
      XLabel(other.XLabel),
      YLabel(other.YLabel),
      ZLabel(other.ZLabel),
      RayleighWaveLength(other.RayleighWaveLength),
      PixelLength(other.PixelLength),
      PixelHeight(other.PixelHeight) {
  // Must follow the copying of the labels: type 0 keeps the copied label, since no custom one is
  // passed, while another type overwrites it with its table name. These calls also store the
  // types, which the initialiser list leaves out.
  SetXType(other.XType, {});
  SetYType(other.YType, {});
  SetZType(other.ZType, {});
}

void TCalibImage::SetCalibrationDefaults() {
  SetXType(kAxisTypePixelNumber, {});
  SetYType(1, {});  // Counts
  SetZType(kAxisTypePixelNumber, {});
  XUnit = YUnit = ZUnit = 0;
  // The identity polynomial: a calibrated value equals its column, data value or row until other
  // coefficients are set.
  XCal = {0.0, 1.0, 0.0, 0.0};
  YCal = {0.0f, 1.0f, 0.0f, 0.0f};
  ZCal = {0.0f, 1.0f, 0.0f, 0.0f};
  RayleighWaveLength = 0.0f;
  const PixelSize size = DefaultPixelSize();
  PixelLength = size.Length;
  PixelHeight = size.Height;
}

void TCalibImage::SetXType(std::uint8_t type, std::string_view customLabel) {
  ApplyType(type, customLabel, AxisTypeName(type), XType, XLabel);
}

void TCalibImage::SetYType(std::uint8_t type, std::string_view customLabel) {
  ApplyType(type, customLabel, DataTypeName(type), YType, YLabel);
}

void TCalibImage::SetZType(std::uint8_t type, std::string_view customLabel) {
  ApplyType(type, customLabel, AxisTypeName(type), ZType, ZLabel);
}

double TCalibImage::GetXCal(std::int32_t i) const {
  return i >= 0 && i < 4 ? XCal[static_cast<std::size_t>(i)] : 0.0;
}

float TCalibImage::GetYCal(std::int32_t i) const {
  return i >= 0 && i < 4 ? YCal[static_cast<std::size_t>(i)] : 0.0f;
}

float TCalibImage::GetZCal(std::int32_t i) const {
  return i >= 0 && i < 4 ? ZCal[static_cast<std::size_t>(i)] : 0.0f;
}

std::optional<std::string_view> TCalibImage::GetXLabel(std::int32_t i) const {
  return i == -1 ? OwnLabel(XLabel) : AxisTypeName(i);
}

std::optional<std::string_view> TCalibImage::GetYLabel(std::int32_t i) const {
  return i == -1 ? OwnLabel(YLabel) : DataTypeName(i);
}

std::optional<std::string_view> TCalibImage::GetZLabel(std::int32_t i) const {
  return i == -1 ? OwnLabel(ZLabel) : AxisTypeName(i);
}

std::optional<std::string_view> TCalibImage::GetXUnitName(std::int32_t type,
                                                          std::int32_t unit) const {
  // The two -1 values are replaced independently, so an explicit type can be combined with the
  // object's own XUnit.
  return AxisUnitName(type == -1 ? XType : type, unit == -1 ? XUnit : unit);
}

std::optional<std::string_view> TCalibImage::GetYUnitName() const { return DataUnitName(YType); }

std::optional<std::string_view> TCalibImage::GetZUnitName() const {
  return AxisUnitName(ZType, ZUnit);
}

std::optional<std::string_view> TCalibImage::AxisTypeName(std::int32_t type) {
  // The namespace must be spelled out: inside the class the plain name finds this member, which
  // would then call itself without end.
  return tarvo::AxisTypeName(type);
}

std::optional<std::string_view> TCalibImage::AxisUnitName(std::int32_t type, std::int32_t unit) {
  return tarvo::AxisUnitName(type, unit);
}

std::optional<std::string_view> TCalibImage::FirstAxisUnitName(std::int32_t type) {
  return tarvo::AxisUnitName(type, 0);
}

std::optional<std::string_view> TCalibImage::DataUnitName(std::int32_t type) {
  return tarvo::DataUnitName(type);
}

std::optional<std::string_view> TCalibImage::FirstZUnitName(std::int32_t type) {
  return tarvo::AxisUnitName(type, 0);
}

double TCalibImage::XCalibrate(double p) const {
  const ImageFormat format = GetImageFormat();
  // 0 can also be a genuine calibrated value, so the result alone does not tell that p lay outside
  // the format.
  if (p < format.Left || p > format.Right) return 0.0;
  return Polynomial(XCal, p);
}

float TCalibImage::YCalibrate(float v) const { return Polynomial(YCal, v); }

float TCalibImage::ZCalibrate(std::int32_t r) const {
  const ImageFormat format = GetImageFormat();
  if (r < format.Bottom || r > format.Top) return 0.0f;
  return Polynomial(ZCal, static_cast<float>(r));
}

std::int32_t TCalibImage::ColumnOfX(double x) const {
  const ImageFormat format = GetImageFormat();
  // The search asks for positions from Left to Right alone, so the 0 that XCalibrate gives outside
  // them never misleads it.
  return NearestPosition(format.Left, format.Right, x,
                         [this](std::int32_t p) { return XCalibrate(p); });
}

std::int32_t TCalibImage::RowOfZ(float z) const {
  const ImageFormat format = GetImageFormat();
  return NearestPosition(format.Bottom, format.Top, z,
                         [this](std::int32_t r) { return double{ZCalibrate(r)}; });
}

float TCalibImage::ToNanometres(float value, std::int32_t type, std::int32_t unit,
                                float rayleighNm) {
  if (type == kAxisTypeWavelength) return ConvertWavelength(value, unit, kNmPerUm);
  if (type == kAxisTypeRamanShift) {
    // Tested first, so a zero shift answers rayleighNm even if that is not positive, and the
    // division below never meets a zero value.
    if (value == 0.0f) return rayleighNm;
    if (rayleighNm <= 0.0f) return -1.0f;
    const auto shiftNm = static_cast<float>(kNmPerCm / value);
    // A shift of the whole excitation wavenumber has no wavelength.
    if (shiftNm == rayleighNm) return -1.0f;
    // Solves 1/result = 1/rayleighNm - value/1e7. For 500 nm and a shift of 4000 per cm, shiftNm
    // is 2500 and the result 2500 x 500 / 2000 = 625 nm. A negative shift gives a wavelength
    // shorter than rayleighNm.
    return static_cast<float>(double{shiftNm} * rayleighNm / (double{shiftNm} - rayleighNm));
  }
  return -1.0f;
}

float TCalibImage::FromNanometres(float value, std::int32_t type, std::int32_t unit,
                                  float rayleighNm) {
  if (type == kAxisTypeWavelength) return ConvertWavelength(value, unit, 1.0 / kNmPerUm);
  if (type == kAxisTypeRamanShift) {
    if (value <= 0.0f || rayleighNm <= 0.0f) return -1.0f;
    // The inverse of the formula in ToNanometres: 625 nm against 500 nm gives 125 / 0.03125 = 4000
    // per cm. A value equal to rayleighNm gives 0 and a shorter one a negative shift.
    return static_cast<float>((double{value} - rayleighNm) /
                              (double{value} * rayleighNm / kNmPerCm));
  }
  return -1.0f;
}

void TCalibImage::SetDefaultPixelSize(float width, float height) {
  // The width is what data sets carry as PixelLength. Objects that already exist keep the size
  // they copied.
  defaultPixelLength.store(width);
  defaultPixelHeight.store(height);
}

PixelSize TCalibImage::DefaultPixelSize() {
  return {defaultPixelLength.load(), defaultPixelHeight.load()};
}

}  // namespace tarvo
