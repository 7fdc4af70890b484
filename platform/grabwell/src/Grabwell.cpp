// Device-record predicates. A record's class (byte 1028) and capability
// word (byte 1040) are written by the engine; names compare ignoring case.
#include "grabwell/Grabwell.h"

#include <windows.h>

// C linkage with default visibility exports each predicate by its plain name.
#define GRABWELL_EXPORT extern "C" __attribute__((visibility("default")))

using framewick::AudioDeviceRecord;
using framewick::VideoDeviceRecord;

namespace {

// Relies on char16_t and WCHAR both being 16-bit code units.
const WCHAR* w(const char16_t* text) { return reinterpret_cast<const WCHAR*>(text); }

// Compares a fixed field (not necessarily terminated) with a string.
bool sameText(const char16_t* field, size_t units, const char16_t* text) {
  char16_t copy[256] = {};
  for (size_t i = 0; i + 1 < units && i + 1 < 256 && field[i]; ++i) copy[i] = field[i];
  return win32::wcompareNoCase(w(copy), w(text)) == 0;
}

// A null record gives 0.
int hasClass(const VideoDeviceRecord* record, int deviceClass) {
  return record && record->deviceClass == deviceClass ? 1 : 0;
}

}  // namespace

GRABWELL_EXPORT int GrabwellCanUseAudio(const VideoDeviceRecord* record) {
  return record && (record->capabilityWord & framewick::CapabilityCanUseAudio) ? 1 : 0;
}

GRABWELL_EXPORT int GrabwellMatchDevice(const VideoDeviceRecord* record, const char16_t* moniker,
                                        const char16_t* friendlyName) {
  // The moniker must match. The friendly name is checked only when one is given.
  if (!record || !moniker) return 0;
  if (!sameText(record->moniker, 256, moniker)) return 0;
  return !friendlyName || sameText(record->friendlyName, 256, friendlyName) ? 1 : 0;
}

// The caller's record is a video record: its moniker is compared with the
// audio entry's name, its friendly name with the second name.
GRABWELL_EXPORT int GrabwellMatchAudioEntry(const VideoDeviceRecord* record,
                                            const AudioDeviceRecord* entry,
                                            const char16_t* secondName) {
  if (!record || !entry) return 0;
  char16_t name[256] = {};
  // The entry's name is copied into a terminated buffer of at most 255 units before comparing.
  for (size_t i = 0; i < 255 && entry->name[i]; ++i) name[i] = entry->name[i];
  if (!sameText(record->moniker, 256, name)) return 0;
  return !secondName || sameText(record->friendlyName, 256, secondName) ? 1 : 0;
}

GRABWELL_EXPORT int GrabwellMatchVideoEntry(const VideoDeviceRecord* record, const void* entry) {
  if (!record || !entry) return 0;
  // The entry is read as a video record, and only the monikers are compared.
  const auto* other = static_cast<const VideoDeviceRecord*>(entry);
  char16_t moniker[256] = {};
  for (size_t i = 0; i < 255 && other->moniker[i]; ++i) moniker[i] = other->moniker[i];
  return sameText(record->moniker, 256, moniker) ? 1 : 0;
}

GRABWELL_EXPORT int GrabwellIsDigitalTuner(const VideoDeviceRecord* record) {
  return hasClass(record, framewick::ClassDigitalTuner);
}

GRABWELL_EXPORT int GrabwellHasPairedAudio(const VideoDeviceRecord* record) {
  return hasClass(record, framewick::ClassPairedAudio);
}

GRABWELL_EXPORT int GrabwellIsAnalogTuner(const VideoDeviceRecord* record) {
  return hasClass(record, framewick::ClassAnalogTuner);
}

GRABWELL_EXPORT int GrabwellIsAnalogCapture(const VideoDeviceRecord* record) {
  return hasClass(record, framewick::ClassAnalogCapture);
}

// The second DV variant is a DV device too.
GRABWELL_EXPORT int GrabwellIsDVDevice(const VideoDeviceRecord* record) {
  // Gives 1 for either DV class.
  return hasClass(record, framewick::ClassDvDevice) || hasClass(record, framewick::ClassDvVariant);
}

GRABWELL_EXPORT int GrabwellIsDVVariant(const VideoDeviceRecord* record) {
  return hasClass(record, framewick::ClassDvVariant);
}

GRABWELL_EXPORT int GrabwellSetFlag(int flags, int bit, int on) {
  // bit can be a mask. With flags 0b0101 and bit 0b0010, on gives 0b0111; with bit 0b0100, off
  // gives 0b0001.
  return on ? (flags | bit) : (flags & ~bit);
}

GRABWELL_EXPORT int GrabwellHasCapability(const VideoDeviceRecord* record) {
  // 1 when any of the CapabilityOptionBits is set.
  return record && (record->capabilityWord & framewick::CapabilityOptionBits) ? 1 : 0;
}

GRABWELL_EXPORT const ZeloOrdinalExport* ZeloOrdinalTable() {
  // Static, so the returned pointer stays valid. The {0, nullptr} entry marks the end of the
  // table.
  static const ZeloOrdinalExport table[] = {
      {grabwell::OrdinalCanUseAudio, "GrabwellCanUseAudio"},
      {grabwell::OrdinalMatchDevice, "GrabwellMatchDevice"},
      {grabwell::OrdinalMatchAudioEntry, "GrabwellMatchAudioEntry"},
      {grabwell::OrdinalMatchVideoEntry, "GrabwellMatchVideoEntry"},
      {grabwell::OrdinalIsDigitalTuner, "GrabwellIsDigitalTuner"},
      {grabwell::OrdinalHasPairedAudio, "GrabwellHasPairedAudio"},
      {grabwell::OrdinalIsAnalogTuner, "GrabwellIsAnalogTuner"},
      {grabwell::OrdinalIsAnalogCapture, "GrabwellIsAnalogCapture"},
      {grabwell::OrdinalIsDVDevice, "GrabwellIsDVDevice"},
      {grabwell::OrdinalIsDVVariant, "GrabwellIsDVVariant"},
      {grabwell::OrdinalSetFlag, "GrabwellSetFlag"},
      {grabwell::OrdinalHasCapability, "GrabwellHasCapability"},
      {0, nullptr},
  };
  return table;
}
