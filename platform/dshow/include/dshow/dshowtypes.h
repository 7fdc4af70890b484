// Plain types, flags and result codes of the media-streaming layer.
#pragma once

#include <com/hresult.h>
#include <com/unknown.h>

#include <cstddef>

// Stream and reference times, in units of 100 ns.
typedef LONGLONG REFERENCE_TIME;
typedef double REFTIME;
#define UNITS 10000000LL
#define MILLISECONDS 10000LL
#define MAX_TIME 0x7FFFFFFFFFFFFFFFLL

// Object names for diagnostics: plain narrow text.
#define NAME(x) (x)

// Success and failure codes.
#define VFW_S_NO_MORE_ITEMS ZELO_HR(0x00040103)
#define VFW_S_STATE_INTERMEDIATE ZELO_HR(0x00040237)
#define VFW_S_NO_STOP_TIME ZELO_HR(0x00040270)
#define VFW_E_INVALIDMEDIATYPE ZELO_HR(0x80040200)
#define VFW_E_INVALIDSUBTYPE ZELO_HR(0x80040201)
#define VFW_E_NEED_OWNER ZELO_HR(0x80040202)
#define VFW_E_ENUM_OUT_OF_SYNC ZELO_HR(0x80040203)
#define VFW_E_ALREADY_CONNECTED ZELO_HR(0x80040204)
#define VFW_E_FILTER_ACTIVE ZELO_HR(0x80040205)
#define VFW_E_NO_TYPES ZELO_HR(0x80040206)
#define VFW_E_NO_ACCEPTABLE_TYPES ZELO_HR(0x80040207)
#define VFW_E_INVALID_DIRECTION ZELO_HR(0x80040208)
#define VFW_E_NOT_CONNECTED ZELO_HR(0x80040209)
#define VFW_E_NO_ALLOCATOR ZELO_HR(0x8004020A)
#define VFW_E_RUNTIME_ERROR ZELO_HR(0x8004020B)
#define VFW_E_BUFFER_NOTSET ZELO_HR(0x8004020C)
#define VFW_E_BUFFER_OVERFLOW ZELO_HR(0x8004020D)
#define VFW_E_BADALIGN ZELO_HR(0x8004020E)
#define VFW_E_ALREADY_COMMITTED ZELO_HR(0x8004020F)
#define VFW_E_BUFFERS_OUTSTANDING ZELO_HR(0x80040210)
#define VFW_E_NOT_COMMITTED ZELO_HR(0x80040211)
#define VFW_E_SIZENOTSET ZELO_HR(0x80040212)
#define VFW_E_NO_CLOCK ZELO_HR(0x80040213)
#define VFW_E_NO_SINK ZELO_HR(0x80040214)
#define VFW_E_NO_INTERFACE ZELO_HR(0x80040215)
#define VFW_E_NOT_FOUND ZELO_HR(0x80040216)
#define VFW_E_CANNOT_CONNECT ZELO_HR(0x80040217)
#define VFW_E_NOT_STOPPED ZELO_HR(0x80040224)
#define VFW_E_WRONG_STATE ZELO_HR(0x80040227)
#define VFW_E_TYPE_NOT_ACCEPTED ZELO_HR(0x8004022A)
#define VFW_E_TIMEOUT ZELO_HR(0x8004022E)
#define VFW_E_SAMPLE_TIME_NOT_SET ZELO_HR(0x80040249)
#define VFW_E_MEDIA_TIME_NOT_SET ZELO_HR(0x80040251)
#define VFW_E_NO_TRANSPORT ZELO_HR(0x80040266)

// Filter merits (registration order preference).
#define MERIT_PREFERRED 0x800000u
#define MERIT_NORMAL 0x600000u
#define MERIT_UNLIKELY 0x400000u
#define MERIT_DO_NOT_USE 0x200000u

// Event codes posted to the graph's event sink.
#define EC_COMPLETE 0x01
#define EC_USERABORT 0x02
#define EC_ERRORABORT 0x03
#define EC_USER 0x8000

// GetBuffer flags.
#define AM_GBF_PREVFRAMESKIPPED 0x1u
#define AM_GBF_NOTASYNCPOINT 0x2u
#define AM_GBF_NOWAIT 0x4u

// Sample flags of AM_SAMPLE2_PROPERTIES::dwSampleFlags.
#define AM_SAMPLE_SPLICEPOINT 0x1u
#define AM_SAMPLE_PREROLL 0x2u
#define AM_SAMPLE_DATADISCONTINUITY 0x4u
#define AM_SAMPLE_TYPECHANGED 0x8u
#define AM_SAMPLE_TIMEVALID 0x10u
#define AM_SAMPLE_TIMEDISCONTINUITY 0x40u
#define AM_SAMPLE_FLUSH_ON_PAUSE 0x80u
#define AM_SAMPLE_STOPVALID 0x100u
#define AM_SAMPLE_ENDOFSTREAM 0x200u

// Stream ids of AM_SAMPLE2_PROPERTIES::dwStreamId.
#define AM_STREAM_MEDIA 0u
#define AM_STREAM_CONTROL 1u

enum PIN_DIRECTION { PINDIR_INPUT = 0, PINDIR_OUTPUT = 1 };
enum FILTER_STATE { State_Stopped = 0, State_Paused = 1, State_Running = 2 };

#define MAX_PIN_NAME 128
#define MAX_FILTER_NAME 128

struct IBaseFilter;
struct IFilterGraph;

// Holds a reference on pFilter (the receiver releases it).
struct PIN_INFO {
  IBaseFilter* pFilter;
  PIN_DIRECTION dir;
  WCHAR achName[MAX_PIN_NAME];
};

// Holds a reference on pGraph when not null (the receiver releases it).
struct FILTER_INFO {
  WCHAR achName[MAX_FILTER_NAME];
  IFilterGraph* pGraph;
};

// A media type. pbFormat is a CoTaskMemAlloc block of cbFormat bytes owned by
// the record; pUnk holds a reference when set. Free with FreeMediaType.
struct AM_MEDIA_TYPE {
  GUID majortype;
  GUID subtype;
  BOOL bFixedSizeSamples;
  BOOL bTemporalCompression;
  ULONG lSampleSize;
  GUID formattype;
  IUnknown* pUnk;
  ULONG cbFormat;
  BYTE* pbFormat;
};

// Buffer negotiation between two pins.
struct ALLOCATOR_PROPERTIES {
  LONG cBuffers;
  LONG cbBuffer;
  LONG cbAlign;
  LONG cbPrefix;
};
static_assert(sizeof(ALLOCATOR_PROPERTIES) == 16, "ALLOCATOR_PROPERTIES is 16 bytes");

// The extended properties of a sample (IMediaSample2). A caller may pass a
// shorter record: only the first cbData bytes count.
struct AM_SAMPLE2_PROPERTIES {
  DWORD cbData;
  DWORD dwTypeSpecificFlags;
  DWORD dwSampleFlags;
  LONG lActual;
  REFERENCE_TIME tStart;
  REFERENCE_TIME tStop;
  DWORD dwStreamId;
  AM_MEDIA_TYPE* pMediaType;
  BYTE* pbBuffer;
  LONG cbBuffer;
};
static_assert(offsetof(AM_SAMPLE2_PROPERTIES, tStart) == 16, "tStart follows four DWORDs");
static_assert(offsetof(AM_SAMPLE2_PROPERTIES, dwStreamId) == 32, "dwStreamId after the times");

// Video format blocks: pointer-free records with their exact byte layout.
struct VIDEOINFOHEADER {
  RECT rcSource;
  RECT rcTarget;
  DWORD dwBitRate;
  DWORD dwBitErrorRate;
  REFERENCE_TIME AvgTimePerFrame;
  BITMAPINFOHEADER bmiHeader;
};
static_assert(sizeof(VIDEOINFOHEADER) == 88, "VIDEOINFOHEADER is 88 bytes");
static_assert(offsetof(VIDEOINFOHEADER, AvgTimePerFrame) == 40, "frame time at 40");
static_assert(offsetof(VIDEOINFOHEADER, bmiHeader) == 48, "bitmap header at 48");

struct VIDEOINFOHEADER2 {
  RECT rcSource;
  RECT rcTarget;
  DWORD dwBitRate;
  DWORD dwBitErrorRate;
  REFERENCE_TIME AvgTimePerFrame;
  DWORD dwInterlaceFlags;
  DWORD dwCopyProtectFlags;
  DWORD dwPictAspectRatioX;
  DWORD dwPictAspectRatioY;
  union {
    DWORD dwControlFlags;
    DWORD dwReserved1;
  };
  DWORD dwReserved2;
  BITMAPINFOHEADER bmiHeader;
};
static_assert(sizeof(VIDEOINFOHEADER2) == 112, "VIDEOINFOHEADER2 is 112 bytes");
static_assert(offsetof(VIDEOINFOHEADER2, dwInterlaceFlags) == 48, "interlace flags at 48");
static_assert(offsetof(VIDEOINFOHEADER2, dwPictAspectRatioX) == 56, "aspect ratio at 56");
static_assert(offsetof(VIDEOINFOHEADER2, bmiHeader) == 72, "bitmap header at 72");

struct MPEG2VIDEOINFO {
  VIDEOINFOHEADER2 hdr;
  DWORD dwStartTimeCode;
  DWORD cbSequenceHeader;
  DWORD dwProfile;
  DWORD dwLevel;
  DWORD dwFlags;
  DWORD dwSequenceHeader[1];
};
static_assert(sizeof(MPEG2VIDEOINFO) == 136, "MPEG2VIDEOINFO is 136 bytes");

#define MAKEFOURCC(a, b, c, d)                                                                  \
  (static_cast<DWORD>(static_cast<BYTE>(a)) | (static_cast<DWORD>(static_cast<BYTE>(b)) << 8) | \
   (static_cast<DWORD>(static_cast<BYTE>(c)) << 16) |                                           \
   (static_cast<DWORD>(static_cast<BYTE>(d)) << 24))
