// Small typed helpers over the imaging platform's command entry, shared by
// the imaging, EXIF and edit code of the library.
#pragma once

#include <KelCore.h>
#include <windows.h>

namespace kelcall {

template <typename A = intptr_t, typename B = intptr_t>
inline intptr_t picture(KelPicture* p, int operation, A a = 0, B b = 0) {
  return Kel0Call(p, KelIfPicture, operation, a, b);
}

template <typename A = intptr_t, typename B = intptr_t>
inline intptr_t layer(KelObj* l, int operation, A a = 0, B b = 0) {
  return Kel0Call(l, KelIfLayer, operation, a, b);
}

inline KelObj* asObject(intptr_t word) { return reinterpret_cast<KelObj*>(word); }

inline int layerCount(KelPicture* p) { return int(picture(p, KelPicLayerCount)); }

// Borrowed.
inline KelObj* layerAt(KelPicture* p, int index) {
  return asObject(picture(p, KelPicLayerAt, index));
}

inline KelSize pictureSize(KelPicture* p) {
  KelSize size{0, 0};
  picture(p, KelPicGetSize, &size);
  return size;
}

inline KelRect layerRect(KelObj* l) {
  KelRect rect{0, 0, 0, 0};
  layer(l, KelLayGetRect, &rect);
  return rect;
}

// A rectangle that is empty in both directions.
inline bool emptyBothWays(const KelRect& r) {
  return r.right - r.left == 0 && r.bottom - r.top == 0;
}
// A rectangle with width and height.
inline bool nonEmptyBothWays(const KelRect& r) {
  return r.right - r.left > 0 && r.bottom - r.top > 0;
}

// Puts replacement at index in place of the layer there; the old layer is
// released and the picture takes replacement's reference.
inline void replaceLayer(KelPicture* p, int index, KelObj* replacement) {
  Kel0Release(asObject(picture(p, KelPicRemoveLayer, index)));
  picture(p, KelPicInsertLayer, index, replacement);
}

template <typename T>
inline intptr_t setProperty(KelPicture* p, int operation, int32_t id, const T* value,
                            int32_t length) {
  KelPropertyBlock block{id, const_cast<T*>(value), length};
  return picture(p, operation, &block);
}

template <typename T>
inline intptr_t getProperty(KelPicture* p, int operation, int32_t id, T* value, int32_t length) {
  KelPropertyBlock block{id, value, length};
  return picture(p, operation, &block);
}

// Copies a path for a platform block: false (nothing usable) when it is
// null, empty or longer than the block's 259 characters. Long paths are
// refused, never cut to another file's name.
inline bool copyPath(const WCHAR* path, WCHAR (&out)[MAX_PATH]) {
  if (!path || !path[0]) return false;
  const int32_t length = kelStrLen(path);
  if (length >= MAX_PATH) return false;
  kelStrCopyN(out, path, MAX_PATH);
  return true;
}

}  // namespace kelcall
