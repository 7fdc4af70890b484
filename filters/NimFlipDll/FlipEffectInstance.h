// The plug-in's process-wide effect object behind its exports.
//
// Every holder that loads the plug-in shares it. Initialisation is counted:
// the first FlipEffectInitialize creates the object and the matching last
// FlipEffectUninitialize destroys it, so one holder's Uninitialize never
// destroys the state another filter's streaming thread is using. A later
// Initialize keeps the object and its parameters as they are.
#pragma once

#include <cstdint>

struct IMediaSample;

// 0, or 1 when the object cannot be made (the plug-in stays uninitialised).
int FlipEffectInitialize();
// Always 0.
int FlipEffectUninitialize();
// 1 when not initialised, else the object's SetParam (0).
int FlipEffectSetParam(void* p);
// 1 when not initialised, else the object's ProcessBuffer.
int FlipEffectProcessBuffer(uint8_t* buffer, long length, int width, int height, const int* params);
// 1 when not initialised, else the object's AddFrame.
int FlipEffectAddFrame(IMediaSample* sample, int width, int height, const int* params);
// Whether an object exists.
bool FlipEffectIsInitialized();
