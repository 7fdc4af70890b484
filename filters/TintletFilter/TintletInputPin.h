// The input pin of the in-place effect filter: it offers one empty type
// carrying only the accepted type's major type.
#pragma once

#include <streams.h>

class CTintletFilter;

class CTintletInputPin : public CTransInPlaceInputPin {
 public:
  CTintletInputPin(CTintletFilter* filter, HRESULT* phr);

  // E_INVALIDARG for a negative position, VFW_S_NO_MORE_ITEMS past 0.
  HRESULT GetMediaType(int position, CMediaType* mt) override;

 private:
  CTintletFilter* m_pTintlet;
};
