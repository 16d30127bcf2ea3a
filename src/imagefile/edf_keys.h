// The keys of an EDF header block that carry a saved acquisition's records:
// the instrument header, the calibration, the shutter record and the
// spectrograph settings. Each record's keys are listed once, here, and the
// list drives both the writer (edf_writer.cpp) and the reader
// (edf_reader.cpp).
//
// A `Keys` visitor offers:
//   Number(key, field)                     an integer or floating field
//   Property(key, record, getter, setter)  the same through accessors
//   Text(key, record, getter, setter)      a text
//   Coefficients(key, array)               four coefficients on one line
//   Comment(key, userText)                 the user text, when there is one
//   Break()                                a line feed between groups
// The writer is handed const records, the reader mutable ones; the writer
// never calls a setter.
#pragma once

#include "imagefile/gundle_image.h"

namespace tarvo {

template <class Keys, class Image>
void MapInstrumentKeys(Keys& keys, Image& image) {
  auto& h = image.Header;
  keys.Number("Type", h.Type);
  keys.Number("Active", h.Active);
  keys.Number("StructureVersion", h.StructureVersion);
  keys.Number("AcqTime", h.AcqTime);
  keys.Number("Temperature", h.Temperature);
  keys.Number("Head", h.Head);
  keys.Number("StoreType", h.StoreType);
  keys.Number("TarvoDataType", h.TarvoDataType);
  keys.Number("Mode", h.Mode);
  keys.Number("TriggerSource", h.TriggerSource);
  keys.Number("TriggerLevel", h.TriggerLevel);
  keys.Number("ExposureTime", h.ExposureTime);
  keys.Number("Delay", h.Delay);
  keys.Number("IntegrationCycleTime", h.IntegrationCycleTime);
  keys.Number("NoIntegrations", h.NoIntegrations);
  keys.Number("Sync", h.Sync);
  keys.Number("KineticCycleTime", h.KineticCycleTime);
  keys.Number("PixelReadOutTime", h.PixelReadOutTime);
  keys.Number("NoPoints", h.NoPoints);
  keys.Number("FastTrackHeight", h.FastTrackHeight);
  keys.Number("Gain", h.Gain);
  keys.Number("GateDelay", h.GateDelay);
  keys.Number("GateWidth", h.GateWidth);
  keys.Number("GateStep", h.GateStep);
  keys.Number("TrackHeight", h.TrackHeight);
  keys.Number("ReadPattern", h.ReadPattern);
  keys.Number("ShutterDelay", h.ShutterDelay);
  keys.Number("CenterRow", h.CenterRow);
  keys.Number("RowOffset", h.RowOffset);
  keys.Number("Operation", h.Operation);
  keys.Number("FlipX", h.FlipX);
  keys.Number("FlipY", h.FlipY);
  keys.Number("Clock", h.Clock);
  keys.Number("AClock", h.AClock);
  keys.Number("MCP", h.MCP);
  keys.Number("Prop", h.Prop);
  keys.Number("IOC", h.IOC);
  keys.Number("Freq", h.Freq);
  keys.Number("VertClockAmp", h.VertClockAmp);
  keys.Number("VShiftSpeed", h.VShiftSpeed);
  keys.Number("OutputAmp", h.OutputAmp);
  keys.Number("PreAmpGain", h.PreAmpGain);
  keys.Number("Serial", h.Serial);
  keys.Number("NumPulses", h.NumPulses);
  keys.Number("FrameTransferAcqMode", h.FrameTransferAcqMode);
  keys.Text("HeadModel", image, &TGundleImage::HeadModel, &TGundleImage::SetHeadModel);
  keys.Text("Filename", image, &TGundleImage::Filename, &TGundleImage::SetFilename);
  keys.Comment("UserText", image.UserText);
}

// The axis types and units are read as numbers; the reader then gives each
// axis the label of its type.
template <class Keys, class Image>
void MapCalibrationKeys(Keys& keys, Image& image) {
  keys.Break();
  keys.Number("XType", image.XType);
  keys.Number("XUnit", image.XUnit);
  keys.Number("YType", image.YType);
  keys.Number("YUnit", image.YUnit);
  keys.Number("ZType", image.ZType);
  keys.Number("ZUnit", image.ZUnit);
  keys.Coefficients("XCal", image.XCal);
  keys.Coefficients("YCal", image.YCal);
  keys.Coefficients("ZCal", image.ZCal);
  keys.Number("RayleighWaveLength", image.RayleighWaveLength);
  keys.Number("PixelLength", image.PixelLength);
  keys.Number("PixelHeight", image.PixelHeight);
}

template <class Keys, class Shutter>
void MapShutterKeys(Keys& keys, Shutter& shutter) {
  keys.Property("ShutterType", shutter, &ShutterSettings::Type, &ShutterSettings::SetType);
  keys.Property("ShutterMode", shutter, &ShutterSettings::Mode, &ShutterSettings::SetMode);
  keys.Property("ShutterCustomBgMode", shutter, &ShutterSettings::CustomBgMode,
                &ShutterSettings::SetCustomBgMode);
  keys.Property("ShutterCustomMode", shutter, &ShutterSettings::CustomMode,
                &ShutterSettings::SetCustomMode);
  keys.Property("ShutterClosingTime", shutter, &ShutterSettings::ClosingTime,
                &ShutterSettings::SetClosingTime);
  keys.Property("ShutterOpeningTime", shutter, &ShutterSettings::OpeningTime,
                &ShutterSettings::SetOpeningTime);
}

template <class Keys, class Quillbay>
void MapSpectrographKeys(Keys& keys, Quillbay& q) {
  keys.Number("QuillbayIsActive", q.IsActive);
  keys.Number("QuillbayWavePresent", q.WavePresent);
  keys.Number("QuillbayWave", q.Wave);
  keys.Number("QuillbayGratPresent", q.GratPresent);
  keys.Number("QuillbayGratIndex", q.GratIndex);
  keys.Number("QuillbayGratLines", q.GratLines);
  keys.Text("QuillbayGratBlaze", q, &QuillbaySettings::GratBlaze, &QuillbaySettings::SetGratBlaze);
  keys.Number("QuillbaySlitPresent", q.SlitPresent);
  keys.Number("QuillbaySlitWidth", q.SlitWidth);
  keys.Number("QuillbayFlipperPresent", q.FlipperPresent);
  keys.Number("QuillbayFlipperPort", q.FlipperPort);
  keys.Number("QuillbayFilterPresent", q.FilterPresent);
  keys.Number("QuillbayFilterIndex", q.FilterIndex);
  keys.Text("QuillbayFilterString", q, &QuillbaySettings::FilterString,
            &QuillbaySettings::SetFilterString);
  keys.Number("QuillbayAccessoryPresent", q.AccessoryPresent);
  keys.Number("QuillbayPort1State", q.Port1State);
  keys.Number("QuillbayPort2State", q.Port2State);
  keys.Number("QuillbayPort3State", q.Port3State);
  keys.Number("QuillbayPort4State", q.Port4State);
  keys.Number("QuillbayOutputSlitPresent", q.OutputSlitPresent);
  keys.Number("QuillbayOutputSlitWidth", q.OutputSlitWidth);
}

}  // namespace tarvo
