/*
 * Keeps GDI region handles as keys into one process-wide table of QRegion values, so Win32 region
 * calls run on Qt regions. createRegion stores a region under the next handle, and the other calls
 * look handles up under the table's lock. Handles start at 0x20000 and step by 8; the counter only
 * grows, so a deleted handle just misses the table.
 */
#include "win32/region.h"

#include "win32/errors.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace {

struct GdiTable {
  QMutex lock;
  QHash<quintptr, QRegion> regions;  // guarded by lock
  quintptr next = 0x20000;           // guarded by lock
};

// Never destroyed, as every process-wide table of this layer: exit hooks
// may call in after the statics built later are gone.
GdiTable& gdi() {
  static GdiTable* const t = new GdiTable;
  return *t;
}

// Maps a region to its Win32 kind: NULLREGION when empty, SIMPLEREGION for exactly one rectangle,
// COMPLEXREGION for more.
int kindOf(const QRegion& r) {
  if (r.isEmpty()) return NULLREGION;
  return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

}  // namespace

namespace win32 {

HRGN createRegion(const QRegion& area) {
  GdiTable& t = gdi();
  QMutexLocker locker(&t.lock);
  const quintptr handle = t.next;
  t.next += 8;
  t.regions.insert(handle, area);
  return reinterpret_cast<HRGN>(handle);
}

QRegion regionToQRegion(HRGN region) {
  GdiTable& t = gdi();
  QMutexLocker locker(&t.lock);
  return t.regions.value(reinterpret_cast<quintptr>(region));
}

}  // namespace win32

// Edges are ordered first, then Win32's exclusive right and bottom become QRect's inclusive
// corner: (10,10,20,15) gives a 10x5 rectangle from (10,10) to (19,14).
HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  const QRect rect(QPoint(qMin(left, right), qMin(top, bottom)),
                   QPoint(qMax(left, right) - 1, qMax(top, bottom) - 1));
  return win32::createRegion(QRegion(rect));
}

int CombineRgn(HRGN destination, HRGN a, HRGN b, int mode) {
  GdiTable& t = gdi();
  QMutexLocker locker(&t.lock);
  const quintptr dst = reinterpret_cast<quintptr>(destination);
  const quintptr ka = reinterpret_cast<quintptr>(a), kb = reinterpret_cast<quintptr>(b);
  // b is only looked up when the mode combines two regions; RGN_COPY ignores it.
  if (!t.regions.contains(dst) || !t.regions.contains(ka) ||
      (mode != RGN_COPY && !t.regions.contains(kb)))
    return ERROR_REGION;
  // Copies are taken before dst is written, so destination may be the same handle as a or b.
  const QRegion ra = t.regions.value(ka), rb = t.regions.value(kb);
  QRegion result;
  switch (mode) {
    case RGN_AND:
      result = ra.intersected(rb);
      break;
    case RGN_OR:
      result = ra.united(rb);
      break;
    case RGN_XOR:
      result = ra.xored(rb);
      break;
    case RGN_DIFF:
      result = ra.subtracted(rb);
      break;
    case RGN_COPY:
      result = ra;
      break;
    default:
      return ERROR_REGION;
  }
  t.regions[dst] = result;
  return kindOf(result);
}

int GetRgnBox(HRGN region, LPRECT box) {
  GdiTable& t = gdi();
  QMutexLocker locker(&t.lock);
  auto it = t.regions.constFind(reinterpret_cast<quintptr>(region));
  if (it == t.regions.constEnd() || !box) return ERROR_REGION;
  const QRect r = it->boundingRect();
  *box = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
  return kindOf(*it);
}

BOOL PtInRegion(HRGN region, int x, int y) {
  return win32::regionToQRegion(region).contains(QPoint(x, y)) ? TRUE : FALSE;
}

BOOL DeleteObject(HGDIOBJ object) {
  GdiTable& t = gdi();
  QMutexLocker locker(&t.lock);
  if (!t.regions.remove(reinterpret_cast<quintptr>(object))) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}
