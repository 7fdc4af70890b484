// Commands declared on one control class that the program sends to
// whatever device is open (a webcam gets the tuner's audio format, an
// analog capture device the webcam's still commands, any device with the
// capability the digital tuner's buffers). The class wrappers forward here.
#pragma once

#include "BaseControl.h"

namespace ControlCommands {

int SetAudioFormat(const CBaseControl& control, int a1, int a2, int a3);         // 3028
int Command3021(const CBaseControl& control, int a1);                            // readiness
int SetStillCallback(const CBaseControl& control, StillImageCallback callback);  // 3061
int TriggerStill(const CBaseControl& control);                                   // 3062
int Command3015(const CBaseControl& control, int a1);
int Command2025(const CBaseControl& control, int a1);
int Command4000(const CBaseControl& control);  // readiness
int Command4018(const CBaseControl& control, intptr_t buffers);
int Command4027(const CBaseControl& control, int a1);

}  // namespace ControlCommands
