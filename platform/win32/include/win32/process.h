// Processes, threads, time and the shell.
#pragma once

#include "win32/types.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

struct STARTUPINFOW {
  DWORD cb;
  LPWSTR lpReserved;
  LPWSTR lpDesktop;
  LPWSTR lpTitle;
  DWORD dwX, dwY, dwXSize, dwYSize, dwXCountChars, dwYCountChars, dwFillAttribute;
  DWORD dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  LPBYTE lpReserved2;
  HANDLE hStdInput;
  HANDLE hStdOutput;
  HANDLE hStdError;
};

struct PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
};

#define STARTF_USESTDHANDLES 0x100u
#define NORMAL_PRIORITY_CLASS 0x20u
#define STD_INPUT_HANDLE (static_cast<DWORD>(-10))
#define STD_OUTPUT_HANDLE (static_cast<DWORD>(-11))
#define STD_ERROR_HANDLE (static_cast<DWORD>(-12))
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOW 5
#define SW_RESTORE 9
#define SE_ERR_FNF 2
#define SE_ERR_NOASSOC 31

// Starts applicationName with the arguments of commandLine (its first word
// is the program's own name, as on Windows) in currentDirectory. The
// program must exist and be executable.
BOOL CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine, void* processAttributes,
                    void* threadAttributes, BOOL inheritHandles, DWORD creationFlags,
                    LPVOID environment, LPCWSTR currentDirectory, STARTUPINFOW* startupInfo,
                    PROCESS_INFORMATION* processInformation);
// There is no input-idle state on Linux: answers at once for a live process.
DWORD WaitForInputIdle(HANDLE process, DWORD milliseconds);
HANDLE GetStdHandle(DWORD which);
DWORD GetCurrentProcessId();
DWORD GetCurrentThreadId();
void Sleep(DWORD milliseconds);

// Milliseconds since an arbitrary start; injectable for tests.
DWORD timeGetTime();
DWORD GetTickCount();

// Opens a file, folder or URL, or starts a program. Every call is recorded;
// a real launch happens unless the environment variable ZELO_SHELL_DRY_RUN
// is set (the test runner sets it). Returns a value above 32 on success.
HINSTANCE ShellExecuteW(HWND window, LPCWSTR operation, LPCWSTR file, LPCWSTR parameters,
                        LPCWSTR directory, INT showCommand);

namespace win32 {

void setTimeSource(std::function<DWORD()> source);  // null restores the clock

struct ShellExecuteCall {
  QString operation, file, parameters, directory;
  int showCommand;
};
// What ShellExecuteW hands to the desktop: the file or folder to open with
// the desktop's handler (xdg-open), and a file to show selected in its
// folder where the desktop's file manager offers that (empty: none). The
// Windows file manager, "explorer.exe" with " /select,\"file\"", opens the
// file's folder with the file selected.
struct ShellTarget {
  QString open, select;
};
ShellTarget shellTarget(const QString& file, const QString& parameters);

QVector<ShellExecuteCall> shellExecuteLog();
void clearShellExecuteLog();

// Splits a command line by the Windows rules (blanks separate, double
// quotes group, backslashes before a quote escape it).
QStringList splitCommandLine(const QString& commandLine);

}  // namespace win32
