// The pixel store of a data set: its floats, in storage of the store's own
// that can first take the acquired integers the floats are made from, so that
// a data set is filled without a second array beside it.
//
// The storage is an array of bytes, which holds the objects put into it in
// turn: the floats as one array, and while integers are read in, an array of
// integers instead. FillFromIntegers moves between the two; nothing else
// reuses the storage, and no object is ever read through a type it is not.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <span>
#include <utility>

namespace tarvo {

// An integer and its float share one place in the storage.
static_assert(sizeof(float) == sizeof(std::int32_t));
static_assert(alignof(float) == alignof(std::int32_t));

class PixelStore {
 public:
  PixelStore() = default;
  // `size` floats of 0. Throws std::bad_alloc when they cannot be allocated.
  explicit PixelStore(std::size_t size) : size_(size), floats_(AllocateZeroFloats()) {}
  PixelStore(PixelStore&& other) noexcept
      : storage_(std::move(other.storage_)),
        capacity_(std::exchange(other.capacity_, 0)),
        size_(std::exchange(other.size_, 0)),
        floats_(std::exchange(other.floats_, nullptr)) {}
  PixelStore& operator=(PixelStore&& other) noexcept {
    storage_ = std::move(other.storage_);
    capacity_ = std::exchange(other.capacity_, 0);
    size_ = std::exchange(other.size_, 0);
    floats_ = std::exchange(other.floats_, nullptr);
    return *this;
  }
  PixelStore(const PixelStore&) = delete;
  PixelStore& operator=(const PixelStore&) = delete;
  ~PixelStore() = default;

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  float* data() { return floats_; }
  const float* data() const { return floats_; }
  float* begin() { return floats_; }
  float* end() { return floats_ + size_; }
  const float* begin() const { return floats_; }
  const float* end() const { return floats_ + size_; }

  // Makes the floats from integers read into the store's own storage: `read`
  // is handed max(`cells`, size()) integers, all 0, and writes the acquired
  // values there; the first size() of them then become the floats, each the
  // float nearest its integer. The storage grows first when it holds fewer
  // (the old floats are dropped; they are all replaced). False, with every
  // float 0, when `read` answers false; when it throws, every float is 0 and
  // the exception goes on. Throws std::bad_alloc when the storage cannot grow,
  // and the store is then empty.
  bool FillFromIntegers(std::size_t cells,
                        const std::function<bool(std::span<std::int32_t>)>& read) {
    cells = std::max(cells, size_);
    if (!storage_ || cells > capacity_) {
      const std::size_t size = std::exchange(size_, 0);
      floats_ = nullptr;
      Allocate(cells);
      size_ = size;
    }
    // Making the integers ends the floats' lifetime; every way out below
    // makes the floats again.
    std::int32_t* const integers = ::new (Storage()) std::int32_t[cells]();
    bool filled = false;
    try {
      filled = read(std::span(integers, cells));
    } catch (...) {
      floats_ = ZeroFloats();
      throw;
    }
    if (!filled || size_ == 0) {
      floats_ = ZeroFloats();
      return filled;
    }
    // Each integer takes the bits of its own float, in the same place, so the
    // storage ends up holding the floats' bytes. Copying those bytes onto
    // themselves then starts the float array's lifetime with exactly that
    // representation: a copy of bytes creates the objects its destination
    // needs (memmove copies as if through a separate buffer, so the bytes it
    // reads are the integers' own).
    for (std::size_t i = 0; i < size_; ++i) {
      integers[i] = std::bit_cast<std::int32_t>(static_cast<float>(integers[i]));
    }
    std::memmove(Storage(), Storage(), size_ * sizeof(float));
    floats_ = std::launder(reinterpret_cast<float*>(storage_.get()));
    return true;
  }

 private:
  void* Storage() { return storage_.get(); }
  // Storage for `cells` values, in place of the old one (freed first, so that
  // both are never held at once).
  void Allocate(std::size_t cells) {
    storage_.reset();
    capacity_ = 0;
    if (cells > std::numeric_limits<std::size_t>::max() / sizeof(float)) throw std::bad_alloc();
    // An array of bytes from new is aligned for any object that fits in it.
    storage_ = std::make_unique_for_overwrite<std::byte[]>(cells * sizeof(float));
    capacity_ = cells;
  }
  // Starts the floats' lifetime over the storage, all 0.
  float* ZeroFloats() { return ::new (Storage()) float[size_](); }
  // Storage for size() floats, all 0.
  float* AllocateZeroFloats() {
    Allocate(size_);
    return ZeroFloats();
  }

  std::unique_ptr<std::byte[]> storage_;
  std::size_t capacity_ = 0;  // values the storage can hold
  std::size_t size_ = 0;      // floats in the store
  float* floats_ = nullptr;
};

}  // namespace tarvo
