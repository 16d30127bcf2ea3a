#include "api/image_data_sets.h"

#include <algorithm>
#include <ctime>

#include "api/camera_patterns.h"
#include "api/float_conversion.h"
#include "controller/micro.h"
#include "patterns/acq_timings.h"
#include "settings/acquisition_modes.h"

namespace tarvo {
namespace {

// The label that a custom axis type would take; the types the header sets are
// table types, which take their table names instead.
constexpr std::string_view kCustomAxisLabel = "User Type";
constexpr std::string_view kAcquisitionFilename = "Acquisition";

bool HasOneSubImage(const AcqData& s) {
  return s.AcqMode == acq_mode::kFastKinetics || s.ReadMode == read_mode::kFullVerticalBinning ||
         s.ReadMode == read_mode::kSingleTrack || s.ReadMode == read_mode::kImage;
}

std::int32_t DataSetFrames(const AcqData& s, std::int32_t acquisitionType,
                           std::int32_t kineticSeriesLength) {
  if (s.AcqMode == acq_mode::kFastKinetics) return s.FKNumberSeries;
  if (acquisitionType != kDataAcquisition) return 1;
  if (s.AcqMode == acq_mode::kKineticSeries) return s.NumberKinetics;
  if (s.AcqMode == acq_mode::kFrameTransfer && s.FTKinetic == 1) return s.NumberKinetics;
  // The series that drops its first frame returns the frames the caller asked
  // for; a data set of one frame could not hold them.
  if (s.AcqMode == acq_mode::kSeriesDroppingFirstFrame) return kineticSeriesLength;
  return 1;
}

// The read-out areas in use, at most `count` of them.
std::vector<SubImage> AreasInUse(const AcqData& s, std::int32_t count) {
  const auto inUse =
      std::min<std::size_t>(static_cast<std::size_t>(std::max(count, 0)), s.ReadoutAreas.size());
  return {s.ReadoutAreas.begin(), s.ReadoutAreas.begin() + static_cast<std::ptrdiff_t>(inUse)};
}

void FillTimes(const AcqData& s, SequencerTiming* sequencer, GundleHeader& header) {
  AcqTimings timings(s, sequencer);
  const TimingResults times = timings.ComputeTimes();
  if (s.AcqMode == acq_mode::kFastKinetics) {
    header.ExposureTime = s.FKExposureTime;
    header.KineticCycleTime = s.FKExposureTime;
    header.ReadPattern = static_cast<std::uint8_t>(s.FKReadMode);
  } else {
    header.ExposureTime = times[kExposureResult];
    header.KineticCycleTime = times[kKineticCycleResult];
    header.ReadPattern = s.ReadMode;
  }
  header.Delay = times[kFrameResult];
  header.IntegrationCycleTime = times[kAccumulateCycleResult];
}

// The delay generator's switches are kept as bytes and stored as signed ones.
std::int32_t WidenedFlag(std::uint8_t flag) {
  return static_cast<std::int32_t>(static_cast<std::int8_t>(flag));
}

void FillSettingsFields(const AcqData& s, GundleHeader& header) {
  header.Mode = s.AcqMode;
  header.TriggerSource = s.TriggerMode;
  header.NoIntegrations = s.NumberAccumulations;
  header.GateDelay = s.GateDelay;
  header.GateWidth = s.GateWidth;
  header.GateStep = s.GateStep;
  header.Operation = s.Operation;
  header.PixelReadOutTime = s.HSTime;
  header.CenterRow = s.SingleTrackCentre;
  header.RowOffset = s.MultiTrackOffset;
  header.FastTrackHeight = s.FKExposedRows;
  header.VShiftSpeed = s.VSTime;
  header.IOC = WidenedFlag(s.DDGIOC);
  header.Freq = static_cast<float>(s.DDGIOCFrequency);
  header.MCP = WidenedFlag(s.DDGColvane);
  header.Prop = WidenedFlag(s.DDGInsertionDelay);
  header.VertClockAmp = s.VSAmplitude;
  header.Gain = s.Gain;
  header.OutputAmp = s.OutputAmplifier;
  const bool gainKnown =
      s.PreAmpGainIndex >= 0 && static_cast<std::size_t>(s.PreAmpGainIndex) < s.PreAmpMult.size();
  header.PreAmpGain = gainKnown ? s.PreAmpMult[static_cast<std::size_t>(s.PreAmpGainIndex)] : 0.0f;
}

void FillShutter(const ShutterSettings& from, ShutterSettings& to) {
  to.SetClosingTime(from.ClosingTime());
  to.SetType(from.Type());
  to.SetMode(from.Mode());
  to.SetCustomMode(from.CustomMode());
  to.SetCustomBgMode(from.CustomBgMode());
  to.SetOpeningTime(from.OpeningTime());
}

void FillCalibration(const AcqData& s, TGundleImage& dataSet) {
  dataSet.PixelLength = s.PixelWidth;
  dataSet.PixelHeight = s.PixelHeight;
  dataSet.SetXType(static_cast<std::uint8_t>(s.XType), kCustomAxisLabel);
  dataSet.SetXUnit(0);
  dataSet.SetXCal({s.XCal[0], s.XCal[1], s.XCal[2], s.XCal[3]});
  std::int32_t dataType = s.DataType;
  if (s.AcquisitionType == kBackgroundAcquisition) dataType = 1;  // Counts
  if (s.AcquisitionType == kReferenceAcquisition) dataType = 2;   // Counts (Bg Corrected)
  dataSet.SetYType(static_cast<std::uint8_t>(dataType), kCustomAxisLabel);
}

}  // namespace

DataSetLayout ImageDataSetLayout(const AcqData& settings, std::int32_t acquisitionType,
                                 std::int32_t kineticSeriesLength) {
  DataSetLayout layout;
  const std::int32_t count = HasOneSubImage(settings) ? 1 : settings.NumberReadoutAreas;
  layout.subImages = AreasInUse(settings, count);
  layout.frames = DataSetFrames(settings, acquisitionType, kineticSeriesLength);
  layout.format = {1, settings.DetectorHeight, settings.DetectorWidth, 1};
  if (settings.AcqMode == acq_mode::kFastKinetics && !layout.subImages.empty()) {
    layout.format.Top = layout.subImages.front().Top;
  }
  return layout;
}

std::unique_ptr<TGundleImage> CreateImageDataSet(AcqData& settings, std::int32_t acquisitionType,
                                                 std::int32_t kineticSeriesLength, bool allocate) {
  settings.AcquisitionType = static_cast<std::uint16_t>(acquisitionType);
  const DataSetLayout layout = ImageDataSetLayout(settings, acquisitionType, kineticSeriesLength);
  return std::make_unique<TGundleImage>(layout.format, layout.subImages, layout.frames,
                                        /*spooled=*/false, allocate);
}

std::unique_ptr<TGundleImage> CreateImageDataSet(Camera& camera, std::int32_t acquisitionType,
                                                 bool allocate) {
  return CreateImageDataSet(*camera.slot.settings, acquisitionType, camera.slot.kineticSeriesLength,
                            allocate);
}

void FillInstrumentHeader(const AcqData& settings, const InstrumentReadings& readings,
                          TGundleImage& dataSet, SequencerTiming* sequencer) {
  GundleHeader& header = dataSet.Header;
  header.AcqTime = readings.acqTime;
  dataSet.SetHeadModel(settings.HeadModel);
  const bool reading =
      readings.temperatureStatus == ST_SUCCESS || readings.temperatureStatus == ST_TEMP_STABILIZED;
  header.Temperature = reading ? static_cast<float>(settings.Temperature) : kNoTemperatureReading;
  FillShutter(settings.Shutter, dataSet.Shutter);
  FillCalibration(settings, dataSet);
  FillTimes(settings, sequencer, header);
  FillSettingsFields(settings, header);
  header.Serial = readings.serialNumber;
  dataSet.SetFilename(kAcquisitionFilename);
  if (!readings.userComment.empty())
    dataSet.UserText = TUserText::FromComment(readings.userComment);
}

void FillInstrumentHeader(Camera& camera, TGundleImage& dataSet) {
  InstrumentReadings readings;
  std::int32_t celsius = 0;
  readings.temperatureStatus = GetTemperature(&celsius);
  readings.serialNumber = camera.slot.micro->identity.SerialNumber;
  readings.userComment = camera.slot.userTextComment;
  readings.acqTime = static_cast<std::int32_t>(std::time(nullptr));
  // A head with the I2C sequencer times what its compiled program runs, as
  // GetAcquisitionTimings answers.
  SequencerProgramTiming program(PatternsOf(camera));
  FillInstrumentHeader(*camera.slot.settings, readings, dataSet, &program);
}

}  // namespace tarvo
