// The outside capture-support library Grabwell.dll, bound by ordinal and
// loaded on first use. Without the library every predicate answers 0 and
// GrabwellSetFlag still sets or clears the bit.
#pragma once

#include "DeviceRecords.h"

int GrabwellCanUseAudio(const VideoDeviceRecord* record);  // 1
int GrabwellMatchDevice(const VideoDeviceRecord* record, const WCHAR* moniker,
                        const WCHAR* friendlyName);  // 2
int GrabwellMatchAudioEntry(const VideoDeviceRecord* record, const AudioDeviceRecord* audio,
                            const WCHAR* secondName);                                         // 3
int GrabwellMatchVideoEntry(const VideoDeviceRecord* record, const VideoDeviceEntry* entry);  // 4
int GrabwellIsDigitalTuner(const VideoDeviceRecord* record);                                  // 5
int GrabwellHasPairedAudio(const VideoDeviceRecord* record);                                  // 6
int GrabwellIsAnalogTuner(const VideoDeviceRecord* record);                                   // 7
int GrabwellIsAnalogCapture(const VideoDeviceRecord* record);                                 // 8
int GrabwellIsDVDevice(const VideoDeviceRecord* record);                                      // 33
int GrabwellIsDVVariant(const VideoDeviceRecord* record);                                     // 34
int GrabwellSetFlag(int flags, int bit, int on);                                              // 36
int GrabwellHasCapability(const VideoDeviceRecord* record);                                   // 37
