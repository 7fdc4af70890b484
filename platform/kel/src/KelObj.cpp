/*
 * One process-wide atomic count of live objects is kept; release deletes an object when its own
 * count reaches zero.
 */
#include "KelObj.h"

namespace {
std::atomic<int> g_liveObjects{0};
}

KelObj::KelObj(uint32_t tag) : m_tag(tag) { ++g_liveObjects; }

KelObj::~KelObj() { --g_liveObjects; }

int KelObj::release() {
  const int left = --m_refs;
  if (left == 0) delete this;
  return left;
}

int KelObj::liveObjects() { return g_liveObjects.load(); }
