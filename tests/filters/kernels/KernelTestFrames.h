// Frames and helpers shared by the kernel tests.
#pragma once

#include <QByteArray>
#include <QRandomGenerator>

#include <cstdint>
#include <vector>

#include "CpuFeatures.h"

using Bytes = std::vector<uint8_t>;

inline Bytes randomBytes(size_t n, quint32 seed) {
  QRandomGenerator gen(seed);
  Bytes b(n);
  for (auto& v : b) v = static_cast<uint8_t>(gen.bounded(256));
  return b;
}

// Forces the kernels' feature mask for one scope.
class ForcedFeatureMask {
 public:
  explicit ForcedFeatureMask(int mask) { nim::ForceKernelFeatureMask(mask); }
  ~ForcedFeatureMask() { nim::ForceKernelFeatureMask(-1); }
  ForcedFeatureMask(const ForcedFeatureMask&) = delete;
  ForcedFeatureMask& operator=(const ForcedFeatureMask&) = delete;
};

// The masks whose paths the tests compare: plain, 64-bit, SSE2, SSSE3 with
// SSE4.1, AVX2,
// AVX-512 with and without AVX2 for the rest of a row (the hook drops AVX2
// and AVX-512 on a processor without them).
constexpr int kScalarMask = 0;
constexpr int kMmxMask = CPU_FEATURE_MMX;
constexpr int kSse2Mask = CPU_FEATURE_MMX | CPU_FEATURE_SSE | CPU_FEATURE_SSE2;
constexpr int kSse41Mask = kSse2Mask | CPU_FEATURE_KERNEL_SSE41;
constexpr int kAvx2Mask = kSse2Mask | CPU_FEATURE_KERNEL_AVX2;
constexpr int kAvx512Mask = kAvx2Mask | CPU_FEATURE_KERNEL_AVX512;
constexpr int kAvx512OnSse2Mask = kSse2Mask | CPU_FEATURE_KERNEL_AVX512;

// Index of the first differing byte, -1 when equal.
inline long firstDifference(const Bytes& a, const Bytes& b) {
  if (a.size() != b.size()) return 0;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return static_cast<long>(i);
  return -1;
}
