// TUserText: the comment a saved acquisition carries, kept as the bytes that
// the files store. A comment is stored with its terminating zero byte, so its
// length counts that byte; an empty comment stores nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tarvo {

class TUserText {
 public:
  TUserText() = default;
  // Exactly these bytes.
  explicit TUserText(std::string_view bytes) : bytes_(bytes) {}
  // The comment followed by its zero byte; nothing for an empty comment.
  static TUserText FromComment(std::string_view comment) {
    if (comment.empty()) return {};
    std::string bytes(comment);
    bytes.push_back('\0');
    return TUserText(bytes);
  }

  bool Empty() const { return bytes_.empty(); }
  std::int32_t Length() const { return static_cast<std::int32_t>(bytes_.size()); }
  std::string_view Bytes() const { return bytes_; }
  // The text up to its first zero byte.
  std::string_view Text() const { return std::string_view(bytes_).substr(0, bytes_.find('\0')); }

 private:
  std::string bytes_;
};

}  // namespace tarvo
