// CFrameTransformFilter: converts frames between six uncompressed formats,
// turns, mirrors and flips YUY2 frames, runs three groups of effect
// plug-ins, hands frames to a host sink, keeps snapshots and controls what
// leaves the filter (frame events, deliver switch, timestamps).
//
// The code is split by concern: FrameTransformFilter.cpp (object, media
// type negotiation, format, orientation, effect and sink interfaces),
// FrameTransformFilter_stream.cpp (Receive and Transform) and
// FrameTransformFilter_output.cpp (output control and snapshots).
//
// Threads: interface methods run on the caller's thread; Receive and
// Transform on the upstream streaming thread. Locks: the filter lock
// (m_csFilter) may be held when the settings lock is taken, never the other
// way round. The plug-ins and the host's frame sink are called under the
// settings lock, so a host that clears the sink knows no call is running.
#pragma once

#include <streams.h>

#include <atomic>
#include <vector>

#include "AlignedBuffer.h"
#include "EffectList.h"
#include "NimTransformInterfaces.h"
#include "VexloLibrary.h"

class CFrameTransformFilter : public CTransformFilter,
                              public ITransformFormat,
                              public IFrameOutputControl,
                              public IVideoOrientation,
                              public IEffectGroupChain,
                              public IFrameSinkHost {
 public:
  DECLARE_IUNKNOWN

  // Factory-template creator; E_OUTOFMEMORY when the filter cannot be made.
  static CUnknown* CreateInstance(IUnknown* outer, HRESULT* phr);
  CFrameTransformFilter(IUnknown* outer, HRESULT* phr);
  ~CFrameTransformFilter() override;

  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  // CTransformFilter
  HRESULT CheckInputType(const CMediaType* mtIn) override;
  HRESULT CheckTransform(const CMediaType* mtIn, const CMediaType* mtOut) override;
  HRESULT SetMediaType(PIN_DIRECTION direction, const CMediaType* pmt) override;
  HRESULT GetMediaType(int position, CMediaType* pMediaType) override;
  HRESULT DecideBufferSize(IMemAllocator* pAllocator, ALLOCATOR_PROPERTIES* pProp) override;
  HRESULT StartStreaming() override;
  HRESULT StopStreaming() override;
  HRESULT Receive(IMediaSample* pSample) override;
  // S_FALSE (frame dropped) when the input's data length is not the
  // negotiated frame size or a frame does not fit its buffer.
  HRESULT Transform(IMediaSample* pIn, IMediaSample* pOut) override;

  // ITransformFormat (no lock: plain stores)
  STDMETHODIMP SetFormatType(BOOL input, const GUID* formatType) override;
  STDMETHODIMP GetFormatType(BOOL input, GUID* formatType) override;
  STDMETHODIMP SetAspectRatio(int x, int y) override;
  STDMETHODIMP GetAspectRatio(int* x, int* y) override;
  STDMETHODIMP GetSubtype(BOOL input, GUID* subtype) override;
  STDMETHODIMP SetSubtype(BOOL input, const GUID* subtype) override;
  STDMETHODIMP SetBufferCount(int count) override;

  // IFrameOutputControl
  STDMETHODIMP SetFrameEventCode(long code) override;
  STDMETHODIMP SetSnapshotCallback(FrameSnapshotCallback callback, LONG_PTR user) override;
  STDMETHODIMP EnableSnapshot(BOOL on) override;
  STDMETHODIMP TakeSnapshot() override;
  STDMETHODIMP GetSnapshot(HGLOBAL* out) override;
  STDMETHODIMP SetDeliver(BOOL on) override;
  STDMETHODIMP SetTimestampMode(BOOL keepTimes, BOOL restamp) override;

  // IVideoOrientation (under the settings lock)
  STDMETHODIMP SetMirrorFlip(BOOL mirror, BOOL flip) override;
  STDMETHODIMP SetRotation(int degrees) override;

  // IEffectGroupChain (under the settings lock)
  STDMETHODIMP SelectEffectGroup(int group) override;
  STDMETHODIMP AddEffect(LPCWSTR path, const int* params) override;
  STDMETHODIMP SetEffectParam(LPCWSTR path, const int* params) override;
  STDMETHODIMP MoveEffect(LPCWSTR path, int index) override;
  STDMETHODIMP ApplyEffects(IMediaSample* sample) override;

  // IFrameSinkHost
  STDMETHODIMP SetFrameSink(IFrameSink* sink) override;
  STDMETHODIMP GetRotatedInputType(AM_MEDIA_TYPE* mt) override;

  // Whether the outside colour library was loaded at construction.
  bool UsesVexlo() const { return m_vexlo.isLoaded(); }

 private:
  // Whether the rotation is 90 or 270 (takes the settings lock).
  bool quarterTurn();
  void reduceAspectRatio();
  // The effect list of the selected group, null unless the input is YUY2
  // and group 0, 1 or 2 is selected. Lock held.
  CEffectList* selectedGroup();
  // Runs one group on the frame under the settings lock.
  void runGroup(CEffectList& group, IMediaSample* sample, int width, int height);
  // A copy of the input connection type adapted to the rotation (takes the
  // filter lock, then the settings lock).
  void rotateInputType(AM_MEDIA_TYPE* mt);
  // A copy of input with width and height exchanged when turned (no lock).
  void turnedInputType(const CMediaType& input, bool turned, AM_MEDIA_TYPE* mt);
  // Whether a quarter turn can be delivered for YUY2 frames of this size:
  // the turned frame must fill whole macropixels.
  static bool turnable(int kind, int width, int height);
  bool outputBuffersHold(int degrees);

  // Streaming steps (FrameTransformFilter_stream.cpp).
  HRESULT adoptOutputTypeChange(IMediaSample* out);
  bool fitOutputTo(IMediaSample* out, int width, int height);
  void passToSink(IMediaSample* frame, bool turned);
  bool orientYuy2(BYTE* frame, LONG length, LONG bufferSize, int rotation, int mode);
  void copySampleProperties(IMediaSample* in, IMediaSample* out);
  void stampOutput(IMediaSample* out);
  void postFrameEvent();

  // Output control (FrameTransformFilter_output.cpp).
  // Keeps a copy of the frame for snapshots with its picture size and the
  // turn still to be made on it (degrees; 0 when it was made already).
  void storeFrame(IMediaSample* sample, int width, int height, int pendingTurn);
  // A frame that skips the orientation step (delivery off): the snapshot
  // turns it as the stream would have.
  void storeUnturnedFrame(IMediaSample* sample);
  // Builds the snapshot bitmap of the stored frame (header and pixels);
  // E_FAIL when snapshots are off or no frame came within about a second.
  HRESULT buildSnapshot(std::vector<uint8_t>* bitmap);

  // Format presets, aspect ratio and buffer count: plain stores.
  GUID m_presetFormatIn = GUID_NULL;
  GUID m_presetFormatOut = GUID_NULL;
  GUID m_presetSubtypeIn = GUID_NULL;
  GUID m_presetSubtypeOut = GUID_NULL;
  int m_aspectX = 0;
  int m_aspectY = 0;
  // Connection state, written while connecting (filter lock).
  int m_inBits = 0;
  int m_outBits = 0;
  int m_inKind = 0;
  int m_outKind = 0;
  int m_bufferCount = 1;
  int m_inWidth = 0;
  int m_inHeight = 0;
  int m_outWidth = 0;
  int m_outHeight = 0;  // negative: top-down RGB
  GUID m_inFormatType = GUID_NULL;
  GUID m_inSubtype = GUID_NULL;
  GUID m_outFormatType = GUID_NULL;
  GUID m_outSubtype = GUID_NULL;

  // Read by the streaming thread without the lock.
  std::atomic<long> m_eventCode{0};
  FrameSnapshotCallback m_snapshotCallback = nullptr;  // guarded by m_settingsLock
  LONG_PTR m_snapshotUser = 0;                         // guarded by m_settingsLock
  BOOL m_snapshotEnabled = FALSE;                      // guarded by m_settingsLock
  std::atomic<BOOL> m_deliver{TRUE};
  std::atomic<BOOL> m_restamp{FALSE};
  std::atomic<BOOL> m_keepTimes{TRUE};
  // Restamp bases (MAX_TIME = unset); streaming thread, and reset while
  // streaming stops or by SetTimestampMode.
  std::atomic<REFERENCE_TIME> m_lastClockTime{MAX_TIME};
  std::atomic<REFERENCE_TIME> m_lastStamp{MAX_TIME};
  IReferenceClock* m_clock = nullptr;  // referenced

  nim::AlignedBuffer m_frameStore;   // guarded by m_settingsLock
  int m_storedWidth = 0;             // guarded by m_settingsLock
  int m_storedHeight = 0;            // guarded by m_settingsLock
  int m_storedTurn = 0;              // guarded by m_settingsLock
  nim::AlignedBuffer m_bitmapStore;  // guarded by m_bitmapLock
  CCritSec m_bitmapLock;
  CCritSec m_settingsLock;

  int m_mirrorFlipMode = 0;      // guarded by m_settingsLock
  int m_rotation = 0;            // guarded by m_settingsLock
  int m_selectedGroup = -1;      // guarded by m_settingsLock
  CEffectList m_groups[3];       // guarded by m_settingsLock
  IFrameSink* m_sink = nullptr;  // not referenced; guarded by m_settingsLock
  bool m_sinkTurned = false;     // the sink's last type was turned; m_settingsLock

  VexloLibrary m_vexlo;
  nim::AlignedBuffer m_conversionBuffer;  // streaming thread only
};
