// Small filters built on the base classes, used by the tests of the
// streaming stand-in (also built into a filter library for registration).
#pragma once

#include <streams.h>

DEFINE_GUID(CLSID_TestInvertFilter, 0x3E9F51A2, 0x6C1D, 0x4B7E, 0x8A, 0x20, 0x5F, 0x91, 0x0D, 0x37,
            0xC4, 0x6B);
DEFINE_GUID(CLSID_TestAddOneFilter, 0x71C0B5E4, 0x2A93, 0x4F68, 0x9D, 0x15, 0x3C, 0x8E, 0x64, 0x02,
            0xAF, 0x5D);

// Copies each frame inverted (255 - byte). A frame whose first byte is 'S'
// is skipped (S_FALSE). The output type is the input type.
class CTestInvertFilter : public CTransformFilter {
 public:
  CTestInvertFilter(IUnknown* outer, HRESULT* phr);
  static CUnknown* CreateInstance(IUnknown* outer, HRESULT* phr);

  HRESULT Transform(IMediaSample* in, IMediaSample* out) override;
  HRESULT CheckInputType(const CMediaType* mtIn) override;
  HRESULT CheckTransform(const CMediaType* mtIn, const CMediaType* mtOut) override;
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;
  HRESULT GetMediaType(int position, CMediaType* mt) override;
  HRESULT StartStreaming() override;
  HRESULT StopStreaming() override;

  int startCount = 0;
  int stopCount = 0;
};

// Adds 1 to every byte of YUY2 frames in place.
class CTestAddOneFilter : public CTransInPlaceFilter {
 public:
  CTestAddOneFilter(IUnknown* outer, HRESULT* phr, bool modifiesData = true);
  static CUnknown* CreateInstance(IUnknown* outer, HRESULT* phr);

  HRESULT Transform(IMediaSample* sample) override;
  HRESULT CheckInputType(const CMediaType* mtIn) override;
};
