// The system clipboard, for putting a bitmap on it and, in tests, reading it
// back.
//
// A Clipboard object is the clipboard held open, without an owner window, for
// one exchange; it is closed when the object ends. While one thread holds it
// open, another thread's or program's Open fails.
//
// On Windows these are the real clipboard calls: the bitmap file is loaded as
// a device-dependent bitmap and set in the bitmap format. The POSIX stand-in is
// one clipboard for the process; it loads uncompressed 8-bit palette bitmaps,
// the kind the library writes, and refuses other files as unloadable.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarvo::platform {

// A bitmap as the clipboard shows it: one 0x00RRGGBB value per pixel, the top
// row first.
struct ClipboardBitmap {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::uint32_t> pixels;
};

class Clipboard {
 public:
  // Nothing when the clipboard cannot be opened (another thread or program
  // holds it open).
  static std::optional<Clipboard> Open();

  Clipboard(Clipboard&& other) noexcept : open_(other.open_) { other.open_ = false; }
  Clipboard& operator=(Clipboard&&) = delete;
  Clipboard(const Clipboard&) = delete;
  Clipboard& operator=(const Clipboard&) = delete;
  ~Clipboard();

  // Loads the bitmap file at `path` and makes it the clipboard's only
  // content. False when the file does not load as a bitmap, and then the
  // clipboard is unchanged; false also when the system refuses the bitmap.
  bool SetBitmapFromFile(const std::string& path);

  // The clipboard's bitmap; nothing when it holds none.
  std::optional<ClipboardBitmap> GetBitmap() const;

 private:
  Clipboard() = default;
  bool open_ = false;
};

// The file through which the library hands a bitmap to the clipboard: x.bmp
// in the root directory of drive C: on Windows; on POSIX systems x.bmp in the
// temporary directory.
std::string DefaultClipboardBitmapPath();

}  // namespace tarvo::platform
