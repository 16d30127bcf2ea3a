// The clipboard's stand-in on POSIX systems: one clipboard for the process,
// open to one holder at a time. Loading a bitmap file decodes it as the
// system's loader would, so what the clipboard holds is the picture, not the
// file; only uncompressed 8-bit palette bitmaps load.
#include "platform/clipboard.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <span>

#include "platform/path.h"

namespace tarvo::platform {
namespace {

struct StandInClipboard {
  std::mutex lock;
  bool open = false;
  std::optional<ClipboardBitmap> bitmap;
};

StandInClipboard& TheClipboard() {
  static StandInClipboard clipboard;
  return clipboard;
}

constexpr std::size_t kFileHeaderBytes = 14;
constexpr std::uint32_t kMinimumInfoBytes = 40;

std::uint32_t LittleEndian(std::span<const std::uint8_t> bytes, std::size_t at, int width) {
  std::uint32_t value = 0;
  for (int i = width - 1; i >= 0; --i)
    value = (value << 8) | bytes[at + static_cast<std::size_t>(i)];
  return value;
}

// The picture of an uncompressed 8-bit palette bitmap file, or nothing when
// the bytes are not one or are cut short. Sizes are checked against the
// bytes there are before anything is made of them.
std::optional<ClipboardBitmap> DecodeBitmap(std::span<const std::uint8_t> file) {
  if (file.size() < kFileHeaderBytes + kMinimumInfoBytes || file[0] != 'B' || file[1] != 'M') {
    return std::nullopt;
  }
  const std::uint32_t pixelsStart = LittleEndian(file, 10, 4);
  const std::uint32_t infoBytes = LittleEndian(file, 14, 4);
  const auto width = static_cast<std::int32_t>(LittleEndian(file, 18, 4));
  const auto height = static_cast<std::int32_t>(LittleEndian(file, 22, 4));
  const std::uint32_t planes = LittleEndian(file, 26, 2);
  const std::uint32_t bits = LittleEndian(file, 28, 2);
  const std::uint32_t compression = LittleEndian(file, 30, 4);
  std::uint32_t colours = LittleEndian(file, 46, 4);
  if (colours == 0) colours = 256;
  if (infoBytes < kMinimumInfoBytes || width <= 0 || height == 0 || height == INT32_MIN ||
      planes != 1 || bits != 8 || compression != 0 || colours > 256) {
    return std::nullopt;
  }
  const std::uint64_t paletteStart = kFileHeaderBytes + std::uint64_t{infoBytes};
  const std::uint64_t rows =
      static_cast<std::uint64_t>(height < 0 ? -std::int64_t{height} : height);
  const std::uint64_t stride = (static_cast<std::uint64_t>(width) + 3) & ~std::uint64_t{3};
  if (paletteStart + 4 * std::uint64_t{colours} > file.size() ||
      std::uint64_t{pixelsStart} + stride * rows > file.size()) {
    return std::nullopt;
  }

  ClipboardBitmap image;
  image.width = width;
  image.height = static_cast<std::int32_t>(rows);
  image.pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(rows));
  for (std::uint64_t row = 0; row < rows; ++row) {
    // A positive height stores the bottom row first.
    const std::uint64_t stored = height > 0 ? rows - 1 - row : row;
    const std::size_t rowStart = static_cast<std::size_t>(pixelsStart + stored * stride);
    for (std::size_t x = 0; x < static_cast<std::size_t>(width); ++x) {
      const std::uint32_t index = file[rowStart + x];
      const std::uint32_t colour =
          index < colours
              ? LittleEndian(file, static_cast<std::size_t>(paletteStart) + std::size_t{4} * index,
                             3)
              : 0;
      image.pixels.push_back(colour);
    }
  }
  return image;
}

}  // namespace

std::string DefaultClipboardBitmapPath() {
  std::error_code error;
  const std::filesystem::path directory = std::filesystem::temp_directory_path(error);
  return ((error ? std::filesystem::path("/tmp") : directory) / "x.bmp").string();
}

std::optional<Clipboard> Clipboard::Open() {
  StandInClipboard& clipboard = TheClipboard();
  std::lock_guard<std::mutex> held(clipboard.lock);
  if (clipboard.open) return std::nullopt;
  clipboard.open = true;
  Clipboard opened;
  opened.open_ = true;
  return opened;
}

Clipboard::~Clipboard() {
  if (!open_) return;
  StandInClipboard& clipboard = TheClipboard();
  std::lock_guard<std::mutex> held(clipboard.lock);
  clipboard.open = false;
}

bool Clipboard::SetBitmapFromFile(const std::string& path) {
  std::ifstream file(NativePath(path), std::ios::binary);
  if (!file) return false;
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file),
                                        std::istreambuf_iterator<char>()};
  std::optional<ClipboardBitmap> bitmap = DecodeBitmap(bytes);
  if (!bitmap) return false;
  StandInClipboard& clipboard = TheClipboard();
  std::lock_guard<std::mutex> held(clipboard.lock);
  clipboard.bitmap = std::move(bitmap);
  return true;
}

std::optional<ClipboardBitmap> Clipboard::GetBitmap() const {
  StandInClipboard& clipboard = TheClipboard();
  std::lock_guard<std::mutex> held(clipboard.lock);
  return clipboard.bitmap;
}

}  // namespace tarvo::platform
