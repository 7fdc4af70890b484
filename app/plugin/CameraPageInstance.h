// The one camera page of the process, shared by the stand-alone start and
// every plug-in object. GUI thread only. The pointer reads null once the
// page is gone, also when it died with an embedding window.
#pragma once

class COrvCameraMainPage;

COrvCameraMainPage* GetCameraPage();
void SetCameraPage(COrvCameraMainPage* page);
