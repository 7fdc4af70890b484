/*
 * Loads the engine library, looks up its three entry points by name and creates one engine object
 * of the given kind. Release undoes these steps in reverse order.
 */
#include "FramewickBinding.h"

void FramewickBinding::Bind(int kind) {
  module = LoadLibraryW(u"Framewick.dll");
  if (!module) return;
  framewickInterface =
      reinterpret_cast<PFN_FramewickInterface>(GetProcAddress(module, "FramewickInterface"));
  initCaptureObject =
      reinterpret_cast<PFN_InitCaptureObject>(GetProcAddress(module, "InitCaptureObject"));
  unInitCaptureObject =
      reinterpret_cast<PFN_UnInitCaptureObject>(GetProcAddress(module, "UnInitCaptureObject"));
  // If the init entry point is missing, engineHandle stays 0 and no object is created.
  if (initCaptureObject) engineHandle = initCaptureObject(kind);
}

void FramewickBinding::Release(int kind) {
  // The object is destroyed before FreeLibrary, because the destroy function lives in the module.
  if (engineHandle && unInitCaptureObject) {
    unInitCaptureObject(kind, engineHandle);
    engineHandle = 0;
  }
  if (module) {
    FreeLibrary(module);
    module = nullptr;
  }
  // These pointers point into the module that was just freed, so they are cleared too.
  initCaptureObject = nullptr;
  unInitCaptureObject = nullptr;
  framewickInterface = nullptr;
}
