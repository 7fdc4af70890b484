// Regions (HRGN) as GDI objects over QRegion.
#pragma once

#include "win32/types.h"

#include <QRegion>

#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
#define RGN_DIFF 4
#define RGN_COPY 5
#define ERROR_REGION 0
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3

HRGN CreateRectRgn(int left, int top, int right, int bottom);
// Combines a and b into destination (which must exist); returns the kind
// of the result or ERROR_REGION.
int CombineRgn(HRGN destination, HRGN a, HRGN b, int mode);
int GetRgnBox(HRGN region, LPRECT box);
BOOL PtInRegion(HRGN region, int x, int y);
BOOL DeleteObject(HGDIOBJ object);

namespace win32 {
// The region's area, or an empty region for an unknown handle.
QRegion regionToQRegion(HRGN region);
// A new region handle holding the area.
HRGN createRegion(const QRegion& area);
}  // namespace win32
