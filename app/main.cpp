// Process entry of the camera program: single-instance test, platform
// libraries, then the COM module, which runs the event loop.
#include "CamvaleModule.h"
#include "InstanceMutex.h"
#include "MonitorCtrl.h"
#include "StartUp.h"
#include "StringTable.h"

#include <objbase.h>

int main(int argc, char** argv) {
  static CInstanceMutex instanceGuard;
  if (instanceGuard.IsOtherInstanceRunning() >= 1) {
    LoadStringTable(u"Camera.xml", nullptr);
    ForwardToRunningInstance(argc, argv);
    FreeStringTable();
    return 0;
  }
  CoInitialize(nullptr);
  InstallSystemEntryPoints();
  InitPlatformLibraries();
  const HRESULT result = CamvaleModule().WinMain(argc, argv, 1);
  UninitPlatformLibraries();
  CoUninitialize();
  return result;
}
