// Processor feature query shared by NimFlipDll and the transform kernels.
#pragma once

// Bits of the feature mask.
enum CpuFeature {
  CPU_FEATURE_MMX = 0x01,
  CPU_FEATURE_SSE = 0x02,
  CPU_FEATURE_SSE2 = 0x04,
  CPU_FEATURE_3DNOW = 0x08,
  CPU_FEATURE_MMX_EXT = 0x10,
  // Not part of GetCpuFeatures: set in the kernels' own mask when the
  // processor and the system support AVX2, for the widest conversion paths.
  CPU_FEATURE_KERNEL_AVX2 = 0x100,
  // Likewise for AVX-512 with the BW, VL, VBMI and VNNI extensions, set
  // only where the system also saves the opmask and ZMM registers.
  CPU_FEATURE_KERNEL_AVX512 = 0x200,
  // Likewise for SSSE3 together with SSE4.1 (byte shuffles, word blends),
  // the widest paths of processors without AVX.
  CPU_FEATURE_KERNEL_SSE41 = 0x400,
};

// The processor's feature mask, queried on the first call and cached for the
// life of the process.
int GetCpuFeatures();

namespace nim {

// The mask the kernels choose their paths from: GetCpuFeatures() plus the
// CPU_FEATURE_KERNEL_ bits the processor and system support, unless a test
// has forced another.
int KernelFeatureMask();

// Test hook: forces the mask every kernel reads, so each path can be run
// and compared. The CPU_FEATURE_KERNEL_ bits are kept only where available
// (the x86-64 baseline has MMX and SSE2). A negative mask returns to the
// real one.
void ForceKernelFeatureMask(int mask);

}  // namespace nim
