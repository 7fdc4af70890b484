// Base of every platform object: a class tag, a reference count and the
// command entry that Kel0Inter dispatches to.
#pragma once

#include "KelCore.h"

#include <atomic>

struct KelObj {
  explicit KelObj(uint32_t tag);
  virtual ~KelObj();
  KelObj(const KelObj&) = delete;
  KelObj& operator=(const KelObj&) = delete;

  uint32_t tag() const { return m_tag; }
  int retain() { return ++m_refs; }
  // Returns the references left; the object is deleted at 0.
  int release();

  // An independent copy with one reference, or null when the kind cannot
  // be copied.
  virtual KelObj* clone() const { return nullptr; }
  // Operations of one interface; unknown ones give -1.
  virtual intptr_t call(int interface, int operation, intptr_t a, intptr_t b) = 0;

  static int liveObjects();

 private:
  uint32_t m_tag;
  std::atomic<int> m_refs{1};
};

// Releases an object on scope exit.
struct KelRef {
  explicit KelRef(KelObj* object = nullptr) : obj(object) {}
  ~KelRef() {
    if (obj) obj->release();
  }
  KelRef(const KelRef&) = delete;
  KelRef& operator=(const KelRef&) = delete;
  KelObj* take() {
    KelObj* o = obj;
    obj = nullptr;
    return o;
  }
  KelObj* obj;
};

template <typename T>
inline T* kelPointer(intptr_t word) {
  return reinterpret_cast<T*>(word);
}
