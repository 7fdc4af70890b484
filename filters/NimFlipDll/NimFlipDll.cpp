// The exports of the mirror/flip effect plug-in.
#include <windows.h>

#include <dshow/interfaces.h>

#include "CpuFeatures.h"
#include "FlipEffectInstance.h"

#define NIM_FLIP_EXPORT extern "C" __attribute__((visibility("default")))

NIM_FLIP_EXPORT int Initialize() { return FlipEffectInitialize(); }

NIM_FLIP_EXPORT int SetParam(void* params) { return FlipEffectSetParam(params); }

NIM_FLIP_EXPORT int AddFrame(IMediaSample* sample, int width, int height, const int* params) {
  return FlipEffectAddFrame(sample, width, height, params);
}

NIM_FLIP_EXPORT int Uninitialize() { return FlipEffectUninitialize(); }

// Test hook: the kernels inside this library keep their own feature mask;
// a negative mask returns to the processor's.
NIM_FLIP_EXPORT void NimFlipForceFeatureMask(int mask) { nim::ForceKernelFeatureMask(mask); }

namespace {
const ZeloOrdinalExport kOrdinals[] = {
    {1, "Initialize"}, {2, "SetParam"}, {3, "AddFrame"}, {4, "Uninitialize"}, {0, nullptr}};
}  // namespace

NIM_FLIP_EXPORT const ZeloOrdinalExport* ZeloOrdinalTable() { return kOrdinals; }
