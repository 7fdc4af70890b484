/*
 * Binds Grabwell.dll by ordinal. The library is loaded once per process, even when several threads
 * make the first call at the same time. Every wrapper looks up its ordinal again on each call and
 * answers 0 when the library or the export is missing. GrabwellSetFlag instead falls back to local
 * bit arithmetic. The single-record predicates all share one helper that passes the record's
 * address through unchanged.
 */
#include "Grabwell.h"

#include <mutex>

namespace {

HMODULE grabwellModule() {
  static HMODULE module = nullptr;
  static std::once_flag once;
  // call_once runs the load a single time. If the load fails, the module stays null and is never
  // tried again.
  std::call_once(once, [] { module = LoadLibraryW(u"Grabwell.dll"); });
  return module;
}

template <typename Fn>
Fn ordinal(WORD number) {
  HMODULE module = grabwellModule();
  return module ? reinterpret_cast<Fn>(GetProcAddress(module, MAKEINTRESOURCEA(number))) : nullptr;
}

typedef int (*RecordPredicate)(const void*);

int askRecord(WORD number, const VideoDeviceRecord* record) {
  auto fn = ordinal<RecordPredicate>(number);
  return fn ? fn(record) : 0;
}

}  // namespace

int GrabwellCanUseAudio(const VideoDeviceRecord* record) { return askRecord(1, record); }

int GrabwellMatchDevice(const VideoDeviceRecord* record, const WCHAR* moniker,
                        const WCHAR* friendlyName) {
  auto fn = ordinal<int (*)(const void*, const WCHAR*, const WCHAR*)>(2);
  return fn ? fn(record, moniker, friendlyName) : 0;
}

int GrabwellMatchAudioEntry(const VideoDeviceRecord* record, const AudioDeviceRecord* audio,
                            const WCHAR* secondName) {
  auto fn = ordinal<int (*)(const void*, const void*, const WCHAR*)>(3);
  return fn ? fn(record, audio, secondName) : 0;
}

int GrabwellMatchVideoEntry(const VideoDeviceRecord* record, const VideoDeviceEntry* entry) {
  auto fn = ordinal<int (*)(const void*, const void*)>(4);
  return fn ? fn(record, entry) : 0;
}

int GrabwellIsDigitalTuner(const VideoDeviceRecord* record) { return askRecord(5, record); }
int GrabwellHasPairedAudio(const VideoDeviceRecord* record) { return askRecord(6, record); }
int GrabwellIsAnalogTuner(const VideoDeviceRecord* record) { return askRecord(7, record); }
int GrabwellIsAnalogCapture(const VideoDeviceRecord* record) { return askRecord(8, record); }
int GrabwellIsDVDevice(const VideoDeviceRecord* record) { return askRecord(33, record); }
int GrabwellIsDVVariant(const VideoDeviceRecord* record) { return askRecord(34, record); }
int GrabwellHasCapability(const VideoDeviceRecord* record) { return askRecord(37, record); }

int GrabwellSetFlag(int flags, int bit, int on) {
  auto fn = ordinal<int (*)(int, int, int)>(36);
  if (fn) return fn(flags, bit, on);
  // Fallback example: flags 0x5, bit 0x4, on 0 gives 0x1; flags 0x5, bit 0x2, on 1 gives 0x7.
  return on ? (flags | bit) : (flags & ~bit);
}
