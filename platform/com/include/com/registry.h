// The registry: a file-backed store of keys and typed values.
//
// Two stores, HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER, live in one file
// under the user's configuration folder ("Zelo/registry.json" below
// $XDG_CONFIG_HOME). HKEY_CLASSES_ROOT is the merged view of
// HKEY_CURRENT_USER\Software\Classes (first) and
// HKEY_LOCAL_MACHINE\Software\Classes; writes through it go to the user's
// classes where the key exists there, else to the machine's. After
// RegOverridePredefKey(HKEY_CLASSES_ROOT, key) it stands for that key alone
// (per-user registration).
//
// Every change is read-modify-write under a lock on a side file and replaces
// the file atomically, so concurrent writers in several processes never
// lose each other's changes and a crash never leaves a half-written file. A
// file that is truncated or not ours is ignored with a warning (kept aside
// as "<file>.bad" on the next write).
#pragma once

#include "com/comdefs.h"

#include <QString>

typedef struct HKEY__* HKEY;
typedef HKEY* PHKEY;
typedef DWORD REGSAM;

#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000000u)))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000001u)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000002u)))

#define REG_NONE 0u
#define REG_SZ 1u
#define REG_EXPAND_SZ 2u
#define REG_BINARY 3u
#define REG_DWORD 4u
#define REG_MULTI_SZ 7u
#define REG_QWORD 11u

#define REG_OPTION_NON_VOLATILE 0u
#define REG_CREATED_NEW_KEY 1u
#define REG_OPENED_EXISTING_KEY 2u

#define KEY_QUERY_VALUE 0x0001u
#define KEY_SET_VALUE 0x0002u
#define KEY_CREATE_SUB_KEY 0x0004u
#define KEY_ENUMERATE_SUB_KEYS 0x0008u
#define KEY_WOW64_64KEY 0x0100u
#define KEY_WOW64_32KEY 0x0200u
#define KEY_READ 0x20019u
#define KEY_WRITE 0x20006u
#define KEY_ALL_ACCESS 0xF003Fu

#ifndef ERROR_MORE_DATA
#define ERROR_MORE_DATA 234u
#endif
#ifndef ERROR_NO_MORE_ITEMS
#define ERROR_NO_MORE_ITEMS 259u
#endif
#ifndef ERROR_BADDB
#define ERROR_BADDB 1009u
#endif
#ifndef ERROR_BADKEY
#define ERROR_BADKEY 1010u
#endif
#ifndef ERROR_CANTWRITE
#define ERROR_CANTWRITE 1013u
#endif
#ifndef ERROR_KEY_DELETED
#define ERROR_KEY_DELETED 1018u
#endif

// All return ERROR_SUCCESS or an ERROR_* code; a missing key or value is
// ERROR_FILE_NOT_FOUND. Key and value names are case-insensitive and keep
// the case they were created with; "\" separates key names.
LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM sam, PHKEY result);
LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR keyClass, DWORD options,
                     REGSAM sam, const void* security, PHKEY result, LPDWORD disposition);
LONG RegCloseKey(HKEY key);
LONG RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD reserved, DWORD type, const BYTE* data,
                    DWORD size);
// data null: only *type and *size are filled. A buffer that is too small
// gives ERROR_MORE_DATA with the needed size in *size.
LONG RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                      LPDWORD size);
LONG RegDeleteValueW(HKEY key, LPCWSTR valueName);
// Refuses (ERROR_ACCESS_DENIED) a key that still has subkeys.
LONG RegDeleteKeyW(HKEY key, LPCWSTR subKey);
// Deletes the subkey with its whole tree; a null or empty subKey empties the
// key itself (values and subkeys) but keeps it.
LONG RegDeleteTreeW(HKEY key, LPCWSTR subKey);
// Subkey names in a stable order; ERROR_NO_MORE_ITEMS past the last one.
// keyClass, classSize and lastWriteTime are not kept (pass null).
LONG RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameSize, LPDWORD reserved,
                   LPWSTR keyClass, LPDWORD classSize, void* lastWriteTime);
// Maps a predefined key (only HKEY_CLASSES_ROOT) onto an open key; a null
// newKey restores the default view.
LONG RegOverridePredefKey(HKEY key, HKEY newKey);

namespace com {
// The registry file in use.
QString registryFilePath();
// Points the registry at another file (tests); an empty path restores the
// default under the configuration folder.
void setRegistryFilePath(const QString& path);

// Convenience reads for the COM layer: the string value `name` of key
// root\subKey; a null QString when missing or not a string.
QString registryString(HKEY root, const QString& subKey, const QString& name);
}  // namespace com
