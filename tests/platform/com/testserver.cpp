// An in-process server with one class, counting its own objects and locks.
#include "testserver.h"

#include <atomic>

namespace {

// A minimal in-process COM server: DllGetClassObject hands out a com::ClassFactory that creates
// TestObject, its only class. DllCanUnloadNow reports S_OK only while no TestObject is alive and
// no lock is held. The two counters are shared by the object's constructor and destructor and by
// the factory's lock callback.
std::atomic<int> g_objects{0};
std::atomic<int> g_locks{0};

class TestObject : public CUnknown, public ITestValue {
 public:
  TestObject(IUnknown* outer, HRESULT* hr) : CUnknown("TestObject", outer, hr) { ++g_objects; }
  ~TestObject() override { --g_objects; }
  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_ITestValue) return GetInterface(static_cast<ITestValue*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
  }
  STDMETHODIMP_(int) Value() override { return 42; }
};

// The factory's lock callback: true counts a lock up, false counts one down.
void lockModule(bool lock) { lock ? ++g_locks : --g_locks; }

}  // namespace

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID clsid,
                                                                            REFIID riid,
                                                                            void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  // *ppv is already null here, so this failure and a failed query both leave it null.
  if (clsid != CLSID_TestObject) return CLASS_E_CLASSNOTAVAILABLE;
  auto* factory = new com::ClassFactory(com::createObject<TestObject>, lockModule);
  // The caller's reference comes only from QueryInterface, whose result is returned as is. The
  // Release drops this function's own reference.
  const HRESULT hr = factory->QueryInterface(riid, ppv);
  factory->Release();
  return hr;
}

extern "C" __attribute__((visibility("default"))) HRESULT DllCanUnloadNow() {
  return g_objects == 0 && g_locks == 0 ? S_OK : S_FALSE;
}
