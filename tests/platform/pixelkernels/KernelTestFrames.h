// Frames and helpers shared by the kernel tests.
#pragma once

#include <QByteArray>
#include <QRandomGenerator>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "CpuFeatures.h"
#include "FrameLayout.h"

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
// Every path, as a processor with all of them runs the kernels.
constexpr int kWidestMask = kAvx512Mask | CPU_FEATURE_KERNEL_SSE41;

struct NamedMask {
  const char* name;
  int mask;
};

// The masks of the wide conversion paths, each compared with the plain one.
constexpr NamedMask kConversionMasks[] = {{"SSE2", kSse2Mask},
                                          {"SSE4.1", kSse41Mask},
                                          {"AVX2", kAvx2Mask},
                                          {"AVX-512", kAvx512Mask},
                                          {"AVX-512 on SSE2", kAvx512OnSse2Mask},
                                          {"widest", kWidestMask}};

// True when the processor and system have every path the mask names (read
// while no mask is forced).
inline bool processorHasPaths(int mask) {
  const int extensions =
      CPU_FEATURE_KERNEL_SSE41 | CPU_FEATURE_KERNEL_AVX2 | CPU_FEATURE_KERNEL_AVX512;
  return (mask & extensions & ~nim::KernelFeatureMask()) == 0;
}

// Skips a test row whose mask names a path this processor lacks: forcing
// the mask would quietly run a narrower path instead.
#define SKIP_WITHOUT_PATHS(mask)                                                   \
  do {                                                                             \
    if (!processorHasPaths(mask)) QSKIP("the processor lacks a path of the mask"); \
  } while (false)

// Index of the first byte that differs by more than tolerance, -1 when
// none does.
inline long firstDifference(const Bytes& a, const Bytes& b, int tolerance = 0) {
  if (a.size() != b.size()) return 0;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::abs(a[i] - b[i]) > tolerance) return static_cast<long>(i);
  return -1;
}

// The difference allowed between a path and the plain one in each byte of
// a frame converted from inKind to outKind: 1 where YUV goes to RGB by the
// SSE4.1 or AVX2 blocks (16-bit fixed point, used only when no AVX-512 set
// is in the mask), else none.
inline int allowedDifference(int mask, int inKind, int outKind) {
  const bool fixedPointWidest = (mask & (CPU_FEATURE_KERNEL_SSE41 | CPU_FEATURE_KERNEL_AVX2)) &&
                                !(mask & CPU_FEATURE_KERNEL_AVX512);
  const bool yuvToRgb = inKind != nim::FRAME_RGB24 && inKind != nim::FRAME_RGB32 &&
                        (outKind == nim::FRAME_RGB24 || outKind == nim::FRAME_RGB32);
  return fixedPointWidest && yuvToRgb ? 1 : 0;
}
