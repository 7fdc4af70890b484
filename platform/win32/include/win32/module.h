// Modules: libraries loaded by name, their exports and the program path.
//
// "Name.dll" maps to libName.so: a bare name is looked up in the program
// folder, a path in its own folder (backslashes read as slashes); the base
// name matches case-insensitively. A few system modules ("kernel32.dll",
// "user32.dll") are built in: their exports come from a table that tests
// can change, so "function missing" stays a real path.
#pragma once

#include "win32/types.h"

#include <QString>

HMODULE LoadLibraryW(LPCWSTR fileName);
// Looks up an export by name, or by ordinal when procName is
// MAKEINTRESOURCEA(n). Real libraries publish ordinals through
// ZELO_ORDINAL_TABLE (below).
FARPROC GetProcAddress(HMODULE module, LPCSTR procName);
BOOL FreeLibrary(HMODULE module);
// Handle of an already loaded module, or of the program for null.
HMODULE GetModuleHandleW(LPCWSTR moduleName);
// The module's file path (the running program for null), truncated to
// size - 1 units with ERROR_INSUFFICIENT_BUFFER when it does not fit.
// Returns the units written without the terminator.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size);

void OutputDebugStringW(LPCWSTR text);
void OutputDebugStringA(LPCSTR text);

// A library's ordinal exports: a table of {ordinal, symbol name} ending with
// {0, nullptr}, published by the exported function "ZeloOrdinalTable".
struct ZeloOrdinalExport {
  WORD ordinal;
  const char* name;
};
typedef const ZeloOrdinalExport* (*ZeloOrdinalTableFn)();
#define ZELO_ORDINAL_TABLE_SYMBOL "ZeloOrdinalTable"

namespace win32 {

// Path of the running program: the override when set, else the environment
// variable ZELO_PROGRAM_PATH (set by the test runner), else /proc/self/exe.
QString programPath();
// Folder of the running program, with a trailing '/'.
QString programFolder();
void setProgramPathOverride(const QString& path);  // empty clears

// The .so file that a "Name.dll" path maps to, or an empty string.
QString resolveLibraryPath(const QString& dllPath);

// Built-in module exports (test hooks). Names compare case-insensitively.
void setFakeExport(const QString& module, const QByteArray& name, void* function);
void removeFakeExport(const QString& module, const QByteArray& name);
void resetFakeExports();

}  // namespace win32
