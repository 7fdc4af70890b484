// kelFileIO: the image-I/O framework. It reads pictures from streams,
// decodes JPEG itself and hosts format plug-ins, which reach its decoder
// through the same calls as any host:
//
//   open (kelIOOpenImage) -> enumerate information (kelIOEnumImageInfo)
//   -> start (kelIOStartReadImage) -> rows (kelIOReadRows) -> close.
//
// Image handles are 32-bit and live in a guarded table; one image is used
// by one thread at a time, different images are independent.
#pragma once

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------- streams

struct KelIOStream;
typedef uint32_t (*KelIOReadProc)(KelIOStream* stream, void* buffer, uint32_t count);
typedef uint32_t (*KelIOWriteProc)(KelIOStream* stream, const void* buffer, uint32_t count);
// origin 0 from the start, 1 from the current position, 2 from the end.
// Returns the new position, or -1 when the stream cannot move there.
typedef int64_t (*KelIOSeekProc)(KelIOStream* stream, int64_t offset, int32_t origin);
typedef void (*KelIOReleaseProc)(KelIOStream* stream);

// Every stream starts with these four operations; the stream's own fields
// follow them. Release may be null for a stream its creator frees.
struct KelIOStream {
  KelIOReadProc Read;
  KelIOWriteProc Write;
  KelIOSeekProc Seek;
  KelIOReleaseProc Release;
};

// ---------------------------------------------------------------- records

// Filled by kelIOOpenImage. The caller sets size (1088) and may put a tag
// of its own at 'tag'; the framework leaves size and tag as they are.
struct KelIOOpenRecord {
  uint32_t size;             // 0
  uint32_t reserved4;        // 4
  uint32_t formatCode;       // 8: KELIO_FORMAT_JPEG; a plug-in may put its own
  uint32_t reserved12;       // 12
  char16_t formatName[260];  // 16: "JPEG"
  uint8_t reserved536[532];  // 536
  uint32_t width;            // 0x42C
  uint32_t height;           // 0x430
  char tag[4];               // 0x434
  uint32_t bitsPerPixel;     // 0x438: 24 (colour) or 8 (grey) in the file
  uint32_t components;       // 0x43C
};
static_assert(sizeof(KelIOOpenRecord) == 1088, "the open record is 1088 bytes");
static_assert(offsetof(KelIOOpenRecord, width) == 0x42C, "open record width");
static_assert(offsetof(KelIOOpenRecord, tag) == 1076, "open record tag");

// Read by kelIOStartReadImage: what the caller wants delivered.
struct KelIOReadRecord {
  uint32_t size;               // 0: at least 1604
  uint32_t pixelFormat;        // 4: KELIO_PIXELS_RGB24
  uint32_t rowOrder;           // 8: KELIO_ROWS_TOP_DOWN
  uint8_t reserved12[1040];    // 12
  uint32_t left;               // 0x41C: the region must be the whole image
  uint32_t top;                // 0x420
  uint32_t width;              // 0x424: 0 or the image width
  uint32_t height;             // 0x428: 0 or the image height
  uint32_t reserved0x42C;      // 0x42C
  uint32_t scaleNumerator;     // 0x430: only 1:1 is supported
  uint32_t scaleDenominator;   // 0x434
  uint32_t quality;            // 0x438: accepted; decoding is always exact
  uint8_t reserved0x43C[520];  // 0x43C
};
static_assert(sizeof(KelIOReadRecord) == 1604, "the read record is 1604 bytes");
static_assert(offsetof(KelIOReadRecord, left) == 0x41C, "read record region");
static_assert(offsetof(KelIOReadRecord, quality) == 0x438, "read record quality");

// What a format plug-in tells the framework about itself (GetPlugInfo).
struct KelIOPlugInInfo {
  uint32_t size;              // 0: 1080
  uint32_t interfaceVersion;  // 4
  uint32_t formatId;          // 8
  uint32_t canRead;           // 12
  uint32_t canSniff;          // 16
  uint32_t canWrite;          // 20
  uint32_t multiImage;        // 24
  uint32_t imageInfo;         // 28
  uint64_t reserved;          // 32
  char16_t formatName[260];   // 40
  char16_t fileFilter[260];   // 560
};
static_assert(sizeof(KelIOPlugInInfo) == 1080, "the plug-in descriptor is 1080 bytes");
static_assert(offsetof(KelIOPlugInInfo, formatName) == 40, "descriptor name");
static_assert(offsetof(KelIOPlugInInfo, fileFilter) == 560, "descriptor filter");

// ------------------------------------------------------------- constants

enum : uint32_t {
  KELIO_FORMAT_JPEG = 1,
  KELIO_OPEN_READ = 1,
  KELIO_PIXELS_RGB24 = 1,
  KELIO_ROWS_TOP_DOWN = 1,
};

// Result codes (0 = success).
enum : int32_t {
  KELIO_OK = 0,
  KELIO_E_INVALID_ARG = 2,
  KELIO_E_NOT_IMAGE = 3,  // no JPEG stream where one should start
  KELIO_E_TRUNCATED = 4,  // the stream ended inside the image
  KELIO_E_CORRUPT = 5,    // the decoder refused the data
  KELIO_E_NO_MEMORY = 6,
  KELIO_E_UNSUPPORTED = 7,  // format, region, scale or mode not offered
  KELIO_E_BAD_HANDLE = 8,
  KELIO_E_STATE = 9,  // e.g. rows before start
};

// Information item ids delivered by kelIOEnumImageInfo.
enum : uint32_t {
  KELIO_INFO_MP_VERSION = 12401,     // u32: the MP format version bytes
  KELIO_INFO_MP_COUNT = 12402,       // u32: number of images the index claims
  KELIO_INFO_MP_ENTRIES = 12403,     // the MP entries as stored in the file
  KELIO_INFO_IMAGE_SIZE = 14001,     // u32 width, u32 height
  KELIO_INFO_COMPONENTS = 14002,     // u32
  KELIO_INFO_MP_BYTE_ORDER = 14007,  // u32 big-endian flag, u32 MP header position
  KELIO_INFO_MP_ENTRY = 14008,       // a plug-in's current 16-byte entry
};

// Called for each item; return 1 to go on, 0 to stop the enumeration.
typedef int32_t (*KelIOInfoHandler)(uint32_t id, uint32_t size, const void* data, void* context);

// -------------------------------------------------------------- functions

extern "C" {

// Opens the image that starts at the stream's current position; positions
// the framework reports (the MP header) are positions in this stream.
// formatCode 0 detects the format (only JPEG is known); mode must be
// KELIO_OPEN_READ; record is required and its size must be 1088 or more.
// The stream must outlive the image.
// Returns a non-zero handle, or 0 with *result set to the failure code.
uint32_t kelIOOpenImage(uint32_t formatCode, KelIOStream* stream, KelIOOpenRecord* record,
                        uint32_t mode, int32_t* result);
// Delivers the image's information items in this order: image size,
// components, then, when the image carries an MP index, MP version, byte
// order, count and entries. Returns KELIO_OK or a failure code.
int32_t kelIOEnumImageInfo(uint32_t image, KelIOInfoHandler handler, void* context);
// Starts decoding as the read record asks; a progressive image is read
// whole here. KELIO_OK or a failure code: KELIO_E_NO_MEMORY for a picture
// larger than the imaging platform holds or scans that cost more than a
// real file's, KELIO_E_TRUNCATED or KELIO_E_CORRUPT for picture data cut
// or broken (decoding stops at the first loss).
int32_t kelIOStartReadImage(uint32_t image, const KelIOReadRecord* record);
// Decodes up to rows rows into buffer, stride bytes apart (at least width x
// 3). Returns the rows delivered (0 once every row was read) or -1 when the
// image is not started, the data is truncated or corrupt.
int32_t kelIOReadRows(uint32_t image, void* buffer, int32_t rows, int32_t stride);
// Ends the image; the handle becomes unknown. KELIO_OK or KELIO_E_BAD_HANDLE.
int32_t kelIOCloseImage(uint32_t image);

// Streams of the framework. The memory stream reads the caller's bytes
// (which must outlive it); the file stream reads a file (UTF-8 path).
// Both are freed by kelIODestroyStream. Null when they cannot be made.
KelIOStream* kelIOCreateMemoryStream(const void* data, uint32_t size);
KelIOStream* kelIOCreateFileStream(const char* path);
void kelIODestroyStream(KelIOStream* stream);
}
