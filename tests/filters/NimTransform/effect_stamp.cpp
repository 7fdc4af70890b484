// A test effect plug-in for the filters: writes its tag into the first
// zero byte among the first 16 bytes of each frame, so a frame that starts
// zeroed records the order in which plug-ins saw it.
#include <dshow/interfaces.h>

#define STAMP_EXPORT extern "C" __attribute__((visibility("default")))

STAMP_EXPORT int Initialize() { return 0; }

STAMP_EXPORT int SetParam(void*) { return 0; }

STAMP_EXPORT int AddFrame(IMediaSample* sample, int width, int height, const int*) {
  if (!sample) return 1;
  BYTE* frame = nullptr;
  if (FAILED(sample->GetPointer(&frame)) || !frame) return 1;
  // A wrong size reaches the frame as a lower-case tag.
  const bool sizeSeen = sample->GetActualDataLength() == width * height * 2;
  const LONG span = sample->GetActualDataLength() < 16 ? sample->GetActualDataLength() : 16;
  for (LONG i = 0; i < span; ++i) {
    if (frame[i] == 0) {
      frame[i] = static_cast<BYTE>(sizeSeen ? STAMP_TAG[0] : STAMP_TAG[0] + ('a' - 'A'));
      break;
    }
  }
  return 0;
}

STAMP_EXPORT int Uninitialize() { return 0; }
