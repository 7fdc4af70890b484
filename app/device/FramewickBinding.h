// One load of the capture engine library and one engine object in it.
#pragma once

#include "FramewickApi.h"

struct FramewickBinding {
  HMODULE module = nullptr;
  PFN_InitCaptureObject initCaptureObject = nullptr;
  PFN_UnInitCaptureObject unInitCaptureObject = nullptr;
  PFN_FramewickInterface framewickInterface = nullptr;
  intptr_t engineHandle = 0;

  // Loads "Framewick.dll" by name and creates an engine object of the
  // kind. A missing library or entry point leaves the binding without it.
  void Bind(int kind);
  // Destroys the engine object and drops the library.
  void Release(int kind);
  int Send(int code, intptr_t p1, intptr_t p2, intptr_t p3) const {
    return framewickInterface(engineHandle, code, p1, p2, p3);
  }
};
