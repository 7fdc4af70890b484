// Grabwell, the capture support library: predicates on the engine's device
// records, bound by ordinal ("Grabwell.dll").
#pragma once

#include "framewick/Framewick.h"

namespace grabwell {

enum Ordinal {
  OrdinalCanUseAudio = 1,
  OrdinalMatchDevice = 2,
  OrdinalMatchAudioEntry = 3,
  OrdinalMatchVideoEntry = 4,
  OrdinalIsDigitalTuner = 5,
  OrdinalHasPairedAudio = 6,
  OrdinalIsAnalogTuner = 7,
  OrdinalIsAnalogCapture = 8,
  OrdinalIsDVDevice = 33,
  OrdinalIsDVVariant = 34,
  OrdinalSetFlag = 36,
  OrdinalHasCapability = 37,
};

typedef int (*RecordPredicateFn)(const framewick::VideoDeviceRecord* record);
typedef int (*MatchDeviceFn)(const framewick::VideoDeviceRecord* record, const char16_t* moniker,
                             const char16_t* friendlyName);
typedef int (*MatchAudioEntryFn)(const framewick::VideoDeviceRecord* record,
                                 const framewick::AudioDeviceRecord* entry,
                                 const char16_t* secondName);
// The video entry starts with its 1360-byte record.
typedef int (*MatchVideoEntryFn)(const framewick::VideoDeviceRecord* record, const void* entry);
typedef int (*SetFlagFn)(int flags, int bit, int on);

}  // namespace grabwell
