// The clipboard on Windows: the real calls.
#include "platform/clipboard.h"

#include "platform/win32/windows_api.h"

namespace tarvo::platform {
namespace {

// Releases a screen device context when it goes out of scope.
class ScreenContext {
 public:
  ScreenContext() : dc_(GetDC(nullptr)) {}
  ~ScreenContext() {
    if (dc_ != nullptr) ReleaseDC(nullptr, dc_);
  }
  ScreenContext(const ScreenContext&) = delete;
  ScreenContext& operator=(const ScreenContext&) = delete;
  HDC Get() const { return dc_; }

 private:
  HDC dc_;
};

}  // namespace

std::string DefaultClipboardBitmapPath() { return "C:\\x.bmp"; }

std::optional<Clipboard> Clipboard::Open() {
  if (!OpenClipboard(nullptr)) return std::nullopt;
  Clipboard clipboard;
  clipboard.open_ = true;
  return clipboard;
}

Clipboard::~Clipboard() {
  if (open_) CloseClipboard();
}

bool Clipboard::SetBitmapFromFile(const std::string& path) {
  HANDLE bitmap = LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
  if (bitmap == nullptr) return false;
  // Once it is set, the bitmap belongs to the clipboard.
  if (EmptyClipboard() && SetClipboardData(CF_BITMAP, bitmap) != nullptr) return true;
  DeleteObject(bitmap);
  return false;
}

std::optional<ClipboardBitmap> Clipboard::GetBitmap() const {
  auto bitmap = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
  if (bitmap == nullptr) return std::nullopt;
  BITMAP description{};
  if (GetObjectA(bitmap, sizeof description, &description) == 0) return std::nullopt;
  ClipboardBitmap image;
  image.width = description.bmWidth;
  image.height = description.bmHeight;
  image.pixels.resize(static_cast<std::size_t>(image.width) *
                      static_cast<std::size_t>(image.height));

  BITMAPINFO format{};
  format.bmiHeader.biSize = sizeof format.bmiHeader;
  format.bmiHeader.biWidth = image.width;
  format.bmiHeader.biHeight = -image.height;  // top row first
  format.bmiHeader.biPlanes = 1;
  format.bmiHeader.biBitCount = 32;  // blue, green, red, 0: one 0x00RRGGBB word
  format.bmiHeader.biCompression = BI_RGB;
  ScreenContext screen;
  if (screen.Get() == nullptr ||
      GetDIBits(screen.Get(), bitmap, 0, static_cast<UINT>(image.height), image.pixels.data(),
                &format, DIB_RGB_COLORS) != image.height) {
    return std::nullopt;
  }
  return image;
}

}  // namespace tarvo::platform
