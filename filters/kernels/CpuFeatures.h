// Processor feature query shared by NimFlipDll and the transform kernels.
#pragma once

// Bits of the feature mask.
enum CpuFeature {
  CPU_FEATURE_MMX = 0x01,
  CPU_FEATURE_SSE = 0x02,
  CPU_FEATURE_SSE2 = 0x04,
  CPU_FEATURE_3DNOW = 0x08,
  CPU_FEATURE_MMX_EXT = 0x10,
};

// The processor's feature mask, queried on the first call and cached for the
// life of the process.
int GetCpuFeatures();

namespace nim {

// The mask the kernels choose their paths from: GetCpuFeatures() unless a
// test has forced another one.
int KernelFeatureMask();

// Test hook: forces the mask every kernel reads, so each path can be run
// and compared on any processor. A negative mask returns to the real one.
void ForceKernelFeatureMask(int mask);

}  // namespace nim
