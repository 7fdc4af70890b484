// The four functions every effect plug-in exports, looked up by these names.
// Each returns 0 for success.
#pragma once

#include <dshow/interfaces.h>

#define EFFECT_EXPORT_INITIALIZE "Initialize"
#define EFFECT_EXPORT_SETPARAM "SetParam"
#define EFFECT_EXPORT_ADDFRAME "AddFrame"
#define EFFECT_EXPORT_UNINITIALIZE "Uninitialize"

extern "C" {
// Prepares the plug-in's state; a negative result is a failure.
typedef int (*EffectInitializeFn)();
// Hands over the plug-in's parameter block; a negative result is a failure.
typedef int (*EffectSetParamFn)(void* params);
// With a sample: processes that frame in place (width and height in
// pixels); params null keeps the parameters. With a null sample (width and
// height 0): only delivers params.
typedef int (*EffectAddFrameFn)(IMediaSample* sample, int width, int height, const int* params);
typedef int (*EffectUninitializeFn)();
}
