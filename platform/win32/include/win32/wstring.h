// UTF-16 string helpers between WCHAR buffers and QString.
#pragma once

#include "win32/types.h"

#include <QString>

namespace win32 {

// Length of a NUL-terminated UTF-16 string; 0 for null.
size_t wlen(const WCHAR* s);

// The UTF-16 text as a QString; a null pointer gives a null QString.
QString toQString(const WCHAR* s);

// The QString's UTF-16 units (valid while the QString lives).
inline const WCHAR* wptr(const QString& s) { return reinterpret_cast<const WCHAR*>(s.utf16()); }

// Copies text with its terminator into buffer of capacity units. Returns
// false (and writes an empty string when capacity > 0) when it does not fit.
bool wcopy(WCHAR* buffer, size_t capacity, const QString& text);

// Case-insensitive comparison of two UTF-16 strings (null equals empty).
int wcompareNoCase(const WCHAR* a, const WCHAR* b);

}  // namespace win32
