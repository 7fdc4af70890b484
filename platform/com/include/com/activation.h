// Activation: the process-wide class table and object creation.
//
// CoCreateInstance and CoGetClassObject look for a class object registered
// in this process with CoRegisterClassObject first, then for an in-process
// server registered under HKEY_CLASSES_ROOT\CLSID\{clsid}\InprocServer32:
// its library is loaded by path (with the DLL-name mapping of LoadLibraryW),
// its DllGetClassObject asked for the class object, and it stays loaded until
// CoFreeUnusedLibraries finds that its DllCanUnloadNow answers S_OK. A local
// server in another process is never started: a class registered only with
// LocalServer32 is REGDB_E_CLASSNOTREG here.
#pragma once

#include "com/unknown.h"

enum CLSCTX : DWORD {
  CLSCTX_INPROC_SERVER = 0x1,
  CLSCTX_INPROC_HANDLER = 0x2,
  CLSCTX_LOCAL_SERVER = 0x4,
  CLSCTX_REMOTE_SERVER = 0x10,
};
#define CLSCTX_INPROC (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER)
#define CLSCTX_SERVER (CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)
#define CLSCTX_ALL \
  (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)

enum REGCLS : DWORD {
  REGCLS_SINGLEUSE = 0,
  REGCLS_MULTIPLEUSE = 1,
  REGCLS_MULTI_SEPARATE = 2,
  REGCLS_SUSPENDED = 4,
};

struct COSERVERINFO;

// Exports of an in-process server.
typedef HRESULT (*LPFNGETCLASSOBJECT)(REFCLSID, REFIID, LPVOID*);
typedef HRESULT (*LPFNCANUNLOADNOW)();

// Registers a class object for the process (it is AddRef'ed and released on
// revocation); *cookie receives the key for CoRevokeClassObject.
// REGCLS_SINGLEUSE objects serve one creation and are then withdrawn;
// REGCLS_SUSPENDED ones are invisible until CoResumeClassObjects.
HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* classObject, DWORD clsContext, DWORD flags,
                              LPDWORD cookie);
// CO_E_OBJNOTREG for an unknown cookie.
HRESULT CoRevokeClassObject(DWORD cookie);
HRESULT CoResumeClassObjects();

// The class object of a class, asked for riid. The calling thread must have
// initialised COM (CO_E_NOTINITIALIZED otherwise).
HRESULT CoGetClassObject(REFCLSID clsid, DWORD clsContext, COSERVERINFO* serverInfo, REFIID riid,
                         LPVOID* ppv);
// A new object of the class through its class factory. *ppv is null on
// failure; E_POINTER for a null ppv, REGDB_E_CLASSNOTREG for an unknown
// class, CLASS_E_NOAGGREGATION when outer is given with riid other than
// IID_IUnknown.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD clsContext, REFIID riid,
                         LPVOID* ppv);

// Unloads the in-process servers whose DllCanUnloadNow answers S_OK.
void CoFreeUnusedLibraries();
void CoFreeUnusedLibrariesEx(DWORD delay, DWORD reserved);

namespace com {
// Number of in-process server libraries currently loaded by activation.
int loadedServerCount();
}  // namespace com
