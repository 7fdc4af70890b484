// GraphSink: a sink filter with one input pin ("In") that records what it
// receives: each sample's bytes, times, flags and buffer, end of stream,
// flushes and segments. It posts EC_COMPLETE at end of stream. A long-lived
// user (a capture engine) turns recording off and takes each sample through
// a callback instead.
//
// Accepted types: any type with a major type, or, when setAcceptedTypes
// was given a list, a type matching one of its (partial) entries; those
// entries are also the pin's preferred types.
#pragma once

#include "dshow/basefilter.h"
#include "dshow/baseinputpin.h"

#include <QByteArray>
#include <QVector>

#include <condition_variable>
#include <functional>
#include <mutex>

namespace dshow {

struct ReceivedSample {
  QByteArray data;               // the actual data bytes
  const BYTE* buffer = nullptr;  // the sample's buffer (identity of the memory)
  LONG bufferSize = 0;
  bool hasTime = false;
  bool hasStop = false;
  REFERENCE_TIME start = 0;
  REFERENCE_TIME stop = 0;
  bool hasMediaTime = false;
  LONGLONG mediaStart = 0;
  LONGLONG mediaStop = 0;
  DWORD sampleFlags = 0;  // AM_SAMPLE_* as received
  DWORD typeSpecificFlags = 0;
  DWORD streamId = AM_STREAM_MEDIA;
  bool syncPoint = false;
  bool preroll = false;
  bool discontinuity = false;
  CMediaType mediaType;  // the changed type, when AM_SAMPLE_TYPECHANGED is set
};

class GraphSink;

class GraphSinkPin : public CBaseInputPin {
 public:
  GraphSinkPin(GraphSink* filter, CCritSec* lock, HRESULT* phr);

  HRESULT CheckMediaType(const CMediaType* pmt) override;
  HRESULT GetMediaType(int position, CMediaType* pmt) override;
  STDMETHODIMP GetAllocator(IMemAllocator** ppAllocator) override;
  STDMETHODIMP GetAllocatorRequirements(ALLOCATOR_PROPERTIES* pProps) override;
  STDMETHODIMP Receive(IMediaSample* pSample) override;
  STDMETHODIMP EndOfStream() override;
  STDMETHODIMP BeginFlush() override;
  STDMETHODIMP EndFlush() override;
  STDMETHODIMP NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate) override;
  HRESULT Inactive() override;

 private:
  GraphSink* m_pSink;
};

class GraphSink : public CBaseFilter {
 public:
  // A new sink with one reference (give it back with Release()).
  static GraphSink* create();
  ~GraphSink() override;

  int GetPinCount() override { return 1; }
  CBasePin* GetPin(int n) override;

  void setAcceptedTypes(const QVector<CMediaType>& types);
  // Requirements reported to upstream (none by default).
  void setAllocatorRequirements(const ALLOCATOR_PROPERTIES& props);
  // Refuses to offer an allocator of its own, so upstream must bring one.
  void setRefuseOwnAllocator(bool refuse);
  // Keeps a reference on each received sample until releaseHeldSamples or
  // the filter stops.
  void setHoldSamples(bool hold);
  void releaseHeldSamples();
  // The result Receive gives for media samples it recorded (S_OK by default).
  void setReceiveResult(HRESULT result);
  // Whether samples are recorded (they are by default).
  void setRecordSamples(bool record);
  // Called on the streaming thread with every accepted sample (after it was
  // recorded); its result becomes Receive's result. Set it while stopped.
  typedef std::function<HRESULT(IMediaSample*, const AM_SAMPLE2_PROPERTIES&)> SampleCallback;
  void setSampleCallback(SampleCallback callback);

  QVector<ReceivedSample> samples() const;
  int sampleCount() const;
  void clearSamples();
  // Waits until at least count samples arrived; false on timeout.
  bool waitForSamples(int count, int timeoutMs) const;
  int endOfStreamCount() const;
  int beginFlushCount() const;
  int endFlushCount() const;
  QVector<REFERENCE_TIME> segmentStarts() const;

  GraphSinkPin* inputPin() { return &m_pin; }

 private:
  friend class GraphSinkPin;
  GraphSink();
  void record(IMediaSample* sample, const AM_SAMPLE2_PROPERTIES& props);

  CCritSec m_lock;  // the filter lock
  GraphSinkPin m_pin;
  QVector<CMediaType> m_accepted;  // guarded by m_lock
  bool m_hasRequirements = false;
  ALLOCATOR_PROPERTIES m_requirements{};
  bool m_refuseAllocator = false;
  bool m_holdSamples = false;
  HRESULT m_receiveResult = S_OK;
  bool m_recordSamples = true;
  SampleCallback m_callback;

  mutable std::mutex m_recordLock;
  mutable std::condition_variable m_recorded;
  QVector<ReceivedSample> m_samples;   // guarded by m_recordLock
  QVector<IMediaSample*> m_held;       // referenced; guarded by m_recordLock
  int m_endOfStreams = 0;              // guarded by m_recordLock
  int m_beginFlushes = 0;              // guarded by m_recordLock
  int m_endFlushes = 0;                // guarded by m_recordLock
  QVector<REFERENCE_TIME> m_segments;  // guarded by m_recordLock
};

}  // namespace dshow
