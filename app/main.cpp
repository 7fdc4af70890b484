// Process entry of the camera program: single-instance test, platform
// libraries, then the COM module, which runs the event loop. The first
// instance ends by the process's end road, not by main's return: a thread
// may still work (a read of a folder that does not answer) while exit()
// would destroy the static objects it uses.
#include "CamvaleModule.h"
#include "FormsLanguage.h"
#include "InstanceMutex.h"
#include "MonitorCtrl.h"
#include "StartUp.h"
#include "StringTable.h"
#include "win32/processend.h"

#include <objbase.h>

int main(int argc, char** argv) {
  LoadFormsOfUserLanguage(argv);
  static CInstanceMutex instanceGuard;
  SetProgramInstanceGuard(&instanceGuard);
  win32::atProcessEnd(ReleaseProgramInstanceGuard);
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
  EndWhenTheDisplayIsLost();
  CoInitialize(nullptr);
  InitPlatformLibraries();
  const HRESULT result = CamvaleModule().WinMain(argc, argv, 1);
  FormsOfUserLanguageStood();
  // The program's window is gone: a new start may run from here on, however
  // long this process still takes to end.
  ReleaseProgramInstanceGuard();
  UninitPlatformLibraries();
  CoUninitialize();
  win32::endProcess(result);
}
