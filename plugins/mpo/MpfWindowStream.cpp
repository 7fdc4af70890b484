#include "MpfWindowStream.h"

#include "MpfHeap.h"

namespace {

// The window's record as the framework knows it, and where its image ends.
struct BoundedWindow {
  MpfWindowStream window;
  uint32_t end;  // past the image's last byte in the parent
};

MpfWindowStream* windowOf(KelIOStream* stream) {
  return reinterpret_cast<MpfWindowStream*>(stream);
}

uint32_t endOf(const MpfWindowStream* w) { return reinterpret_cast<const BoundedWindow*>(w)->end; }

// Moves the parent to the window's position; false when it cannot.
bool seekParent(MpfWindowStream* w) {
  return w->parent->Seek(w->parent, w->position, 0) == int64_t(w->position);
}

// A transfer never carries the position past the window's end.
uint32_t boundedCount(const MpfWindowStream* w, uint32_t count) {
  const uint32_t end = endOf(w);
  const uint32_t room = w->position < end ? end - w->position : 0;
  return count < room ? count : room;
}

uint32_t windowRead(KelIOStream* stream, void* buffer, uint32_t count) {
  MpfWindowStream* w = windowOf(stream);
  if (!seekParent(w)) return 0;
  const uint32_t wanted = boundedCount(w, count);
  uint32_t done = w->parent->Read(w->parent, buffer, wanted);
  if (done > wanted) done = wanted;
  w->position += done;
  return done;
}

uint32_t windowWrite(KelIOStream* stream, const void* buffer, uint32_t count) {
  MpfWindowStream* w = windowOf(stream);
  if (!w->parent->Write || !seekParent(w)) return 0;
  const uint32_t wanted = boundedCount(w, count);
  uint32_t done = w->parent->Write(w->parent, buffer, wanted);
  if (done > wanted) done = wanted;
  w->position += done;
  return done;
}

// Seeking from the end is not offered: it answers 0 and does not move. A
// target before the window's start or beyond 32 bits is refused (-1)
// without moving, so reads never leave the window backwards.
int64_t windowSeek(KelIOStream* stream, int64_t offset, int32_t origin) {
  MpfWindowStream* w = windowOf(stream);
  if (origin == 2) return 0;
  const int64_t kLimit = int64_t(UINT32_MAX);
  if ((origin != 0 && origin != 1) || offset < -kLimit || offset > kLimit) return -1;
  const int64_t target = (origin == 0 ? int64_t(w->base) : int64_t(w->position)) + offset;
  if (target < int64_t(w->base) || target > kLimit) return -1;
  if (w->parent->Seek(w->parent, target, 0) != target) return -1;
  w->position = uint32_t(target);
  return target - w->base;
}

}  // namespace

MpfWindowStream* mpfCreateWindowStream(KelIOStream* parent, uint32_t base, uint32_t size) {
  auto* bounded = static_cast<BoundedWindow*>(mpfAllocate(sizeof(BoundedWindow)));
  if (!bounded) return nullptr;
  bounded->end = size < UINT32_MAX - base ? base + size : UINT32_MAX;
  MpfWindowStream* w = &bounded->window;
  w->ops.Read = windowRead;
  w->ops.Write = windowWrite;
  w->ops.Seek = windowSeek;
  w->ops.Release = nullptr;
  w->parent = parent;
  w->base = base;
  w->position = base;
  return w;
}

void mpfFreeWindowStream(MpfWindowStream* window) { mpfFree(window); }
