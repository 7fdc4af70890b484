// What a probe plug-in records and how a test steers it.
#pragma once

struct EffectProbeState {
  // Results the next calls return (set by the test).
  int initializeResult;
  int setParamResult;
  int addFrameResult;
  // Calls seen.
  int initializeCalls;
  int setParamCalls;
  int addFrameCalls;
  int uninitializeCalls;
  const void* lastSetParam;
  bool lastParamsNull;
  int lastParams[2];
  int lastWidth;
  int lastHeight;
};

// Handed to AddFrame in place of a sample: each probe appends its tag.
struct EffectProbeFrame {
  char tags[16];
  int count;
};

#define EFFECT_PROBE_STATE_EXPORT "ProbeState"
extern "C" typedef EffectProbeState* (*EffectProbeStateFn)();
