// One frame plug-in loaded by name: its four exports, initialised on load
// and uninitialised when the holder goes.
#pragma once

#include "Frame.h"

#include <windows.h>

#include <QString>

namespace framewick {

class FramePlugin {
 public:
  explicit FramePlugin(const QString& name);
  ~FramePlugin();
  FramePlugin(const FramePlugin&) = delete;
  FramePlugin& operator=(const FramePlugin&) = delete;

  // Loads and initialises; false when the library, an export or the
  // initialisation fails.
  bool load(const int* params);
  const QString& name() const { return m_name; }
  // Hands new parameters over (a frame call without a sample).
  void setParams(const int* params);
  // Runs the plug-in on the frame in place; its result.
  int process(Frame& frame);

 private:
  typedef int (*InitializeFn)();
  typedef int (*SetParamFn)(void*);
  typedef int (*AddFrameFn)(void*, int, int, const int*);
  typedef int (*UninitializeFn)();

  QString m_name;
  HMODULE m_module = nullptr;
  InitializeFn m_initialize = nullptr;
  SetParamFn m_setParam = nullptr;
  AddFrameFn m_addFrame = nullptr;
  UninitializeFn m_uninitialize = nullptr;
};

}  // namespace framewick
