// A smart pointer that holds one reference to a COM interface.
#pragma once

#include "com/activation.h"

#include <utility>

template <class T>
class CComPtr {
 public:
  CComPtr() = default;
  CComPtr(T* p) : p(p) {  // NOLINT: takes its own reference, as the pointer it mirrors
    if (p) p->AddRef();
  }
  CComPtr(const CComPtr& other) : CComPtr(other.p) {}
  CComPtr(CComPtr&& other) noexcept : p(std::exchange(other.p, nullptr)) {}
  ~CComPtr() { Release(); }
  CComPtr& operator=(CComPtr other) noexcept {
    std::swap(p, other.p);
    return *this;
  }

  T* operator->() const { return p; }
  operator T*() const { return p; }
  // For out parameters; the pointer must be empty.
  T** operator&() { return &p; }
  explicit operator bool() const { return p != nullptr; }

  void Release() {
    if (T* old = std::exchange(p, nullptr)) old->Release();
  }
  // Takes over a reference without adding one / gives it up.
  void Attach(T* other) {
    Release();
    p = other;
  }
  T* Detach() { return std::exchange(p, nullptr); }

  HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer = nullptr, DWORD context = CLSCTX_ALL) {
    Release();
    return ::CoCreateInstance(clsid, outer, context, com::iidOf<T>(), reinterpret_cast<void**>(&p));
  }
  template <class Q>
  HRESULT QueryInterface(Q** out) const {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!p) return E_POINTER;
    return p->QueryInterface(com::iidOf<Q>(), reinterpret_cast<void**>(out));
  }

  T* p = nullptr;
};
