// The background and reference frames of the float conversion: one of each for
// the whole process, whatever camera is current. SetBackground and background
// acquisitions replace the background, reference acquisitions the reference;
// ShutDown forgets both.
//
// Threads: every member takes the frames' own lock, so a setter in one thread
// never meets a conversion in another half-way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

namespace tarvo {

class ReferenceFrames {
 public:
  // What a conversion works with: copies, taken under the lock at once.
  struct Snapshot {
    std::vector<std::int32_t> background;  // empty: none stored
    std::vector<std::int32_t> reference;   // empty: none stored
    float referenceMean = 0.0f;
  };

  void SetBackground(std::span<const std::int32_t> values);
  // The reference and the mean of its values.
  void SetReference(std::span<const std::int32_t> values);
  // Copies the stored background into `out`; false, and nothing copied, when
  // one is stored whose length differs from `out`'s. With none stored `out`
  // is filled with zeros.
  bool CopyBackground(std::span<std::int32_t> out) const;

  std::size_t BackgroundSize() const;
  std::size_t ReferenceSize() const;
  Snapshot Take() const;
  void Clear();

 private:
  mutable std::mutex lock_;
  std::vector<std::int32_t> background_;
  std::vector<std::int32_t> reference_;
  float referenceMean_ = 0.0f;
};

}  // namespace tarvo
