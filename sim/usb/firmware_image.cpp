#include "firmware_image.h"

#include <fmt/format.h>

#include <algorithm>
#include <string_view>

namespace tarvo::sim::usb {
namespace {

// More than one host segment's worth (4096 bytes), so that a host sends it in pieces.
constexpr std::uint32_t kInternalBytes = 0x1700;
constexpr std::uint32_t kExternalAddress = 0x3000;
constexpr std::uint32_t kExternalBytes = 0x400;
constexpr std::size_t kRecordBytes = 16;
constexpr std::uint8_t kDataRecord = 0x00;
constexpr std::uint8_t kEndRecord = 0x01;

// Filler that differs from profile to profile: a linear congruential sequence.
void Fill(std::vector<std::uint8_t>& bytes, std::size_t from, std::string_view seed_text) {
  std::uint32_t state = 2166136261u;
  for (char c : seed_text) state = (state ^ static_cast<std::uint8_t>(c)) * 16777619u;
  for (std::size_t i = from; i < bytes.size(); ++i) {
    state = state * 1664525u + 1013904223u;
    bytes[i] = static_cast<std::uint8_t>(state >> 24);
  }
}

std::vector<std::uint8_t> Segment(std::uint32_t size, std::string_view text,
                                  std::string_view seed) {
  std::vector<std::uint8_t> bytes(size, 0);
  std::copy(text.begin(), text.end(), bytes.begin());
  Fill(bytes, text.size() + 1, seed);  // the text keeps its terminating zero
  return bytes;
}

std::string Record(std::uint8_t type, std::uint32_t address, const std::uint8_t* data,
                   std::size_t count) {
  std::string line = fmt::format(":{:02X}{:04X}{:02X}", count, address & 0xFFFF, type);
  std::uint32_t sum = static_cast<std::uint32_t>(count) + (address >> 8) + (address & 0xFF) + type;
  for (std::size_t i = 0; i < count; ++i) {
    line += fmt::format("{:02X}", data[i]);
    sum += data[i];
  }
  line += fmt::format("{:02X}\r\n", (0x100 - (sum & 0xFF)) & 0xFF);
  return line;
}

}  // namespace

std::vector<FirmwareSegment> FirmwareSegments(const UsbProfile& profile) {
  const std::string text =
      fmt::format("Tarvo simulated FX2 firmware for {}: a stand-in that only the simulator runs.",
                  profile.name);
  std::vector<FirmwareSegment> segments;
  segments.push_back({0, Segment(kInternalBytes, text, profile.name)});
  if (profile.external_firmware) {
    segments.push_back({kExternalAddress, Segment(kExternalBytes, "external RAM",
                                                  std::string(profile.name) + " external")});
  }
  return segments;
}

std::string IntelHexText(const std::vector<FirmwareSegment>& segments) {
  std::string text;
  for (const FirmwareSegment& segment : segments) {
    for (std::size_t at = 0; at < segment.bytes.size(); at += kRecordBytes) {
      std::size_t count = std::min(kRecordBytes, segment.bytes.size() - at);
      text += Record(kDataRecord, static_cast<std::uint32_t>(segment.address + at),
                     segment.bytes.data() + at, count);
    }
  }
  text += Record(kEndRecord, 0, nullptr, 0);
  return text;
}

}  // namespace tarvo::sim::usb
