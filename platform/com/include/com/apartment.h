// Per-thread COM initialisation.
#pragma once

#include "com/comdefs.h"

enum COINIT : DWORD {
  COINIT_MULTITHREADED = 0x0,
  COINIT_APARTMENTTHREADED = 0x2,
  COINIT_DISABLE_OLE1DDE = 0x4,
  COINIT_SPEED_OVER_MEMORY = 0x8,
};

// S_OK for the thread's first call, S_FALSE for each further one (each
// needs its CoUninitialize); RPC_E_CHANGED_MODE when the thread was
// initialised with the other threading model (that call needs none).
HRESULT CoInitialize(LPVOID reserved);
HRESULT CoInitializeEx(LPVOID reserved, DWORD coinit);
// Undoes one successful CoInitialize(Ex); the last one of a thread also
// unloads in-process servers that report they can unload.
void CoUninitialize();

namespace com {
// Whether the calling thread has initialised COM.
bool isThreadInitialized();
}  // namespace com
