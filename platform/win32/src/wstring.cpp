/*
 * Converts between zero-terminated UTF-16 WCHAR strings and QString. A null pointer reads as a
 * null QString. When text and its terminator do not fit, wcopy leaves an empty string and returns
 * false.
 */
#include "win32/wstring.h"

namespace win32 {

size_t wlen(const WCHAR* s) {
  if (!s) return 0;
  size_t n = 0;
  while (s[n]) ++n;
  return n;
}

QString toQString(const WCHAR* s) {
  if (!s) return QString();
  return QString::fromUtf16(s, static_cast<int>(wlen(s)));
}

bool wcopy(WCHAR* buffer, size_t capacity, const QString& text) {
  if (!buffer || capacity == 0) return false;
  const size_t n = static_cast<size_t>(text.size());
  if (n + 1 > capacity) {
    buffer[0] = 0;
    return false;
  }
  const WCHAR* src = wptr(text);
  for (size_t i = 0; i < n; ++i) buffer[i] = src[i];
  buffer[n] = 0;
  return true;
}

int wcompareNoCase(const WCHAR* a, const WCHAR* b) {
  return QString::compare(toQString(a), toQString(b), Qt::CaseInsensitive);
}

}  // namespace win32
