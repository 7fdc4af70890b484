/*
 * Shares one CFlipEffect among all users of the plug-in, with a reference count. The first
 * FlipEffectInitialize creates and opens it, and the last matching FlipEffectUninitialize closes
 * and deletes it. The other entry points load the pointer atomically and return 1 while no effect
 * exists.
 */
#include "FlipEffectInstance.h"

#include <atomic>
#include <mutex>
#include <new>

#include "FlipEffect.h"

namespace {

std::mutex g_lifecycleLock;
// Counts the FlipEffectInitialize calls that have not yet been matched by an uninitialize.
int g_initializeCount = 0;                    // guarded by g_lifecycleLock
std::atomic<CFlipEffect*> g_effect{nullptr};  // written under g_lifecycleLock

}  // namespace

int FlipEffectInitialize() {
  std::lock_guard<std::mutex> locker(g_lifecycleLock);
  if (g_initializeCount == 0) {
    CFlipEffect* effect = new (std::nothrow) CFlipEffect;
    if (!effect || effect->Open() != 0) {
      delete effect;
      return 1;
    }
    // The effect is published only after Open succeeds, so the entry points never receive an
    // unopened effect.
    g_effect.store(effect);
  }
  ++g_initializeCount;
  return 0;
}

int FlipEffectUninitialize() {
  std::lock_guard<std::mutex> locker(g_lifecycleLock);
  // An uninitialize with no matching initialize is ignored.
  if (g_initializeCount == 0) return 0;
  if (--g_initializeCount == 0) {
    // The pointer is cleared before Close, so calls that start after this point see null and
    // return 1.
    CFlipEffect* effect = g_effect.exchange(nullptr);
    effect->Close();
    delete effect;
  }
  return 0;
}

int FlipEffectSetParam(void* p) {
  CFlipEffect* effect = g_effect.load();
  return effect ? effect->SetParam(p) : 1;
}

int FlipEffectProcessBuffer(uint8_t* buffer, long length, int width, int height,
                            const int* params) {
  CFlipEffect* effect = g_effect.load();
  return effect ? effect->ProcessBuffer(buffer, length, width, height, params) : 1;
}

int FlipEffectAddFrame(IMediaSample* sample, int width, int height, const int* params) {
  CFlipEffect* effect = g_effect.load();
  return effect ? effect->AddFrame(sample, width, height, params) : 1;
}

bool FlipEffectIsInitialized() { return g_effect.load() != nullptr; }
