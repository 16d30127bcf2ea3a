// The timing harness of the benchmarks: a piece of work timed against its
// reference, both from cold caches, in nanoseconds of the steady clock.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

namespace tarvo::bench {

using Clock = std::chrono::steady_clock;

inline double NanosecondsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::nano>(to - from).count();
}

inline double Median(std::vector<double> samples) {
  if (samples.empty()) return 0;
  const auto middle = samples.begin() + static_cast<std::ptrdiff_t>(samples.size() / 2);
  std::nth_element(samples.begin(), middle, samples.end());
  return *middle;
}

// Keeps the compiler from dropping work whose result nobody reads.
inline void KeepMemory(const void* p) { asm volatile("" : : "g"(p) : "memory"); }

// Writes a block twice the size of the last-level cache, so that the next
// run finds neither its data nor its reference's in any cache: every
// measurement and its reference start alike, from memory.
inline void EvictCaches() {
  static std::vector<unsigned char> block(64u << 20);
  static unsigned char value = 0;
  ++value;
  for (std::size_t i = 0; i < block.size(); i += 64) block[i] = value;
  KeepMemory(block.data());
}

// Times one call of `work`, with cold caches.
template <class Work>
double ColdNs(Work&& work) {
  EvictCaches();
  const Clock::time_point start = Clock::now();
  work();
  return NanosecondsBetween(start, Clock::now());
}

// How much longer `work` takes than `reference`: the median, over `runs`
// pairs, of one call's time over the next reference call's. The two calls of
// a pair run back to back, so that they find the machine alike; `prepare`
// runs (untimed) before each call of `work`. A first call of each, untimed,
// makes the allocations and page mappings that every later one finds.
template <class Prepare, class Work, class Reference>
double MedianRatio(int runs, Prepare&& prepare, Work&& work, Reference&& reference) {
  prepare();
  work();
  reference();
  std::vector<double> ratios;
  for (int i = 0; i < runs; ++i) {
    prepare();
    const double worked = ColdNs(work);
    ratios.push_back(worked / ColdNs(reference));
  }
  return Median(std::move(ratios));
}

template <class Work, class Reference>
double MedianRatio(int runs, Work&& work, Reference&& reference) {
  return MedianRatio(
      runs, [] {}, work, reference);
}

}  // namespace tarvo::bench
