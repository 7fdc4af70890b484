/*
 * Reads processor features once with CPUID and caches them in function-local statics, whose
 * initialisation C++ makes thread-safe. AVX2 is detected separately and kept as an extra bit.
 * KernelFeatureMask returns a test-forced mask when one is set, and otherwise the real features
 * with that bit.
 */
#include "CpuFeatures.h"

#include <atomic>

#include <cpuid.h>

namespace {

constexpr unsigned kStandardFeatures = 1;
constexpr unsigned kExtendedFeatures = 0x80000001u;

int queryCpuFeatures() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  int mask = 0;
  // Leaf 1 EDX bits 23, 25 and 26 report MMX, SSE and SSE2.
  if (__get_cpuid(kStandardFeatures, &eax, &ebx, &ecx, &edx)) {
    if (edx & (1u << 23)) mask |= CPU_FEATURE_MMX;
    if (edx & (1u << 25)) mask |= CPU_FEATURE_SSE;
    if (edx & (1u << 26)) mask |= CPU_FEATURE_SSE2;
  }
  // __get_cpuid checks that the extended function exists before asking.
  if (__get_cpuid(kExtendedFeatures, &eax, &ebx, &ecx, &edx)) {
    if (edx & (1u << 31)) mask |= CPU_FEATURE_3DNOW;
    if (edx & (1u << 22)) mask |= CPU_FEATURE_MMX_EXT;
  }
  return mask;
}

bool hasAvx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}

int kernelExtensions() {
  static const int extensions = hasAvx2() ? CPU_FEATURE_KERNEL_AVX2 : 0;
  return extensions;
}

std::atomic<int> g_forcedMask{-1};

}  // namespace

int GetCpuFeatures() {
  static const int mask = queryCpuFeatures();
  return mask;
}

namespace nim {

int KernelFeatureMask() {
  const int forced = g_forcedMask.load(std::memory_order_relaxed);
  return forced >= 0 ? forced : GetCpuFeatures() | kernelExtensions();
}

void ForceKernelFeatureMask(int mask) {
  // A forced mask keeps the AVX2 bit only when the processor has AVX2, so no test can send a
  // kernel into instructions the processor lacks; every negative mask is stored as -1.
  if (mask >= 0 && !(kernelExtensions() & CPU_FEATURE_KERNEL_AVX2)) mask &= ~CPU_FEATURE_KERNEL_AVX2;
  g_forcedMask.store(mask < 0 ? -1 : mask, std::memory_order_relaxed);
}

}  // namespace nim
