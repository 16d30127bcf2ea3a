// The USB camera types: the product IDs a USB camera announces. A family has
// an ID while its camera runs no firmware and another once the firmware that
// the library downloads runs; each type has its family's firmware and description.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tarvo {

enum class UsbCameraFamily { kUsbCam, kGaleth, kDexbox, kPryzm };

struct UsbCameraType {
  std::int32_t Type;
  UsbCameraFamily Family;
  bool RunsFirmware;
  std::string_view Firmware;  // the family's firmware file
};

// Type 2 is not a camera of these families.
inline constexpr UsbCameraType kUsbCameraTypes[] = {
    {1, UsbCameraFamily::kUsbCam, false, "usbcam.hex"},
    {3, UsbCameraFamily::kUsbCam, false, "usbcam.hex"},
    {4, UsbCameraFamily::kUsbCam, true, "usbcam.hex"},
    {5, UsbCameraFamily::kGaleth, false, "galeth.hex"},
    {6, UsbCameraFamily::kGaleth, true, "galeth.hex"},
    {7, UsbCameraFamily::kDexbox, false, "dexbox.hex"},
    {8, UsbCameraFamily::kDexbox, true, "dexbox.hex"},
    {9, UsbCameraFamily::kPryzm, false, "pryzm.hex"},
    {10, UsbCameraFamily::kPryzm, true, "pryzm.hex"},
};

constexpr std::optional<UsbCameraType> FindUsbCameraType(std::int32_t type) {
  for (const UsbCameraType& entry : kUsbCameraTypes) {
    if (entry.Type == type) return entry;
  }
  return std::nullopt;
}

// The firmware of camera type `type`, with or without its firmware running.
constexpr std::optional<std::string_view> FirmwareOfCameraType(std::int32_t type) {
  const auto entry = FindUsbCameraType(type);
  if (!entry) return std::nullopt;
  return entry->Firmware;
}

// The firmware to download to a camera of type `type`: none once it runs one.
constexpr std::optional<std::string_view> FirmwareOfUnstartedCamera(std::int32_t type) {
  const auto entry = FindUsbCameraType(type);
  if (!entry || entry->RunsFirmware) return std::nullopt;
  return entry->Firmware;
}

constexpr bool IsGalethType(std::int32_t type) {
  const auto entry = FindUsbCameraType(type);
  return entry && entry->Family == UsbCameraFamily::kGaleth;
}

constexpr bool IsRunningGalethType(std::int32_t type) {
  const auto entry = FindUsbCameraType(type);
  return entry && entry->Family == UsbCameraFamily::kGaleth && entry->RunsFirmware;
}

// The description a camera of type `type` is given.
constexpr std::string_view UsbCameraDescription(std::int32_t type) {
  const auto entry = FindUsbCameraType(type);
  switch (entry ? entry->Family : UsbCameraFamily::kUsbCam) {
    case UsbCameraFamily::kGaleth:
      return "Tarvo Galeth";
    case UsbCameraFamily::kDexbox:
      return "Tarvo Dexbox";
    case UsbCameraFamily::kPryzm:
      return "Tarvo USB Pryzm";
    case UsbCameraFamily::kUsbCam:
      break;
  }
  return "Tarvo Omro";
}

}  // namespace tarvo
