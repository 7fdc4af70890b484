#include "CpuFeatures.h"

#include <atomic>

#include <cpuid.h>

namespace {

constexpr unsigned kStandardFeatures = 1;
constexpr unsigned kExtendedFeatures = 0x80000001u;

int queryCpuFeatures() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  int mask = 0;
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

// SSSE3 (ECX bit 9) and SSE4.1 (bit 19) of the standard features.
bool hasSse41() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (!__get_cpuid(kStandardFeatures, &eax, &ebx, &ecx, &edx)) return false;
  const unsigned ssse3 = 1u << 9, sse41 = 1u << 19;
  return (ecx & (ssse3 | sse41)) == (ssse3 | sse41);
}

bool hasAvx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}

// The processor has AVX-512 F, BW, VL, VBMI and VNNI, and the system has
// enabled the SSE, AVX, opmask and both ZMM states in XCR0.
bool hasAvx512() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (!__get_cpuid(kStandardFeatures, &eax, &ebx, &ecx, &edx) || !(ecx & (1u << 27)))
    return false;  // OSXSAVE
  unsigned xcr0 = 0, xcr0High = 0;
  __asm__("xgetbv" : "=a"(xcr0), "=d"(xcr0High) : "c"(0));
  constexpr unsigned kZmmStates = 0xE6;  // SSE, AVX, opmask, ZMM0-15 upper halves, ZMM16-31
  if ((xcr0 & kZmmStates) != kZmmStates) return false;
  if (!__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) return false;
  const unsigned f = 1u << 16, bw = 1u << 30, vl = 1u << 31, vbmi = 1u << 1, vnni = 1u << 11;
  return (ebx & (f | bw | vl)) == (f | bw | vl) && (ecx & (vbmi | vnni)) == (vbmi | vnni);
}

int kernelExtensions() {
  static const int extensions = (hasSse41() ? CPU_FEATURE_KERNEL_SSE41 : 0) |
                                (hasAvx2() ? CPU_FEATURE_KERNEL_AVX2 : 0) |
                                (hasAvx512() ? CPU_FEATURE_KERNEL_AVX512 : 0);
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
  const int extensions =
      CPU_FEATURE_KERNEL_SSE41 | CPU_FEATURE_KERNEL_AVX2 | CPU_FEATURE_KERNEL_AVX512;
  if (mask >= 0) mask &= ~(extensions & ~kernelExtensions());
  g_forcedMask.store(mask < 0 ? -1 : mask, std::memory_order_relaxed);
}

}  // namespace nim
