/*
 * Gives each object a reference count and an inner IUnknown that forwards to the NonDelegating
 * methods. The owner is the outer unknown when aggregated, else that inner one, and a process-wide
 * counter tracks live objects.
 */
#include "com/cunknown.h"

#include "com/hresult.h"

namespace {
std::atomic<LONG> g_objectCount{0};
}

CUnknown::CUnknown(const char* name, IUnknown* outer)
  : m_inner(this), m_owner(outer ? outer : &m_inner), m_name(name) {
  ++g_objectCount;
}

CUnknown::CUnknown(const char* name, IUnknown* outer, HRESULT* /*phr*/) : CUnknown(name, outer) {}

CUnknown::~CUnknown() { --g_objectCount; }

LONG CUnknown::ObjectCount() { return g_objectCount.load(); }

STDMETHODIMP CUnknown::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  // IID_IUnknown yields the inner unknown, AddRef'ed through GetInterface; every other id clears
  // *ppv.
  if (riid == IID_IUnknown) return GetInterface(&m_inner, ppv);
  *ppv = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CUnknown::NonDelegatingAddRef() { return static_cast<ULONG>(++m_cRef); }

STDMETHODIMP_(ULONG) CUnknown::NonDelegatingRelease() {
  const LONG count = --m_cRef;
  if (count == 0) {
    // Guard against re-entry while the destructor releases what it holds
    // (an aggregating object releasing its inner objects, for example).
    m_cRef = 1;
    delete this;
    return 0;
  }
  // A Release past zero reports 0 instead of a negative count.
  return static_cast<ULONG>(count < 0 ? 0 : count);
}

STDMETHODIMP CUnknown::Inner::QueryInterface(REFIID riid, void** ppv) {
  return m_self->NonDelegatingQueryInterface(riid, ppv);
}

STDMETHODIMP_(ULONG) CUnknown::Inner::AddRef() { return m_self->NonDelegatingAddRef(); }

STDMETHODIMP_(ULONG) CUnknown::Inner::Release() { return m_self->NonDelegatingRelease(); }

HRESULT GetInterface(IUnknown* unknown, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = unknown;
  // AddRef goes through the pointer handed in, so it counts wherever that interface forwards.
  if (unknown) unknown->AddRef();
  return S_OK;
}
