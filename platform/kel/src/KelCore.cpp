// Entry points of the imaging platform.
#include "KelCore.h"

#include "KelActionObj.h"
#include "KelCorrectionObj.h"
#include "KelExif.h"
#include "KelLayerObj.h"
#include "KelObj.h"
#include "KelPictureObj.h"

#include <atomic>

namespace {

// Net count of initialisations: each of the four init entry points adds one, and each of the four
// uninit ones takes one away.
std::atomic<int> g_initialised{0};

int initialise() {
  // Exiv2 is quietened first; kelQuietExiv2 does its setup only once, however often it is called.
  kelQuietExiv2();
  ++g_initialised;
  return 0;
}

int uninitialise() {
  int current = g_initialised.load();
  // Compare-and-swap loop: it decrements only while the count is positive, so an extra uninit
  // leaves it at zero rather than negative. A failed exchange reloads current and tries again.
  while (current > 0 && !g_initialised.compare_exchange_weak(current, current - 1)) {
  }
  return 0;
}

}  // namespace

extern "C" {

int Kel0ConfigEngine(int, void*) { return 0; }
int Kel0InitCore() { return initialise(); }
int Kel0InitImage() { return initialise(); }
int Kel0InitEngine() { return initialise(); }
int Kel0InitInter() { return initialise(); }
int Kel0UninitInter() { return uninitialise(); }
int Kel0UninitEngine() { return uninitialise(); }
int Kel0UninitImage() { return uninitialise(); }
int Kel0UninitCore() { return uninitialise(); }

KelObj* Kel0CreateObj(uint32_t tag) {
  switch (tag) {
    case KelTagPicture:
      return new KelPictureObj;
    case KelTagLayer:
      return new KelLayerObj;
    case KelTagCorrection:
      return new KelCorrectionObj;
    case KelTagToolList:
      return new KelToolListObj;
    case KelTagUndoAction:
      return new KelActionObj;
    // Tool objects carry their tool id as their tag, which is what KelToolListObj::hasTool matches
    // on.
    case KelToolAutoEnhance:
    case KelToolAutoFix:
      return new KelToolObj(tag);
    default:
      return nullptr;
  }
}

int Kel0Release(KelObj* object) { return object ? object->release() : 0; }

int Kel0Retain(KelObj* object) { return object ? object->retain() : 0; }

KelObj* Kel0CopyObject(KelObj* object) { return object ? object->clone() : nullptr; }

uint32_t Kel0GetType(KelObj* object) { return object ? object->tag() : 0; }

intptr_t Kel0Inter(KelObj* object, int interface, int operation, intptr_t a, intptr_t b) {
  if (!object) return -1;
  // Appending to a tool list is handled here rather than by the appended object, since any object
  // may be appended; a names the list.
  if (interface == KelIfToolList && operation == KelListAppendTo) {
    auto* list = dynamic_cast<KelToolListObj*>(kelPointer<KelObj>(a));
    // A list appended to itself would retain itself and so keep its own reference alive.
    if (!list || list == object) return -1;
    list->append(object);
    return 0;
  }
  return object->call(interface, operation, a, b);
}

int Kel0LiveObjects() { return KelObj::liveObjects(); }

}  // extern "C"
