// The framework's own streams: a read-only view of memory and a file.
#include "kelFileIO.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace {

// New position for a seek, or -1 when it falls before the start or the
// arithmetic would overflow.
int64_t seekTarget(int64_t current, int64_t end, int64_t offset, int32_t origin) {
  // Origins 0, 1 and 2 measure from the start, the current position and the end; any other origin
  // fails.
  int64_t from = 0;
  if (origin == 1)
    from = current;
  else if (origin == 2)
    from = end;
  else if (origin != 0)
    return -1;
  // Example: current 10, origin 1, offset -20 gives -10, so -1. A target past the end is allowed.
  if ((offset > 0 && from > INT64_MAX - offset) || from + offset < 0) return -1;
  return from + offset;
}

struct MemoryStream {
  // ops is the first member, so the KelIOStream pointer handed out is the struct's own address,
  // and the casts below recover it.
  KelIOStream ops;
  const uint8_t* data;
  uint32_t size;
  int64_t position;  // may lie past the end; reads there give 0 bytes
};

uint32_t memoryRead(KelIOStream* stream, void* buffer, uint32_t count) {
  auto* s = reinterpret_cast<MemoryStream*>(stream);
  if (!buffer || s->position >= s->size) return 0;
  const uint64_t available = uint64_t(s->size) - uint64_t(s->position);
  // Example: size 100, position 90, count 50 copies 10 bytes.
  const uint32_t n = uint32_t(count < available ? count : available);
  std::memcpy(buffer, s->data + s->position, n);
  s->position += n;
  return n;
}

// Writes always report 0 bytes because the stream is read-only.
uint32_t memoryWrite(KelIOStream*, const void*, uint32_t) { return 0; }

int64_t memorySeek(KelIOStream* stream, int64_t offset, int32_t origin) {
  auto* s = reinterpret_cast<MemoryStream*>(stream);
  const int64_t target = seekTarget(s->position, s->size, offset, origin);
  // A failed seek leaves the position unchanged and returns -1.
  if (target >= 0) s->position = target;
  return target;
}

void memoryRelease(KelIOStream* stream) { delete reinterpret_cast<MemoryStream*>(stream); }

struct FileStream {
  KelIOStream ops;
  std::FILE* file;
};

uint32_t fileRead(KelIOStream* stream, void* buffer, uint32_t count) {
  auto* s = reinterpret_cast<FileStream*>(stream);
  return buffer ? uint32_t(std::fread(buffer, 1, count, s->file)) : 0;
}

uint32_t fileWrite(KelIOStream*, const void*, uint32_t) { return 0; }

int64_t fileSeek(KelIOStream* stream, int64_t offset, int32_t origin) {
  auto* s = reinterpret_cast<FileStream*>(stream);
  const int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : -1;
  // The new position comes from ftello after a successful fseeko.
  if (whence < 0 || fseeko(s->file, off_t(offset), whence) != 0) return -1;
  return int64_t(ftello(s->file));
}

void fileRelease(KelIOStream* stream) {
  auto* s = reinterpret_cast<FileStream*>(stream);
  std::fclose(s->file);
  delete s;
}

}  // namespace

KelIOStream* kelIOCreateMemoryStream(const void* data, uint32_t size) {
  // Null data is accepted only with size 0; every read then returns 0 bytes.
  if (!data && size != 0) return nullptr;
  auto* s = new (std::nothrow) MemoryStream{{memoryRead, memoryWrite, memorySeek, memoryRelease},
                                            static_cast<const uint8_t*>(data),
                                            size,
                                            0};
  return s ? &s->ops : nullptr;
}

KelIOStream* kelIOCreateFileStream(const char* path) {
  if (!path) return nullptr;
  std::FILE* file = std::fopen(path, "rb");
  if (!file) return nullptr;
  auto* s = new (std::nothrow) FileStream{{fileRead, fileWrite, fileSeek, fileRelease}, file};
  if (!s) {
    // The file is closed here because no stream owns it yet.
    std::fclose(file);
    return nullptr;
  }
  return &s->ops;
}

void kelIODestroyStream(KelIOStream* stream) {
  // Release frees the stream itself, so the pointer must not be used afterwards.
  if (stream && stream->Release) stream->Release(stream);
}
