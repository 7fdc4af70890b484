// Registers this library's own classes (system clock, memory allocator,
// filter mapper) in the process's class table while the library is loaded,
// so that CoCreateInstance finds them.
#include "dshow/factory.h"
#include "dshow/memallocator.h"
#include "dshow/systemclock.h"

#include "filtermapper_p.h"

#include <com/activation.h>
#include <com/classfactory.h>

#include <QtDebug>

namespace {

template <LPFNNewCOMObject Create>
HRESULT createBuiltIn(IUnknown* outer, REFIID riid, void** ppv) {
  return dshow::createWith(Create, outer, riid, ppv);
}

class BuiltInClasses {
 public:
  BuiltInClasses() {
    add(CLSID_SystemClock, &createBuiltIn<&CSystemClock::CreateInstance>);
    add(CLSID_MemoryAllocator, &createBuiltIn<&CMemAllocator::CreateInstance>);
    add(CLSID_FilterMapper2, &createBuiltIn<&CFilterMapperRecorder::CreateInstance>);
  }
  ~BuiltInClasses() {
    for (int i = 0; i < m_count; ++i) CoRevokeClassObject(m_cookies[i]);
  }

 private:
  void add(REFCLSID clsid, com::CreateFunction create) {
    auto* factory = new com::ClassFactory(create);
    DWORD cookie = 0;
    const HRESULT hr =
        CoRegisterClassObject(clsid, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
    factory->Release();  // the class table keeps its own reference
    if (FAILED(hr)) {
      qWarning("dshow: cannot register a built-in class (0x%08x)", static_cast<unsigned>(hr));
      return;
    }
    m_cookies[m_count++] = cookie;
  }

  DWORD m_cookies[3] = {};
  int m_count = 0;
};

const BuiltInClasses g_builtInClasses;

}  // namespace
