// BoundedList: the list that every part of a parsed clock-pattern file is kept
// in. It holds at most 65 entries in the order they were appended; appending to
// a full list drops the new entry, so a file with too many entries keeps its
// first 65. Indexes given to At are 1-based, as the files and the compiler
// count them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace tarvo {

template <class T>
class BoundedList {
 public:
  static constexpr std::size_t kCapacity = 65;

  // Appends `item` unless the list is full; false when it was dropped.
  bool Append(T item) {
    if (items_.size() >= kCapacity) return false;
    items_.push_back(std::move(item));
    return true;
  }

  // Entry `index` (1-based), or null when the list has no such entry.
  T* At(std::int32_t index) { return Valid(index) ? &items_[Offset(index)] : nullptr; }
  const T* At(std::int32_t index) const { return Valid(index) ? &items_[Offset(index)] : nullptr; }

  std::int32_t Count() const { return static_cast<std::int32_t>(items_.size()); }
  bool Empty() const { return items_.empty(); }
  void Flush() { items_.clear(); }

  auto begin() { return items_.begin(); }
  auto end() { return items_.end(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }
  T& Back() { return items_.back(); }
  const T& Back() const { return items_.back(); }

  friend bool operator==(const BoundedList&, const BoundedList&) = default;

 private:
  bool Valid(std::int32_t index) const { return index >= 1 && index <= Count(); }
  static std::size_t Offset(std::int32_t index) { return static_cast<std::size_t>(index - 1); }

  std::vector<T> items_;
};

}  // namespace tarvo
