// Process entry of the camera program: single-instance test, platform
// libraries, then the COM module, which runs the event loop.
#include "CamvaleModule.h"
#include "FormsLanguage.h"
#include "InstanceMutex.h"
#include "MonitorCtrl.h"
#include "StartUp.h"
#include "StringTable.h"

#include <objbase.h>

int main(int argc, char** argv) {
  LoadFormsOfUserLanguage(argv);
  static CInstanceMutex instanceGuard;
  SetProgramInstanceGuard(&instanceGuard);
  if (instanceGuard.IsOtherInstanceRunning() >= 1) {
    // Shows no window: a trial of a forms build that this process began
    // ends at its exit, without a verdict.
    LoadStringTable(u"Camera.xml", nullptr);
    ForwardToRunningInstance(argc, argv);
    FreeStringTable();
    ReleaseProgramInstanceGuard();
    return 0;
  }
  InstallTerminationSignals();
  CoInitialize(nullptr);
  InitPlatformLibraries();
  const HRESULT result = CamvaleModule().WinMain(argc, argv, 1);
  FormsOfUserLanguageStood();
  // The program's window is gone: a new start may run from here on, however
  // long this process still takes to end.
  ReleaseProgramInstanceGuard();
  UninitPlatformLibraries();
  CoUninitialize();
  return result;
}
