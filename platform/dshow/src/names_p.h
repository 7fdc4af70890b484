// Small private helpers shared by the base classes.
#pragma once

#include <win32/wstring.h>

#include <QString>

namespace dshow {
namespace detail {

// Copies text into a fixed buffer, cut to fit, always terminated.
inline void copyName(WCHAR* buffer, size_t capacity, const QString& text) {
  if (capacity == 0) return;
  win32::wcopy(buffer, capacity, text.left(static_cast<int>(capacity) - 1));
}

}  // namespace detail
}  // namespace dshow
