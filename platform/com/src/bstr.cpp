/*
 * Builds length-prefixed strings in task memory. A DWORD byte count sits just before the pointer
 * handed out, the text follows, then two zero bytes. The pointer therefore reads as a terminated
 * wide string, and SysStringByteLen finds its length without scanning.
 */
#include "com/bstr.h"

#include "com/taskmem.h"

#include <cstring>

namespace {

constexpr size_t kPrefix = sizeof(DWORD);
constexpr UINT kMaxBytes = 0x7FFFFFF0u;

// Allocates prefix + bytes + a two-byte terminator; copies data when given.
BSTR allocate(const void* data, UINT bytes) {
  if (bytes > kMaxBytes) return nullptr;
  // For example, 3 characters need 4 + 6 + 2 = 12 bytes; bytes stays at most kMaxBytes, so the sum
  // cannot wrap.
  auto* block = static_cast<BYTE*>(CoTaskMemAlloc(kPrefix + bytes + sizeof(OLECHAR)));
  if (!block) return nullptr;
  const DWORD length = bytes;
  std::memcpy(block, &length, kPrefix);
  BYTE* text = block + kPrefix;
  if (data)
    std::memcpy(text, data, bytes);
  else
    std::memset(text, 0, bytes);
  // The terminator is written for odd byte counts from SysAllocStringByteLen too, so it always
  // follows the last data byte.
  text[bytes] = 0;
  text[bytes + 1] = 0;
  return reinterpret_cast<BSTR>(text);
}

}  // namespace

BSTR SysAllocString(const OLECHAR* text) {
  if (!text) return nullptr;
  UINT n = 0;
  while (text[n]) ++n;
  return SysAllocStringLen(text, n);
}

BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
  if (length > kMaxBytes / sizeof(OLECHAR)) return nullptr;
  return allocate(text, length * static_cast<UINT>(sizeof(OLECHAR)));
}

BSTR SysAllocStringByteLen(LPCSTR data, UINT bytes) { return allocate(data, bytes); }

INT SysReAllocString(BSTR* bstr, const OLECHAR* text) {
  if (!bstr) return FALSE;
  BSTR fresh = SysAllocString(text);
  // A null text frees the old string and leaves *bstr null; a failed copy of real text keeps the
  // old string.
  if (text && !fresh) return FALSE;
  SysFreeString(*bstr);
  *bstr = fresh;
  return TRUE;
}

void SysFreeString(BSTR bstr) {
  if (bstr) CoTaskMemFree(reinterpret_cast<BYTE*>(bstr) - kPrefix);
}

UINT SysStringByteLen(BSTR bstr) {
  if (!bstr) return 0;
  DWORD length = 0;
  std::memcpy(&length, reinterpret_cast<BYTE*>(bstr) - kPrefix, kPrefix);
  return length;
}

UINT SysStringLen(BSTR bstr) { return SysStringByteLen(bstr) / sizeof(OLECHAR); }

namespace com {

BSTR toBstr(const QString& text) {
  return SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.utf16()),
                           static_cast<UINT>(text.size()));
}

QString fromBstr(BSTR bstr) {
  // A null BSTR reads as an empty, not null, QString.
  if (!bstr) return QString(QLatin1String(""));
  return QString::fromUtf16(bstr, static_cast<int>(SysStringLen(bstr)));
}

}  // namespace com
