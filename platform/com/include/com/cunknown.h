// Reference-counting base for COM objects, with aggregation support.
//
// A class derives from CUnknown and from its interfaces, puts
// DECLARE_IUNKNOWN in its body (the interfaces' IUnknown methods delegate to
// the owner) and overrides NonDelegatingQueryInterface, answering its own
// IIDs with GetInterface() and passing the rest to the base:
//
//   STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
//     if (riid == IID_IFoo) return GetInterface(static_cast<IFoo*>(this), ppv);
//     return CUnknown::NonDelegatingQueryInterface(riid, ppv);
//   }
//
// When aggregated, the owner is the outer object and NonDelegatingQueryInterface
// for IID_IUnknown hands out the inner, non-delegating unknown that the outer
// keeps. Objects start with a count of 0; the creator takes the first
// reference (for example through NonDelegatingQueryInterface).
#pragma once

#include "com/unknown.h"

#include <atomic>

struct INonDelegatingUnknown {
  STDMETHOD(NonDelegatingQueryInterface)(REFIID riid, void** ppv) PURE;
  STDMETHOD_(ULONG, NonDelegatingAddRef)() PURE;
  STDMETHOD_(ULONG, NonDelegatingRelease)() PURE;

 protected:
  ~INonDelegatingUnknown() = default;
};
typedef INonDelegatingUnknown* PNDUNKNOWN;

class CUnknown : public INonDelegatingUnknown {
 public:
  // name: a label for diagnostics (may be null); outer: the controlling
  // unknown when aggregated, else null.
  CUnknown(const char* name, IUnknown* outer);
  CUnknown(const char* name, IUnknown* outer, HRESULT* phr);
  virtual ~CUnknown();

  CUnknown(const CUnknown&) = delete;
  CUnknown& operator=(const CUnknown&) = delete;

  // IUnknown (IID_IUnknown) answers the inner unknown; everything else E_NOINTERFACE.
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
  STDMETHODIMP_(ULONG) NonDelegatingAddRef() override;
  // Deletes the object when the count reaches 0.
  STDMETHODIMP_(ULONG) NonDelegatingRelease() override;

  // The unknown that the object's interfaces delegate to: the outer object
  // when aggregated, else the object's own inner unknown.
  IUnknown* GetOwner() const { return m_owner; }
  // The object's own identity unknown (never delegates).
  IUnknown* GetInnerUnknown() { return &m_inner; }
  const char* Name() const { return m_name; }

  // Number of CUnknown objects alive in the process.
  static LONG ObjectCount();

 protected:
  std::atomic<LONG> m_cRef{0};

 private:
  // Routes IUnknown calls to the non-delegating methods of its object.
  class Inner final : public IUnknown {
   public:
    explicit Inner(CUnknown* self) : m_self(self) {}
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

   private:
    CUnknown* m_self;
  };

  Inner m_inner;
  IUnknown* m_owner;
  const char* m_name;
};

// Hands out an interface pointer: AddRef on it, store it in *ppv.
// E_POINTER when ppv is null.
HRESULT GetInterface(IUnknown* unknown, void** ppv);

// The IUnknown methods of a CUnknown-derived class, delegating to its owner.
#define DECLARE_IUNKNOWN                                                  \
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {         \
    return GetOwner()->QueryInterface(riid, ppv);                         \
  }                                                                       \
  STDMETHODIMP_(ULONG) AddRef() override { return GetOwner()->AddRef(); } \
  STDMETHODIMP_(ULONG) Release() override { return GetOwner()->Release(); }
