// Holder of one loaded effect plug-in.
#pragma once

#include <windows.h>

#include "EffectPluginApi.h"

// Loads the plug-in named by path when made and unloads it when destroyed.
// Has no lock: the owning filter serialises every call (its settings lock),
// so no function of the plug-in runs while the holder is destroyed.
class CEffectPlugin {
 public:
  // Loads path exactly as given and resolves the four exports. A path of
  // MAX_PATH units or more does not fit the path field and loads nothing.
  // params is kept (not copied) for Init only.
  CEffectPlugin(LPCWSTR path, const int* params);
  // Calls Uninitialize when it was resolved, then frees the library.
  ~CEffectPlugin();
  CEffectPlugin(const CEffectPlugin&) = delete;
  CEffectPlugin& operator=(const CEffectPlugin&) = delete;

  // 0 when the plug-in is ready; 1 library not loaded, 2 an export
  // missing, 4 Initialize or SetParam failed (negative result).
  int Init();
  // 3 for a null sample, 2 without AddFrame, else AddFrame's result.
  int ProcessFrame(IMediaSample* sample, int width, int height, const int* params);
  // When path is this holder's, delivers params through AddFrame with a
  // null sample and returns 0; 3 for a null path, 4 for another path.
  int SetParamIfMatch(LPCWSTR path, const int* params);
  // TRUE when path equals the holder's path unit for unit.
  BOOL IsPath(LPCWSTR path) const;

 private:
  WCHAR m_path[MAX_PATH];
  HMODULE m_module;
  EffectInitializeFn m_initialize;
  EffectSetParamFn m_setParam;
  EffectAddFrameFn m_addFrame;
  EffectUninitializeFn m_uninitialize;
  const int* m_params;
};
