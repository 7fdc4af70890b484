// UTF-16 string and path helpers.
#include "kelPltfm.h"

#include <cstring>

// Counts char16_t units up to the terminator; a null text has length 0.
int32_t kelStrLen(const char16_t* text) {
  if (!text) return 0;
  int32_t length = 0;
  while (text[length] != 0) ++length;
  return length;
}

char16_t* kelStrCopy(char16_t* out, const char16_t* text) {
  if (!out || !text) return out;
  const int32_t length = kelStrLen(text);
  std::memmove(out, text, (static_cast<size_t>(length) + 1) * sizeof(char16_t));
  return out;
}

// Copies at most n-1 units and then terminates, so out needs room for n units; a null text gives
// an empty string.
char16_t* kelStrCopyN(char16_t* out, const char16_t* text, int32_t n) {
  if (!out || n <= 0) return out;
  int32_t copied = 0;
  if (text) {
    while (copied < n - 1 && text[copied] != 0) ++copied;
    std::memmove(out, text, static_cast<size_t>(copied) * sizeof(char16_t));
  }
  out[copied] = 0;
  return out;
}

// Returns the last dot of the final path component, or the terminator when that component has
// none, because a separator forgets any earlier dot.
const char16_t* KelPathFindExtension(const char16_t* path) {
  if (!path) return nullptr;
  const char16_t* dot = nullptr;
  const char16_t* p = path;
  for (; *p != 0; ++p) {
    if (*p == u'/' || *p == u'\\')
      dot = nullptr;
    else if (*p == u'.')
      dot = p;
  }
  return dot ? dot : p;
}
