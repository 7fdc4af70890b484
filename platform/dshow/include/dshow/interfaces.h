// The streaming interfaces. Slot order inside each interface is the
// contract between components built separately; never reorder methods.
#pragma once

#include "dshow/dshowtypes.h"
#include "dshow/uuids.h"

// Declares the COM-style interfaces through which separately built filters, pins, samples,
// allocators, clocks and the graph talk to each other. A filter joins a graph, exposes pins, and
// its output pins connect to input pins. They then agree on an allocator through IMemInputPin, and
// buffers flow downstream as IMediaSample objects that go back to their allocator on their last
// Release. Every interface has a protected non-virtual destructor, so an object can't be deleted
// through an interface pointer and its lifetime runs only through AddRef and Release.
struct IPin;
struct IEnumPins;
struct IEnumMediaTypes;
struct IMemAllocator;
struct IReferenceClock;
struct IMoniker;
// Handle types for IReferenceClock's advise calls: AdviseTime signals an event, AdvisePeriodic
// releases a semaphore.
typedef HANDLE HEVENT;
typedef HANDLE HSEMAPHORE;

struct IPersist : public IUnknown {
  STDMETHOD(GetClassID)(CLSID* pClassID) PURE;

 protected:
  ~IPersist() = default;
};

struct IMediaFilter : public IPersist {
  STDMETHOD(Stop)() PURE;
  STDMETHOD(Pause)() PURE;
  // tStart is the stream start time; FilterGraph::run passes the clock's current time and sends
  // the state change to downstream filters before their sources.
  STDMETHOD(Run)(REFERENCE_TIME tStart) PURE;
  STDMETHOD(GetState)(DWORD dwMilliSecsTimeout, FILTER_STATE* State) PURE;
  STDMETHOD(SetSyncSource)(IReferenceClock* pClock) PURE;
  STDMETHOD(GetSyncSource)(IReferenceClock** pClock) PURE;

 protected:
  ~IMediaFilter() = default;
};

struct IBaseFilter : public IMediaFilter {
  STDMETHOD(EnumPins)(IEnumPins** ppEnum) PURE;
  STDMETHOD(FindPin)(LPCWSTR Id, IPin** ppPin) PURE;
  STDMETHOD(QueryFilterInfo)(FILTER_INFO* pInfo) PURE;
  // The graph calls this when the filter is added, giving it the IFilterGraph it belongs to and
  // its name.
  STDMETHOD(JoinFilterGraph)(IFilterGraph* pGraph, LPCWSTR pName) PURE;
  STDMETHOD(QueryVendorInfo)(LPWSTR* pVendorInfo) PURE;

 protected:
  ~IBaseFilter() = default;
};

struct IPin : public IUnknown {
  // Called on an output pin; it offers a type to pReceivePin, which accepts or refuses through
  // ReceiveConnection. pmt may be null or only partly set.
  STDMETHOD(Connect)(IPin* pReceivePin, const AM_MEDIA_TYPE* pmt) PURE;
  STDMETHOD(ReceiveConnection)(IPin* pConnector, const AM_MEDIA_TYPE* pmt) PURE;
  STDMETHOD(Disconnect)() PURE;
  STDMETHOD(ConnectedTo)(IPin** pPin) PURE;
  STDMETHOD(ConnectionMediaType)(AM_MEDIA_TYPE* pmt) PURE;
  STDMETHOD(QueryPinInfo)(PIN_INFO* pInfo) PURE;
  STDMETHOD(QueryDirection)(PIN_DIRECTION* pPinDir) PURE;
  STDMETHOD(QueryId)(LPWSTR* Id) PURE;
  STDMETHOD(QueryAccept)(const AM_MEDIA_TYPE* pmt) PURE;
  STDMETHOD(EnumMediaTypes)(IEnumMediaTypes** ppEnum) PURE;
  STDMETHOD(QueryInternalConnections)(IPin** apPin, ULONG* nPin) PURE;
  // These four travel downstream in stream order. A sink such as GraphSink counts each call, and
  // on EndOfStream it posts EC_COMPLETE.
  STDMETHOD(EndOfStream)() PURE;
  STDMETHOD(BeginFlush)() PURE;
  STDMETHOD(EndFlush)() PURE;
  STDMETHOD(NewSegment)(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate) PURE;

 protected:
  ~IPin() = default;
};

struct IEnumPins : public IUnknown {
  STDMETHOD(Next)(ULONG cPins, IPin** ppPins, ULONG* pcFetched) PURE;
  STDMETHOD(Skip)(ULONG cPins) PURE;
  STDMETHOD(Reset)() PURE;
  STDMETHOD(Clone)(IEnumPins** ppEnum) PURE;

 protected:
  ~IEnumPins() = default;
};

// Next hands out media types made with CreateMediaType; the caller frees
// each with DeleteMediaType.
struct IEnumMediaTypes : public IUnknown {
  STDMETHOD(Next)(ULONG cMediaTypes, AM_MEDIA_TYPE** ppMediaTypes, ULONG* pcFetched) PURE;
  STDMETHOD(Skip)(ULONG cMediaTypes) PURE;
  STDMETHOD(Reset)() PURE;
  STDMETHOD(Clone)(IEnumMediaTypes** ppEnum) PURE;

 protected:
  ~IEnumMediaTypes() = default;
};

struct IMediaSample : public IUnknown {
  STDMETHOD(GetPointer)(BYTE** ppBuffer) PURE;
  // GetSize is the buffer's capacity and GetActualDataLength the bytes in use. For a 4096-byte
  // buffer holding 1000 bytes they give 4096 and 1000; SetActualDataLength(5000) on CMediaSample
  // fails with VFW_E_BUFFER_OVERFLOW.
  STDMETHOD_(LONG, GetSize)() PURE;
  STDMETHOD(GetTime)(REFERENCE_TIME* pTimeStart, REFERENCE_TIME* pTimeEnd) PURE;
  STDMETHOD(SetTime)(REFERENCE_TIME* pTimeStart, REFERENCE_TIME* pTimeEnd) PURE;
  STDMETHOD(IsSyncPoint)() PURE;
  STDMETHOD(SetSyncPoint)(BOOL bIsSyncPoint) PURE;
  STDMETHOD(IsPreroll)() PURE;
  STDMETHOD(SetPreroll)(BOOL bIsPreroll) PURE;
  STDMETHOD_(LONG, GetActualDataLength)() PURE;
  STDMETHOD(SetActualDataLength)(LONG length) PURE;
  STDMETHOD(GetMediaType)(AM_MEDIA_TYPE** ppMediaType) PURE;
  STDMETHOD(SetMediaType)(AM_MEDIA_TYPE* pMediaType) PURE;
  STDMETHOD(IsDiscontinuity)() PURE;
  STDMETHOD(SetDiscontinuity)(BOOL bDiscontinuity) PURE;
  STDMETHOD(GetMediaTime)(LONGLONG* pTimeStart, LONGLONG* pTimeEnd) PURE;
  STDMETHOD(SetMediaTime)(LONGLONG* pTimeStart, LONGLONG* pTimeEnd) PURE;

 protected:
  ~IMediaSample() = default;
};

struct IMediaSample2 : public IMediaSample {
  // Both copy an AM_SAMPLE2_PROPERTIES record as raw bytes, limited to cbProperties, so a caller
  // may pass a shorter leading part of the record.
  STDMETHOD(GetProperties)(DWORD cbProperties, BYTE* pbProperties) PURE;
  STDMETHOD(SetProperties)(DWORD cbProperties, const BYTE* pbProperties) PURE;

 protected:
  ~IMediaSample2() = default;
};

struct IMemAllocator : public IUnknown {
  // SetProperties fixes count, size, alignment and prefix. Buffers come from GetBuffer only while
  // committed, and ReleaseBuffer is reached through a sample's last Release rather than called by
  // users.
  STDMETHOD(SetProperties)(ALLOCATOR_PROPERTIES* pRequest, ALLOCATOR_PROPERTIES* pActual) PURE;
  STDMETHOD(GetProperties)(ALLOCATOR_PROPERTIES* pProps) PURE;
  STDMETHOD(Commit)() PURE;
  STDMETHOD(Decommit)() PURE;
  STDMETHOD(GetBuffer)
  (IMediaSample** ppBuffer, REFERENCE_TIME* pStartTime, REFERENCE_TIME* pEndTime,
   DWORD dwFlags) PURE;
  STDMETHOD(ReleaseBuffer)(IMediaSample* pBuffer) PURE;

 protected:
  ~IMemAllocator() = default;
};

struct IMemInputPin : public IUnknown {
  // Allocator negotiation from the input side. Upstream reads the requirements, may take the input
  // pin's own allocator (GraphSink can refuse to offer one), then names the chosen allocator and
  // whether buffers are read-only through NotifyAllocator.
  STDMETHOD(GetAllocator)(IMemAllocator** ppAllocator) PURE;
  STDMETHOD(NotifyAllocator)(IMemAllocator* pAllocator, BOOL bReadOnly) PURE;
  STDMETHOD(GetAllocatorRequirements)(ALLOCATOR_PROPERTIES* pProps) PURE;
  // Its result goes back to the delivering pin. GraphSink lets tests choose it or takes it from a
  // sample callback.
  STDMETHOD(Receive)(IMediaSample* pSample) PURE;
  STDMETHOD(ReceiveMultiple)(IMediaSample** pSamples, long nSamples, long* nSamplesProcessed) PURE;
  STDMETHOD(ReceiveCanBlock)() PURE;

 protected:
  ~IMemInputPin() = default;
};

struct IReferenceClock : public IUnknown {
  STDMETHOD(GetTime)(REFERENCE_TIME* pTime) PURE;
  // Cookies from both advise calls identify the request for Unadvise.
  STDMETHOD(AdviseTime)
  (REFERENCE_TIME baseTime, REFERENCE_TIME streamTime, HEVENT hEvent,
   DWORD_PTR* pdwAdviseCookie) PURE;
  STDMETHOD(AdvisePeriodic)
  (REFERENCE_TIME startTime, REFERENCE_TIME periodTime, HSEMAPHORE hSemaphore,
   DWORD_PTR* pdwAdviseCookie) PURE;
  STDMETHOD(Unadvise)(DWORD_PTR dwAdviseCookie) PURE;

 protected:
  ~IReferenceClock() = default;
};

struct IMediaEventSink : public IUnknown {
  // FilterGraph collects each call as an Event of code and two parameters and runs its callback
  // outside its lock.
  STDMETHOD(Notify)(long EventCode, LONG_PTR EventParam1, LONG_PTR EventParam2) PURE;

 protected:
  ~IMediaEventSink() = default;
};

// The graph as a filter sees it (JoinFilterGraph).
struct IFilterGraph : public IUnknown {
  STDMETHOD(AddFilter)(IBaseFilter* pFilter, LPCWSTR pName) PURE;
  STDMETHOD(RemoveFilter)(IBaseFilter* pFilter) PURE;
  STDMETHOD(FindFilterByName)(LPCWSTR pName, IBaseFilter** ppFilter) PURE;
  // Connects the two pins without trying intermediate filters.
  STDMETHOD(ConnectDirect)(IPin* ppinOut, IPin* ppinIn, const AM_MEDIA_TYPE* pmt) PURE;
  STDMETHOD(Reconnect)(IPin* ppin) PURE;
  STDMETHOD(Disconnect)(IPin* ppin) PURE;

 protected:
  ~IFilterGraph() = default;
};

// Filter registration records.
struct REGPINTYPES {
  const CLSID* clsMajorType;
  // A null minor type stands for any subtype when recorded as a RegisteredPin.
  const CLSID* clsMinorType;
};

struct REGFILTERPINS {
  LPCWSTR strName;
  BOOL bRendered;
  BOOL bOutput;
  BOOL bZero;
  BOOL bMany;
  const CLSID* clsConnectsToFilter;
  LPCWSTR strConnectsToPin;
  UINT nMediaTypes;
  // Holds nMediaTypes entries.
  const REGPINTYPES* lpMediaType;
};

struct REGFILTER2 {
  DWORD dwVersion;  // 1: cPins and rgPins are used
  DWORD dwMerit;
  ULONG cPins;
  const REGFILTERPINS* rgPins;
};

// Filter registration. This stand-in records the calls (see filtermapper.h)
// and keeps a category entry in the registry; it matches nothing.
struct IFilterMapper2 : public IUnknown {
  // AMovieDllRegisterServer2 uses RegisterFilter for table entries with setup data, under
  // CLSID_LegacyAmFilterCategory. Each call is recorded, and an entry with FriendlyName, CLSID and
  // Merit is written under the category's Instance key.
  STDMETHOD(CreateCategory)
  (REFCLSID clsidCategory, DWORD dwCategoryMerit, LPCWSTR Description) PURE;
  STDMETHOD(UnregisterFilter)
  (const CLSID* pclsidCategory, LPCOLESTR szInstance, REFCLSID Filter) PURE;
  STDMETHOD(RegisterFilter)
  (REFCLSID clsidFilter, LPCWSTR Name, IMoniker** ppMoniker, const CLSID* pclsidCategory,
   LPCOLESTR szInstance, const REGFILTER2* prf2) PURE;

 protected:
  ~IFilterMapper2() = default;
};

ZELO_DECLARE_IID(IPersist, IID_IPersist);
ZELO_DECLARE_IID(IMediaFilter, IID_IMediaFilter);
ZELO_DECLARE_IID(IBaseFilter, IID_IBaseFilter);
ZELO_DECLARE_IID(IPin, IID_IPin);
ZELO_DECLARE_IID(IEnumPins, IID_IEnumPins);
ZELO_DECLARE_IID(IEnumMediaTypes, IID_IEnumMediaTypes);
ZELO_DECLARE_IID(IMediaSample, IID_IMediaSample);
ZELO_DECLARE_IID(IMediaSample2, IID_IMediaSample2);
ZELO_DECLARE_IID(IMemAllocator, IID_IMemAllocator);
ZELO_DECLARE_IID(IMemInputPin, IID_IMemInputPin);
ZELO_DECLARE_IID(IReferenceClock, IID_IReferenceClock);
ZELO_DECLARE_IID(IMediaEventSink, IID_IMediaEventSink);
ZELO_DECLARE_IID(IFilterGraph, IID_IFilterGraph);
ZELO_DECLARE_IID(IFilterMapper2, IID_IFilterMapper2);
