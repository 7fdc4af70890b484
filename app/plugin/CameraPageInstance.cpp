/*
 * The page is held in a QPointer, so GetCameraPage returns null once the page has been destroyed.
 */
#include "CameraPageInstance.h"

#include "CoreDeps.h"

#include <QPointer>

namespace {
QPointer<COrvCameraMainPage> g_cameraPage;
}

COrvCameraMainPage* GetCameraPage() { return g_cameraPage.data(); }

void SetCameraPage(COrvCameraMainPage* page) { g_cameraPage = page; }
