// Image utility calls on pictures held as packed DIBs in global memory
// (a BITMAPINFOHEADER, its colour table, then the rows). Every DIB returned
// is new and belongs to the caller, who frees it with GlobalFree.
//
// Read DIBs: 1, 4 and 8 bits with a colour table, 24 bits, 32 bits (BI_RGB
// or BI_BITFIELDS with the usual masks), bottom-up or top-down. DIBs made
// here are bottom-up, 24 bits (32 bits where alpha matters) with
// biSizeImage set. The calls may be used from any thread.
#pragma once

#include <windows.h>

#include <functional>

class QPainter;

extern "C" {

// A byte copy of the whole block; null for null or an unknown handle.
HGLOBAL ZqDibDuplicate(HGLOBAL dib);

// The picture resampled (smooth filtering) to exactly width x height;
// null for a DIB it cannot read or a size below 1.
HGLOBAL ZqDibResampleHQ(HGLOBAL dib, int width, int height);

// The picture file (any format Qt reads; turned upright by its EXIF
// orientation) fitted into the width x height box, aspect kept and never
// enlarged; a box side of 0 or less keeps the picture's size. The stored
// size before fitting goes to originalWidth and originalHeight when they
// are not null. Null when the file cannot be read or its picture is larger
// than the imaging platform holds (weighed by its header, before any
// decoding; the PNG and BMP loads below are held to the same bound).
HGLOBAL ZqOpenFileThumbnail(LPCWSTR path, int width, int height, int* originalWidth,
                            int* originalHeight);

// A PNG file as a 32-bit DIB (alpha kept); null when unreadable.
HGLOBAL ZqLoadPngFile(LPCWSTR path);

// A BMP file. With a box of 0 x 0 the file's own DIB is returned unchanged
// (palette pictures stay palette pictures); otherwise the picture fitted
// into the box as ZqOpenFileThumbnail does. Null when unreadable.
HGLOBAL ZqLoadBmpFileThumbnail(LPCWSTR path, int width, int height);

// The picture's size in pixels (height positive). FALSE for an unreadable
// DIB, with both set to 0 when not null.
BOOL ZqDibGetSize(HGLOBAL dib, int* width, int* height);

// Draws the picture stretched over rect of the device context. x, y and
// flags are reserved (0). FALSE when the DIB cannot be read or the context
// has no painter (see quvex::setPainterResolver).
BOOL ZqDibDisplay(HDC dc, LPCRECT rect, HGLOBAL dib, int x, int y, DWORD flags);

}  // extern "C"

namespace quvex {

// The painter of a device context. The module that hands out HDCs installs
// its resolver; until then no context can be drawn into. The painter is
// used only during the ZqDibDisplay call.
using PainterResolver = std::function<QPainter*(HDC)>;
void setPainterResolver(PainterResolver resolver);

}  // namespace quvex
