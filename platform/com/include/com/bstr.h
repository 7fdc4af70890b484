// BSTR: a length-prefixed, NUL-terminated UTF-16 string from the task heap.
#pragma once

#include "com/comdefs.h"

#include <QString>

typedef OLECHAR* BSTR;
typedef BSTR* LPBSTR;

// Null text gives null (SysAllocString) or an uninitialised string of
// `length` units (SysAllocStringLen). Null on allocation failure.
BSTR SysAllocString(const OLECHAR* text);
BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
// Byte-counted; the data is copied as is and followed by a terminator.
BSTR SysAllocStringByteLen(LPCSTR data, UINT bytes);
// FALSE when the allocation fails (*bstr unchanged).
INT SysReAllocString(BSTR* bstr, const OLECHAR* text);
// Null is allowed.
void SysFreeString(BSTR bstr);
// Length in units / bytes, from the prefix (0 for null).
UINT SysStringLen(BSTR bstr);
UINT SysStringByteLen(BSTR bstr);

namespace com {
// A new BSTR with the text (the caller frees it).
BSTR toBstr(const QString& text);
// The text of a BSTR (embedded NULs kept); null BSTR gives an empty string.
QString fromBstr(BSTR bstr);
}  // namespace com
