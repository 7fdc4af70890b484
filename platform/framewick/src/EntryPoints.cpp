// The exported functions of libFramewick.so.
#include "Engine.h"
#include "framewick/FramewickTest.h"

#include <cstring>

// C names with default visibility, so callers can find each function by its plain name.
#define FRAMEWICK_EXPORT extern "C" __attribute__((visibility("default")))

using framewick::Engine;

FRAMEWICK_EXPORT intptr_t InitCaptureObject(int kind) { return Engine::instance().create(kind); }

FRAMEWICK_EXPORT void UnInitCaptureObject(int kind, intptr_t handle) {
  Engine::instance().destroy(kind, handle);
}

FRAMEWICK_EXPORT int FramewickInterface(intptr_t handle, int code, intptr_t p1, intptr_t p2,
                                        intptr_t p3) {
  return Engine::instance().command(handle, code, p1, p2, p3);
}

FRAMEWICK_EXPORT int FramewickTestConfigure(const char* json) {
  // A null json is configured as empty text. The result is 0 when the catalog accepts it and 1
  // otherwise.
  return Engine::instance().catalog().configure(QByteArray(json ? json : "")) ? 0 : 1;
}

FRAMEWICK_EXPORT int FramewickTestSimulateLoss(int deviceNumber) {
  return Engine::instance().simulateLoss(deviceNumber);
}

FRAMEWICK_EXPORT int FramewickTestSimulateAudioLoss(int index) {
  return Engine::instance().catalog().audio().markLost(index) ? 0 : 1;
}

FRAMEWICK_EXPORT int FramewickTestCommandLog(char* buffer, int capacity) {
  const QByteArray text = Engine::instance().log().text().toUtf8();
  if (buffer && capacity > 0) {
    // One byte is kept for the terminator: with capacity 5 and a 9-byte log, 4 bytes are copied.
    // The return is always the full length, so a caller can see the cut and call again with a
    // larger buffer.
    const int n = std::min(capacity - 1, text.size());
    std::memcpy(buffer, text.constData(), static_cast<size_t>(n));
    buffer[n] = 0;
  }
  return text.size();
}

FRAMEWICK_EXPORT void FramewickTestClearLog() { Engine::instance().log().clear(); }

FRAMEWICK_EXPORT void FramewickTestFailCommand(int code, int status) {
  Engine::instance().log().setFailure(code, status);
}
