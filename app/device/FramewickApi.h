// The capture engine's entry points, callbacks and engine-side interfaces.
// Handles and command arguments are pointer-sized (they carry addresses).
#pragma once

#include <objbase.h>

#include <cstdint>

typedef intptr_t (*PFN_InitCaptureObject)(int kind);
typedef void (*PFN_UnInitCaptureObject)(int kind, intptr_t handle);
typedef int (*PFN_FramewickInterface)(intptr_t handle, int code, intptr_t p1, intptr_t p2,
                                      intptr_t p3);

// Called on an engine thread with a packed DIB valid only during the call.
typedef int (*StillImageCallback)(void* image, int length);
// Called from command 2060 with the event code first.
typedef int (*DeviceEventCallback)(intptr_t code, intptr_t a2, intptr_t a3, intptr_t a4,
                                   intptr_t a5);

enum EngineObjectKind { kEnumerationObject = 0, kAnalogObject = 1, kDigitalTunerObject = 2 };

// The engine's notification message and events the program acts on.
const UINT kEngineNotifyMessage = 1125;
const int kEngineEventDeviceLost = 1;
const int kEngineEventStillTaken = 25;

// Engine-side interfaces fetched with command 2116: plain virtual tables
// owned by the engine (no reference counting, never released).
DEFINE_GUID(IID_IFramewickFlip, 0x71A98D3D, 0x351A, 0x4323, 0x82, 0xB0, 0x2F, 0xF2, 0x69, 0x41,
            0xD7, 0x65);
DEFINE_GUID(IID_IFramewickCameraProperty, 0x939BCE73, 0x73DF, 0x46E8, 0x96, 0xED, 0x00, 0x77, 0x29,
            0x00, 0xE3, 0x14);
DEFINE_GUID(IID_IFramewickShutterSound, 0x83BAC5D5, 0xFFB2, 0x4BF8, 0x9C, 0xB1, 0x5A, 0x54, 0x76,
            0x01, 0x95, 0x73);

class IFramewickFlip {
 public:
  virtual int SetFlip(int value, int reserved) = 0;
};

class IFramewickCameraProperty {
 public:
  virtual int Get(int property, int* value) = 0;
  virtual int Set(int property, int value) = 0;
  virtual int IsSupported(int property, int* supported) = 0;
};

class IFramewickShutterSound {
 public:
  virtual int SetSoundFile(const WCHAR* path) = 0;
  virtual int Play() = 0;
};

// Property of the camera-property interface that holds the power-line
// (flicker) frequency.
const int kCameraPropertyFlicker = 13;
