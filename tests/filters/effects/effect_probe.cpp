// A test effect plug-in that records its calls (see EffectProbeState.h).
#include "EffectProbeState.h"

struct IMediaSample;

#define PROBE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
// The one state this module records into. As a namespace-scope object it starts zeroed, and the
// test's Probe zeroes it again on load, so counts cover only calls made since then.
EffectProbeState g_state;
}

// Exported under the name in EFFECT_PROBE_STATE_EXPORT, so a test can find this module's state
// with GetProcAddress and both read and steer it.
PROBE_EXPORT EffectProbeState* ProbeState() { return &g_state; }

PROBE_EXPORT int Initialize() {
  ++g_state.initializeCalls;
  return g_state.initializeResult;
}

PROBE_EXPORT int SetParam(void* params) {
  ++g_state.setParamCalls;
  g_state.lastSetParam = params;
  return g_state.setParamResult;
}

#ifndef PROBE_WITHOUT_ADDFRAME
PROBE_EXPORT int AddFrame(IMediaSample* sample, int width, int height, const int* params) {
  ++g_state.addFrameCalls;
  g_state.lastWidth = width;
  g_state.lastHeight = height;
  // Only the first two values are copied, and only when params is non-null. lastParamsNull tells a
  // test which case happened, since lastParams keeps its old values on null.
  g_state.lastParamsNull = params == nullptr;
  if (params) {
    g_state.lastParams[0] = params[0];
    g_state.lastParams[1] = params[1];
  }
  if (sample) {
    auto* frame = reinterpret_cast<EffectProbeFrame*>(sample);
    // The sample is really an EffectProbeFrame the test passed in. Appending stops at 15 tags, so
    // the 16-byte tags array is never written past.
    if (frame->count < 15) frame->tags[frame->count++] = PROBE_TAG[0];
  }
  return g_state.addFrameResult;
}
#endif

PROBE_EXPORT int Uninitialize() {
  ++g_state.uninitializeCalls;
  return 0;
}
