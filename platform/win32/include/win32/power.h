// Power requests, the thread execution state and the screen saver flag.
//
// Every request and state change is recorded (win32::powerRecord). While a
// display request is set anywhere in the process, the screen saver is also
// really inhibited through the session bus when one offers the
// org.freedesktop.ScreenSaver service.
#pragma once

#include "win32/types.h"

#include <QString>

#define POWER_REQUEST_CONTEXT_VERSION 0u
#define POWER_REQUEST_CONTEXT_SIMPLE_STRING 0x1u
#define POWER_REQUEST_CONTEXT_DETAILED_STRING 0x2u

struct REASON_CONTEXT {
  ULONG Version;
  DWORD Flags;
  union {
    struct {
      HMODULE LocalizedReasonModule;
      ULONG LocalizedReasonId;
      ULONG ReasonStringCount;
      LPWSTR* ReasonStrings;
    } Detailed;
    LPWSTR SimpleReasonString;
  } Reason;
};
typedef REASON_CONTEXT* PREASON_CONTEXT;

enum POWER_REQUEST_TYPE {
  PowerRequestDisplayRequired,
  PowerRequestSystemRequired,
  PowerRequestAwayModeRequired,
  PowerRequestExecutionRequired,
};

typedef DWORD EXECUTION_STATE;
#define ES_SYSTEM_REQUIRED 0x00000001u
#define ES_DISPLAY_REQUIRED 0x00000002u
#define ES_AWAYMODE_REQUIRED 0x00000040u
#define ES_CONTINUOUS 0x80000000u

// A request object (close it with CloseHandle, which also clears what it
// still requests); INVALID_HANDLE_VALUE with ERROR_INVALID_PARAMETER for a
// missing or malformed context.
HANDLE PowerCreateRequest(PREASON_CONTEXT context);
// FALSE with ERROR_INVALID_HANDLE for a handle that is no power request.
BOOL PowerSetRequest(HANDLE request, POWER_REQUEST_TYPE type);
// FALSE with ERROR_INVALID_PARAMETER when that type was not set.
BOOL PowerClearRequest(HANDLE request, POWER_REQUEST_TYPE type);
// Returns the previous state of the calling thread; with ES_CONTINUOUS the
// state stays until changed, otherwise it is a one-time reset.
EXECUTION_STATE SetThreadExecutionState(EXECUTION_STATE flags);

namespace win32 {

struct PowerRecord {
  int displayRequests = 0;  // display requests set now, process-wide
  int systemRequests = 0;
  int openRequests = 0;                            // request objects not yet closed
  EXECUTION_STATE executionState = ES_CONTINUOUS;  // last continuous state set by any thread
  bool screenSaverActive = true;
  bool inhibiting = false;  // a real screen-saver inhibit is held
  QString lastReason;
};
PowerRecord powerRecord();
// The screen-saver flag of SystemParametersInfoW.
bool screenSaverActive();
void setScreenSaverActive(bool active);

}  // namespace win32
