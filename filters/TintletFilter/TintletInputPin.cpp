/*
 * Offers one media type, at position 0, copying only the major type of the filter's AcceptedType.
 */
#include "TintletInputPin.h"

#include "TintletFilter.h"

CTintletInputPin::CTintletInputPin(CTintletFilter* filter, HRESULT* phr)
  : CTransInPlaceInputPin("TintletInputPin", filter, phr, u"Input"), m_pTintlet(filter) {}

HRESULT CTintletInputPin::GetMediaType(int position, CMediaType* mt) {
  // Position is checked before mt, so a past-end query with a null mt still returns
  // VFW_S_NO_MORE_ITEMS.
  if (position < 0) return E_INVALIDARG;
  if (position > 0) return VFW_S_NO_MORE_ITEMS;
  if (!mt) return E_POINTER;
  mt->InitMediaType();
  mt->SetType(m_pTintlet->AcceptedType().Type());
  return S_OK;
}
