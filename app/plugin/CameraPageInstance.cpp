#include "CameraPageInstance.h"

namespace {
COrvCameraMainPage* g_cameraPage = nullptr;
}

COrvCameraMainPage* GetCameraPage() { return g_cameraPage; }

void SetCameraPage(COrvCameraMainPage* page) { g_cameraPage = page; }
