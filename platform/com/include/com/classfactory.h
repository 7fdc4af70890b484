// A ready-made class factory for CUnknown-based classes.
#pragma once

#include "com/cunknown.h"
#include "com/hresult.h"

#include <atomic>
#include <new>

namespace com {

// Creates a T (constructed as T(IUnknown* outer, HRESULT* hr)) and asks it
// for riid. The object dies again when the query fails.
template <class T>
HRESULT createObject(IUnknown* outer, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (outer && riid != IID_IUnknown) return CLASS_E_NOAGGREGATION;
  HRESULT hr = S_OK;
  T* object = new (std::nothrow) T(outer, &hr);
  if (!object) return E_OUTOFMEMORY;
  object->NonDelegatingAddRef();
  if (SUCCEEDED(hr)) hr = object->NonDelegatingQueryInterface(riid, ppv);
  object->NonDelegatingRelease();
  return hr;
}

typedef HRESULT (*CreateFunction)(IUnknown* outer, REFIID riid, void** ppv);
typedef void (*LockFunction)(bool lock);

// Class factory over a creation function; LockServer calls `lock` (when
// given). Created with a count of 1; deletes itself on the last Release.
class ClassFactory final : public IClassFactory {
 public:
  explicit ClassFactory(CreateFunction create, LockFunction lock = nullptr)
    : m_create(create), m_lock(lock) {}

  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IClassFactory) return GetInterface(this, ppv);
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(++m_cRef); }
  STDMETHODIMP_(ULONG) Release() override {
    const LONG count = --m_cRef;
    if (count == 0) delete this;
    return static_cast<ULONG>(count);
  }
  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (outer && riid != IID_IUnknown) return CLASS_E_NOAGGREGATION;
    return m_create(outer, riid, ppv);
  }
  STDMETHODIMP LockServer(BOOL lock) override {
    if (m_lock) m_lock(lock != FALSE);
    return S_OK;
  }

 private:
  ~ClassFactory() = default;
  std::atomic<LONG> m_cRef{1};
  CreateFunction m_create;
  LockFunction m_lock;
};

}  // namespace com
