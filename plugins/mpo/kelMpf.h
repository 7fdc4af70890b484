// kelMpf: the framework's plug-in for Multi-Picture Format files (several
// JPEG images back to back, the first carrying the MP index). The framework
// loads the plug-in, calls its two exports and then drives the reader block
// through the operations at its start.
#pragma once

#include <cstdint>

#include "kelFileIO.h"

#define KELMPF_EXPORT extern "C" __attribute__((visibility("default")))

enum : uint32_t { KELMPF_FORMAT_ID = 18 };

// One MP entry (file layout; in the table in host order, data offsets as
// file positions).
struct MpEntry {
  uint32_t attribute;
  uint32_t size;
  uint32_t offset;
  uint16_t dependent1;
  uint16_t dependent2;
};
static_assert(sizeof(MpEntry) == 16, "an MP entry is 16 bytes");

// Presents one individual image of the file as a stream of its own, from
// position 0 at its first byte.
struct MpfWindowStream {
  KelIOStream ops;  // Read, Write, Seek of the window; no Release
  void* unset;
  KelIOStream* parent;
  uint32_t base;      // where the image starts in the parent
  uint32_t position;  // current position in the parent
};

struct MpfReaderBlock;
typedef int32_t (*MpfOpenImageProc)(MpfReaderBlock* block, KelIOOpenRecord* info);
typedef int32_t (*MpfEnumProc)(MpfReaderBlock* block, KelIOInfoHandler callback, void* user);
typedef int32_t (*MpfReadProc)(MpfReaderBlock* block, KelIOReadRecord* read);
typedef int32_t (*MpfReadRowsProc)(MpfReaderBlock* block, void* buffer, int32_t rows,
                                   int32_t stride);
typedef int32_t (*MpfBlockProc)(MpfReaderBlock* block);

// The reader block. Operations return 1 for success and 0 for failure
// (ReadRows and the enumerations return the framework's result). On this
// 64-bit build the pointer fields are 8 bytes wide; the fields keep the
// order of the framework's block.
struct MpfReaderBlock {
  MpfOpenImageProc OpenImage;
  void* reserved1;
  MpfEnumProc EnumImageInfo;
  MpfEnumProc EnumImageInfoEx;
  MpfReadProc StartReadImage;
  MpfReadProc RestartReadImage;
  MpfReadRowsProc ReadRows;
  void* reserved2[8];
  MpfBlockProc NextImage;
  MpfBlockProc CloseImage;
  MpfBlockProc GetLastResult;
  void* reserved3;
  KelIOStream* stream;         // the file
  KelIOOpenRecord openRecord;  // of the current image
  uint32_t entryIndex;         // 0 = the first image
  int32_t lastResult;          // last failure code from the framework
  uint32_t image;              // framework handle, 0 = none open
  MpfWindowStream* window;     // null for the first image
  uint32_t entryCount;
  MpEntry* entries;     // entryCount entries
  uint32_t bigEndian;   // byte order of the MP index
  uint32_t baseOffset;  // file position of the MP header
  uint32_t mpVersion;   // information item 12401
  uint32_t reserved4;
};

// Copies min(descriptor->size, 1080) bytes of the plug-in's descriptor;
// 1, or 0 for a null descriptor.
KELMPF_EXPORT int32_t GetPlugInfo(KelIOPlugInInfo* descriptor);
// A new reader block for the stream, or null when formatId is neither 0
// nor 18, when noSniff is 0 and the stream is not an MPO file, or when the
// block cannot be allocated. The stream must outlive the block.
KELMPF_EXPORT MpfReaderBlock* GetPlugStruct(KelIOStream* stream, int32_t noSniff, int32_t formatId);
