// The one camera page of the process, shared by the stand-alone start and
// every plug-in object. GUI thread only.
#pragma once

class COrvCameraMainPage;

COrvCameraMainPage* GetCameraPage();
void SetCameraPage(COrvCameraMainPage* page);
