#include "MpfReader.h"

#include <cstring>

#include "MpfEntryTable.h"
#include "MpfHeap.h"
#include "MpfWindowStream.h"
#include "kelPltfm.h"

namespace {

// Marks the open record of a plug-in image for the framework and the host.
constexpr uint32_t kMpfImageCode = 1000;

void closeCurrentImage(MpfReaderBlock* block) {
  if (block->image != 0) {
    kelIOCloseImage(block->image);
    block->image = 0;
  }
  mpfFreeWindowStream(block->window);
  block->window = nullptr;
}

// Opens the image at the stream's position into the block's open record;
// on failure the framework's code becomes the last result.
bool openImage(MpfReaderBlock* block, KelIOStream* stream, bool tagged) {
  kelMemZero(&block->openRecord, sizeof(block->openRecord));
  block->openRecord.size = sizeof(KelIOOpenRecord);
  if (tagged) kelMemCopy(block->openRecord.tag, "MPF", 4);
  int32_t result = 0;
  block->image = kelIOOpenImage(0, stream, &block->openRecord, KELIO_OPEN_READ, &result);
  if (block->image == 0) {
    block->lastResult = result;
    return false;
  }
  return true;
}

// Copies at most the caller's size of src into a record whose size field
// comes first; the copied size field never claims more than was copied.
void copyRecord(void* out, const void* src, uint32_t srcSize) {
  uint32_t outSize = 0;
  kelMemCopy(&outSize, out, sizeof(outSize));
  const uint32_t n = outSize < srcSize ? outSize : srcSize;
  kelMemCopy(out, src, n);
  if (n >= sizeof(n)) kelMemCopy(out, &n, sizeof(n));
}

int32_t mpfOpenImage(MpfReaderBlock* block, KelIOOpenRecord* info) {
  closeCurrentImage(block);
  block->entryIndex = 0;
  if (block->stream->Seek(block->stream, 0, 0) != 0) {
    block->lastResult = KELIO_E_INVALID_ARG;
    return 0;
  }
  if (!openImage(block, block->stream, true)) return 0;
  block->openRecord.formatCode = kMpfImageCode;
  if (info) copyRecord(info, &block->openRecord, sizeof(block->openRecord));
  return 1;
}

// A refusal's reason (a picture too large, broken data) becomes the last
// result, so the host can tell which it was.
int32_t mpfStartReadImage(MpfReaderBlock* block, KelIOReadRecord* read) {
  const int32_t result = kelIOStartReadImage(block->image, read);
  if (result == KELIO_OK) return 1;
  block->lastResult = result;
  return 0;
}

void fillReadRecord(const MpfReaderBlock* block, KelIOReadRecord* read) {
  KelIOReadRecord record;
  std::memset(&record, 0, sizeof(record));
  record.size = sizeof(record);
  record.pixelFormat = KELIO_PIXELS_RGB24;
  record.rowOrder = KELIO_ROWS_TOP_DOWN;
  record.width = block->openRecord.width;
  record.height = block->openRecord.height;
  record.scaleNumerator = 1;
  record.scaleDenominator = 1;
  record.quality = 100;
  copyRecord(read, &record, sizeof(record));
}

// The first image is read from the file itself, every later one from its
// window.
int32_t mpfRestartReadImage(MpfReaderBlock* block, KelIOReadRecord* read) {
  if (!read) return 0;
  if (block->image == 0) {
    KelIOStream* stream = block->window ? &block->window->ops : block->stream;
    if (stream->Seek(stream, 0, 0) != 0) {
      block->lastResult = KELIO_E_INVALID_ARG;
      return 0;
    }
    if (!openImage(block, stream, false)) return 0;
    fillReadRecord(block, read);
  }
  return mpfStartReadImage(block, read);
}

int32_t mpfReadRows(MpfReaderBlock* block, void* buffer, int32_t rows, int32_t stride) {
  return kelIOReadRows(block->image, buffer, rows, stride);
}

struct EnumContext {
  KelIOInfoHandler callback;
  void* user;
  MpfReaderBlock* block;
};

int32_t takeOrPassItem(uint32_t id, uint32_t size, const void* data, void* context) {
  auto* c = static_cast<EnumContext*>(context);
  if (!mpfTakeIndexItem(c->block, id, size, data) && c->callback)
    c->callback(id, size, data, c->user);
  return 1;
}

int32_t passItem(uint32_t id, uint32_t size, const void* data, void* context) {
  auto* c = static_cast<EnumContext*>(context);
  if (c->callback) c->callback(id, size, data, c->user);
  return 1;
}

int32_t mpfEnumImageInfo(MpfReaderBlock* block, KelIOInfoHandler callback, void* user) {
  EnumContext context = {callback, user, block};
  return kelIOEnumImageInfo(block->image, takeOrPassItem, &context);
}

// Without a current entry (no index, or past its end) there is nothing to
// report before the framework's items.
int32_t mpfEnumImageInfoEx(MpfReaderBlock* block, KelIOInfoHandler callback, void* user) {
  const MpEntry* entry = mpfCurrentEntry(block);
  if (entry && callback) callback(KELIO_INFO_MP_ENTRY, sizeof(MpEntry), entry, user);
  EnumContext context = {callback, user, block};
  return kelIOEnumImageInfo(block->image, passItem, &context);
}

int32_t mpfNextImage(MpfReaderBlock* block) {
  closeCurrentImage(block);
  if (block->entryIndex < block->entryCount) ++block->entryIndex;
  while (block->entryIndex < block->entryCount && block->entries[block->entryIndex].offset == 0)
    ++block->entryIndex;
  const MpEntry* entry = mpfCurrentEntry(block);
  if (!entry) return 0;
  block->window = mpfCreateWindowStream(block->stream, entry->offset, entry->size);
  return block->window ? 1 : 0;
}

int32_t mpfCloseImage(MpfReaderBlock* block) {
  closeCurrentImage(block);
  mpfFreeEntryTable(block);
  mpfFree(block);
  return 1;
}

int32_t mpfGetLastResult(MpfReaderBlock* block) {
  if (block->lastResult == 0) block->lastResult = -1;
  return block->lastResult;
}

}  // namespace

MpfReaderBlock* mpfCreateReaderBlock(KelIOStream* stream) {
  auto* block = static_cast<MpfReaderBlock*>(mpfAllocate(sizeof(MpfReaderBlock)));
  if (!block) return nullptr;
  block->OpenImage = mpfOpenImage;
  block->EnumImageInfo = mpfEnumImageInfo;
  block->EnumImageInfoEx = mpfEnumImageInfoEx;
  block->StartReadImage = mpfStartReadImage;
  block->RestartReadImage = mpfRestartReadImage;
  block->ReadRows = mpfReadRows;
  block->NextImage = mpfNextImage;
  block->CloseImage = mpfCloseImage;
  block->GetLastResult = mpfGetLastResult;
  block->stream = stream;
  return block;
}
