// GraphSource: a source filter with one output pin ("Out") that offers a
// list of media types and pushes frames given by its owner on the caller's
// thread. For tests of filters and for the capture engine's graphs.
//
// The output pin accepts exactly one of the offered types, asks for the
// buffers set with setBufferRequest (at least what downstream asks for) and
// agrees on an allocator as CBaseOutputPin does; setReadOnlyBuffers makes
// it tell downstream that the buffers must not be written.
#pragma once

#include "dshow/basefilter.h"
#include "dshow/baseoutputpin.h"

#include <QByteArray>
#include <QVector>

namespace dshow {

// What a pushed frame carries besides its bytes.
struct FrameProperties {
  bool hasTime = false;
  bool hasStop = true;  // with hasTime: the stop time is set too
  REFERENCE_TIME start = 0;
  REFERENCE_TIME stop = 0;
  bool hasMediaTime = false;
  LONGLONG mediaStart = 0;
  LONGLONG mediaStop = 0;
  bool syncPoint = true;
  bool preroll = false;
  bool discontinuity = false;
  bool timeDiscontinuity = false;  // AM_SAMPLE_TIMEDISCONTINUITY
  DWORD typeSpecificFlags = 0;
  DWORD streamId = AM_STREAM_MEDIA;
  const AM_MEDIA_TYPE* mediaType = nullptr;  // a changed type, when set
};

class GraphSource;

class GraphSourcePin : public CBaseOutputPin {
 public:
  GraphSourcePin(GraphSource* filter, CCritSec* lock, HRESULT* phr);

  HRESULT CheckMediaType(const CMediaType* pmt) override;
  HRESULT GetMediaType(int position, CMediaType* pmt) override;
  HRESULT DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pProps) override;
  HRESULT DecideAllocator(IMemInputPin* pPin, IMemAllocator** ppAlloc) override;

 private:
  GraphSource* m_pSource;
};

class GraphSource : public CBaseFilter {
 public:
  // A new source with one reference (give it back with Release()).
  static GraphSource* create();

  int GetPinCount() override { return 1; }
  CBasePin* GetPin(int n) override;

  // Settings take effect at the next connection.
  void setMediaTypes(const QVector<CMediaType>& types);
  void setBufferRequest(LONG count, LONG size, LONG align = 1);
  void setReadOnlyBuffers(bool readOnly);

  // Copies data into a buffer of the agreed allocator, applies the
  // properties and delivers it; returns the delivery result (or the
  // failure to get a buffer, VFW_E_BUFFER_OVERFLOW when data does not fit).
  // getBufferFlags go to GetBuffer (AM_GBF_NOWAIT: fail at once when all
  // buffers are out).
  HRESULT pushFrame(const QByteArray& data, const FrameProperties& props = FrameProperties(),
                    DWORD getBufferFlags = 0);
  // A raw buffer of the agreed allocator (the caller releases it).
  HRESULT getBuffer(IMediaSample** sample, DWORD flags);
  HRESULT deliver(IMediaSample* sample);
  HRESULT deliverEndOfStream();

  GraphSourcePin* outputPin() { return &m_pin; }
  // The filter's lock (the pin's too).
  CCritSec* filterLock() { return &m_lock; }

 private:
  friend class GraphSourcePin;
  GraphSource();

  CCritSec m_lock;
  GraphSourcePin m_pin;
  // The types have a lock of their own, taken last: a downstream filter
  // that connects asks for them while it holds its own lock, and this
  // filter's lock is held while it connects to that filter.
  CCritSec m_typesLock;
  QVector<CMediaType> m_types;  // guarded by m_typesLock
  LONG m_bufferCount = 2;       // guarded by m_lock
  LONG m_bufferSize = 0;        // 0: the type's sample size
  LONG m_bufferAlign = 1;
  bool m_readOnly = false;
};

}  // namespace dshow
