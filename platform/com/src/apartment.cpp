/*
 * Counts CoInitialize calls per thread and remembers the first call's threading model.
 * CoUninitialize undoes one call, and the last one unloads servers that report they can go.
 */
#include "com/apartment.h"

#include "com/activation.h"
#include "com/hresult.h"

namespace {

struct ThreadApartment {
  int count = 0;
  DWORD model = COINIT_APARTMENTTHREADED;
};

thread_local ThreadApartment t_apartment;

DWORD threadingModel(DWORD coinit) {
  // Any set apartment bit picks the single-threaded model; everything else counts as
  // multithreaded.
  return (coinit & COINIT_APARTMENTTHREADED) ? COINIT_APARTMENTTHREADED : COINIT_MULTITHREADED;
}

}  // namespace

HRESULT CoInitialize(LPVOID reserved) { return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED); }

HRESULT CoInitializeEx(LPVOID /*reserved*/, DWORD coinit) {
  const DWORD model = threadingModel(coinit);
  if (t_apartment.count > 0) {
    // A nested call asking for the other model is refused without counting, so no matching
    // CoUninitialize is owed.
    if (t_apartment.model != model) return RPC_E_CHANGED_MODE;
    ++t_apartment.count;
    return S_FALSE;
  }
  t_apartment.model = model;
  t_apartment.count = 1;
  return S_OK;
}

void CoUninitialize() {
  if (t_apartment.count <= 0) return;
  if (--t_apartment.count == 0) CoFreeUnusedLibraries();
}

namespace com {
bool isThreadInitialized() { return t_apartment.count > 0; }
}  // namespace com
