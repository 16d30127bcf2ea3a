// TGundleImage: one saved acquisition, a calibrated data set with the header of
// the acquisition and instrument, a comment, the shutter record and the
// spectrograph settings. It is one channel of the multi-channel image file and
// the source of every header block of the other formats.
//
// Times are in seconds, Temperature in degrees Celsius (-999 for no reading).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "imagefile/calib_image.h"
#include "imagefile/quillbay_settings.h"
#include "imagefile/user_text.h"
#include "settings/shutter_settings.h"

namespace tarvo {

// The numeric header fields, with the defaults of a new data set; Mode,
// ReadPattern, NoPoints and the detector format are derived by InitHeader.
struct GundleHeader {
  std::uint8_t Head = 0;
  std::uint8_t StoreType = 0;
  std::uint8_t TarvoDataType = 0;
  std::uint8_t Mode = 0;  // the acquisition mode; 3 (kinetic series) for several frames
  std::uint8_t TriggerSource = 0;
  std::uint8_t Sync = 0;
  std::uint8_t ReadPattern = 0;  // the read mode the data were taken in
  std::uint8_t ShutterDelay = 0;
  std::uint32_t Type = 0;
  std::uint32_t Active = 0;
  std::uint32_t StructureVersion = 1;
  std::int32_t NoIntegrations = 0;
  std::int32_t NoPoints = 0;
  std::int32_t FastTrackHeight = 0;
  std::int32_t TrackHeight = 0;
  std::int32_t SpareInt1 = 0;
  std::int32_t Operation = 0;
  std::int32_t RowOffset = 0;
  std::int32_t CenterRow = 0;
  std::int32_t FlipX = 0;
  std::int32_t FlipY = 0;
  std::int32_t Clock = 0;
  std::int32_t AClock = 0;
  std::int32_t Gain = 0;
  std::int32_t MCP = 0;
  std::int32_t Prop = 0;
  std::int32_t IOC = 0;
  float Freq = 0.0f;
  std::int32_t NumPulses = 0;
  std::int32_t FrameTransferAcqMode = 1;
  std::int32_t SpareInt2 = 0;
  std::int32_t SpareInt3 = 0;
  std::int32_t VertClockAmp = 0;
  float VShiftSpeed = 1.6e-5f;
  float PreAmpGain = 0.0f;
  std::int32_t OutputAmp = 0;
  std::int32_t Serial = 0;
  std::int32_t DetectorFormatX = 0;
  std::int32_t DetectorFormatZ = 0;
  std::int32_t AcqTime = 0;  // calendar time, seconds
  float Temperature = -999.0f;
  float SpareFloat = -999.0f;
  float TriggerLevel = 0.0f;
  float ExposureTime = 0.0f;
  float Delay = 0.0f;
  float IntegrationCycleTime = 0.0f;
  float KineticCycleTime = 0.0f;
  float GateDelay = 0.0f;
  float GateWidth = 0.0f;
  float GateStep = 0.0f;
  float PixelReadOutTime = 0.0f;
};

class TGundleImage : public TCalibImage {
 public:
  // HeadModel and Filename hold at most this many characters; longer texts
  // are cut.
  static constexpr std::size_t kTextLength = 255;
  // The constant of GetCode.
  static constexpr std::int32_t kCode = -2049;

  // Selects the constructor that takes a data set's pixels alone.
  struct PixelsOnly {};

  // Empty records and a fresh header.
  TGundleImage();
  TGundleImage(ImageFormat format, std::span<const SubImage> subImages, std::int32_t numberImages,
               bool spooled, bool allocate);
  explicit TGundleImage(const TCalibImage& image);
  // The pixels of `other` with calibration defaults and a fresh header that
  // keeps only its ReadPattern, Type, Active and StructureVersion.
  TGundleImage(const TGundleImage& other, PixelsOnly);
  // Copies everything.
  TGundleImage(const TGundleImage& other) = default;
  TGundleImage& operator=(const TGundleImage&) = delete;

  // Sets every header default (the records stay) and derives Mode,
  // ReadPattern, the detector format and NoPoints from the data set. AcqTime
  // becomes the current time.
  void InitHeader();
  // Takes every header field and the spectrograph record of `other`, except
  // SpareInt1 and Filename.
  void CopyHeader(const TGundleImage& other);
  // The time of frame n in seconds: the gate delay stepped per frame for a
  // gated head (Operation 5) with a gate step; otherwise, for trigger sources
  // 0 and 6, the kinetic cycle per frame; -1 when no time applies or n is not
  // a frame.
  float GetFrameTime(std::int32_t n) const;
  static std::int32_t GetCode() { return kCode; }

  const std::string& HeadModel() const { return headModel_; }
  const std::string& Filename() const { return filename_; }
  void SetHeadModel(std::string_view text) { headModel_ = text.substr(0, kTextLength); }
  void SetFilename(std::string_view text) { filename_ = text.substr(0, kTextLength); }

  GundleHeader Header;
  TUserText UserText;
  ShutterSettings Shutter;
  QuillbaySettings Quillbay;

 private:
  std::string headModel_ = "Unknown";
  std::string filename_;
};

}  // namespace tarvo
