// What the camera windows use of the camera program's core: the page, the
// monitor control and the text wrapping helper.
#pragma once

#include "OrvCameraMainPage.h"
#include "MonitorCtrl.h"
