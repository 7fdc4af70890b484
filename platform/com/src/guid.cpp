/*
 * Converts GUIDs to and from the braced registry form, such as
 * {01234567-89AB-CDEF-0123-456789ABCDEF}, which is 38 characters long. The string-returning entry
 * points write that text plus a terminator into caller or task memory.
 */
#include "com/guid.h"

#include "com/hresult.h"
#include "com/taskmem.h"

#include <win32/wstring.h>

namespace com {

namespace {

constexpr int kBracedLength = 38;

int hexValue(QChar c) {
  const ushort u = c.unicode();
  if (u >= '0' && u <= '9') return u - '0';
  if (u >= 'a' && u <= 'f') return u - 'a' + 10;
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  return -1;
}

// Reads `digits` hex digits starting at pos; false on a non-hex character.
bool readHex(const QString& text, int pos, int digits, quint64* value) {
  quint64 v = 0;
  for (int i = 0; i < digits; ++i) {
    const int h = hexValue(text.at(pos + i));
    if (h < 0) return false;
    // Each digit shifts the total one nibble left: "1F" gives 0x1, then 0x1F.
    v = (v << 4) | static_cast<quint64>(h);
  }
  *value = v;
  return true;
}

}  // namespace

QString guidToString(const GUID& g) {
  return QString::asprintf("{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2,
                           g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4],
                           g.Data4[5], g.Data4[6], g.Data4[7]);
}

bool guidFromString(const QString& text, GUID* guid) {
  if (!guid || text.size() != kBracedLength) return false;
  // Positions are fixed: the braces at 0 and 37, dashes at 9, 14, 19 and 24, so the later reads
  // may index without checking the length.
  if (text.at(0) != QLatin1Char('{') || text.at(37) != QLatin1Char('}')) return false;
  for (int dash : {9, 14, 19, 24})
    if (text.at(dash) != QLatin1Char('-')) return false;
  GUID g;
  quint64 v = 0;
  if (!readHex(text, 1, 8, &v)) return false;
  g.Data1 = static_cast<DWORD>(v);
  if (!readHex(text, 10, 4, &v)) return false;
  g.Data2 = static_cast<WORD>(v);
  if (!readHex(text, 15, 4, &v)) return false;
  g.Data3 = static_cast<WORD>(v);
  // Data4 is written as two bytes, a dash, then six bytes, hence the jump from 22 to 25.
  const int bytePos[8] = {20, 22, 25, 27, 29, 31, 33, 35};
  for (int i = 0; i < 8; ++i) {
    if (!readHex(text, bytePos[i], 2, &v)) return false;
    g.Data4[i] = static_cast<BYTE>(v);
  }
  *guid = g;
  return true;
}

}  // namespace com

HRESULT CLSIDFromString(LPCOLESTR text, LPCLSID clsid) {
  if (!text || !clsid) return E_INVALIDARG;
  return com::guidFromString(win32::toQString(text), clsid) ? S_OK : CO_E_CLASSSTRING;
}

HRESULT IIDFromString(LPCOLESTR text, LPIID iid) { return CLSIDFromString(text, iid); }

int StringFromGUID2(REFGUID guid, LPOLESTR buffer, int cchMax) {
  // Needs room for 38 characters and a terminator; the return value counts the terminator too,
  // giving 39.
  if (!buffer || cchMax < com::kBracedLength + 1) return 0;
  win32::wcopy(buffer, static_cast<size_t>(cchMax), com::guidToString(guid));
  return com::kBracedLength + 1;
}

HRESULT StringFromCLSID(REFCLSID clsid, LPOLESTR* text) {
  if (!text) return E_INVALIDARG;
  *text = static_cast<LPOLESTR>(CoTaskMemAlloc((com::kBracedLength + 1) * sizeof(OLECHAR)));
  if (!*text) return E_OUTOFMEMORY;
  StringFromGUID2(clsid, *text, com::kBracedLength + 1);
  return S_OK;
}

HRESULT StringFromIID(REFIID iid, LPOLESTR* text) { return StringFromCLSID(iid, text); }
