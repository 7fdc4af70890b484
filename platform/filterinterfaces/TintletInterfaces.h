// The in-place effect filter: class id and its effect interface.
#pragma once

#include <streams.h>

DEFINE_GUID(CLSID_Tintlet, 0x2D73C9C3, 0xEE60, 0x4F82, 0xB8, 0x22, 0x54, 0xE0, 0xA0, 0xD2, 0x2E,
            0x28);
// The same id as IID_IEffectGroupChain of the transform filter, with a
// four-method layout: a caller must know which filter it holds.
DEFINE_GUID(IID_IEffectChain, 0xDE87C8EF, 0x608C, 0x4C98, 0xA2, 0x6A, 0xA4, 0x28, 0xE6, 0xC7, 0x31,
            0x23);

// Slot order is the contract with hosts built separately.
struct IEffectChain : public IUnknown {
  STDMETHOD(AddEffect)(LPCWSTR path, const int* params) PURE;
  STDMETHOD(SetEffectParam)(LPCWSTR path, const int* params) PURE;
  STDMETHOD(MoveEffect)(LPCWSTR path, int index) PURE;
  STDMETHOD(ApplyEffects)(IMediaSample* sample) PURE;

 protected:
  ~IEffectChain() = default;
};

ZELO_DECLARE_IID(IEffectChain, IID_IEffectChain);
