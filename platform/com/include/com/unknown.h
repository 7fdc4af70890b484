// The base interfaces: IUnknown and IClassFactory, with interface-id lookup.
#pragma once

#include "com/guid.h"

DEFINE_GUID(IID_IUnknown, 0x00000000, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
            0x46);
DEFINE_GUID(IID_IClassFactory, 0x00000001, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
            0x46);

// Slot order is the contract: QueryInterface, AddRef, Release.
struct IUnknown {
  STDMETHOD(QueryInterface)(REFIID riid, void** ppv) PURE;
  STDMETHOD_(ULONG, AddRef)() PURE;
  STDMETHOD_(ULONG, Release)() PURE;

 protected:
  ~IUnknown() = default;  // objects die through Release, never through delete
};
typedef IUnknown* LPUNKNOWN;

struct IClassFactory : public IUnknown {
  // outer: the controlling unknown when aggregating (then riid must be
  // IID_IUnknown); *ppv is null on failure.
  STDMETHOD(CreateInstance)(IUnknown* outer, REFIID riid, void** ppv) PURE;
  STDMETHOD(LockServer)(BOOL lock) PURE;

 protected:
  ~IClassFactory() = default;
};
typedef IClassFactory* LPCLASSFACTORY;

namespace com {
// Interface id of an interface type; specialise with ZELO_DECLARE_IID.
template <class I>
struct InterfaceId;

template <class I>
inline const IID& iidOf() {
  return InterfaceId<I>::value;
}
}  // namespace com

// Binds an interface type to its IID (at global scope), for iidOf<I>() and
// IID_PPV_ARGS.
#define ZELO_DECLARE_IID(Interface, iid)                      \
  template <>                                                 \
  struct com::InterfaceId<Interface> {                        \
    [[maybe_unused]] static constexpr const IID& value = iid; \
  }

ZELO_DECLARE_IID(IUnknown, IID_IUnknown);
ZELO_DECLARE_IID(IClassFactory, IID_IClassFactory);

#define IID_PPV_ARGS(pp)                                                         \
  com::iidOf<std::remove_pointer_t<std::remove_reference_t<decltype(*(pp))>>>(), \
      reinterpret_cast<void**>(pp)
