/*
 * Exports the C entry points of a capture engine and answers them from shared, scripted state.
 * FramewickInterface logs each call (handle, code, the three arguments, and an int read through
 * any argument that looks like an address) into g_calls, then answer() fills out-parameters from
 * g_script and returns the status scripted for that code, 0 by default. Code 2116 hands out three
 * static interface objects that log into g_interfaceLog. The ordinal table maps numbers to
 * exported helpers that sort device records by the tag in block1048[0]. Tests set fakeScript(),
 * read the call log, and call fakeReset() between runs, which clears everything except the handle
 * counter.
 */
#include "fake_engine.h"

#include "FramewickApi.h"

#include <objbase.h>

#include <cstring>

// Gives C linkage and default visibility, so each entry point is exported under its plain,
// unmangled name.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

FakeEngineScript g_script;
QVector<FakeCall> g_calls;
QStringList g_interfaceLog;
int g_imagesHandedOut = 0;
// InitCaptureObject returns 100, then 101, and so on; fakeReset leaves this counter alone, so
// handles keep rising across tests.
intptr_t g_nextHandle = 100;

// Values between -0xFFFF and 0xFFFF count as plain numbers and give 0. Anything else is read as
// the address of an int, so a test can see an integer that was passed by address.
int readIntIfPointer(intptr_t value) {
  if (value > -0x10000 && value < 0x10000) return 0;
  return *reinterpret_cast<const int*>(value);
}

class FakeFlip : public IFramewickFlip {
 public:
  int SetFlip(int value, int reserved) override {
    g_interfaceLog << QStringLiteral("flip %1,%2").arg(value).arg(reserved);
    return 0;
  }
};

class FakeProperty : public IFramewickCameraProperty {
 public:
  // Whatever the property number, Get returns the scripted flickerValue and Set overwrites it, so
  // a Set followed by a Get gives back the value that was set.
  int Get(int property, int* value) override {
    g_interfaceLog << QStringLiteral("property get %1").arg(property);
    *value = g_script.flickerValue;
    return 0;
  }
  int Set(int property, int value) override {
    g_interfaceLog << QStringLiteral("property set %1,%2").arg(property).arg(value);
    g_script.flickerValue = value;
    return 0;
  }
  // Reports every property as supported.
  int IsSupported(int property, int* supported) override {
    g_interfaceLog << QStringLiteral("property supported %1").arg(property);
    *supported = 1;
    return 0;
  }
};

class FakeSound : public IFramewickShutterSound {
 public:
  int SetSoundFile(const WCHAR* path) override {
    g_interfaceLog << QStringLiteral("sound file ") + win32::toQString(path);
    return 0;
  }
  int Play() override {
    g_interfaceLog << QStringLiteral("sound play");
    return 0;
  }
};

FakeFlip g_flip;
FakeProperty g_property;
FakeSound g_sound;

// Builds a 4x2, 24-bit bottom-up bitmap: a BITMAPINFOHEADER followed by 2 rows of 12 bytes (4
// pixels × 3 bytes). The whole block is filled with 0x80 first, and the header is then copied over
// the front. The memory comes from CoTaskMemAlloc, so the matching release is CoTaskMemFree. Each
// call bumps g_imagesHandedOut.
void* makeStillImage() {
  const int width = 4, height = 2, stride = 12;
  const int size = static_cast<int>(sizeof(BITMAPINFOHEADER)) + stride * height;
  auto* bytes = static_cast<BYTE*>(CoTaskMemAlloc(static_cast<SIZE_T>(size)));
  std::memset(bytes, 0x80, static_cast<size_t>(size));
  BITMAPINFOHEADER header = {};
  header.biSize = sizeof(header);
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = 24;
  std::memcpy(bytes, &header, sizeof(header));
  ++g_imagesHandedOut;
  return bytes;
}

// writeInt skips a null out-pointer, but the cases that read through p1 or write through p2
// directly do not. An early return 1 in cases 3064 and 2116 bypasses statusByCode.
int answer(int code, intptr_t p1, intptr_t p2, intptr_t p3) {
  auto writeInt = [](intptr_t p, int v) {
    if (p) *reinterpret_cast<int*>(p) = v;
  };
  switch (code) {
    case 1:
      writeInt(p1, g_script.videoDevices.size());
      break;
    case 2:
      writeInt(p1, g_script.audioDevices.size());
      break;
    case 3: {
      // Cases 3 and 4 take the index from the int that p1 points to. They write into p2 a pointer
      // to the script's own record, or null once the index reaches the list size.
      const int i = *reinterpret_cast<int*>(p1);
      *reinterpret_cast<void**>(p2) =
          i < g_script.videoDevices.size() ? &g_script.videoDevices[i] : nullptr;
      break;
    }
    case 4: {
      const int i = *reinterpret_cast<int*>(p1);
      *reinterpret_cast<void**>(p2) =
          i < g_script.audioDevices.size() ? &g_script.audioDevices[i] : nullptr;
      break;
    }
    case 2016:
      *reinterpret_cast<void**>(p1) = makeStillImage();
      writeInt(p2, 48 + 24);
      break;
    case 2045:
      writeInt(p1, g_script.recording);
      break;
    case 2031:
      // Recording starts only when no nonzero status is scripted for 2031, so a scripted failure
      // leaves code 2045 reporting 0. Code 2032 always clears it.
      if (!g_script.statusByCode.value(2031)) g_script.recording = 1;
      break;
    case 2032:
      g_script.recording = 0;
      break;
    case 2071:
      // 2071 stores the int that p1 points to, and 2072 reads it back through writeInt.
      g_script.optionFlags = *reinterpret_cast<int*>(p1);
      break;
    case 2072:
      writeInt(p1, g_script.optionFlags);
      break;
    case 2091:
      writeInt(p1, g_script.videoWidth);
      writeInt(p2, g_script.videoHeight);
      break;
    case 3058:
      writeInt(p1, g_script.capabilities.size());
      break;
    // Copies capability pair i into out[0] and out[1]. An out-of-range index returns 1 and writes
    // nothing.
    case 3064: {
      const int i = *reinterpret_cast<int*>(p1);
      auto* out = reinterpret_cast<int*>(p2);
      if (i < 0 || i >= g_script.capabilities.size()) return 1;
      out[0] = g_script.capabilities[i].first;
      out[1] = g_script.capabilities[i].second;
      break;
    }
    // Returns 1 when interfaces are switched off or the GUID is not one of the three known ones.
    // Otherwise it writes a pointer to the matching static object, cast to that interface, into
    // the void* that p2 points to.
    case 2116: {
      if (!g_script.interfacesAvailable) return 1;
      const GUID& iid = *reinterpret_cast<const GUID*>(p1);
      void** out = reinterpret_cast<void**>(p2);
      if (iid == IID_IFramewickFlip)
        *out = static_cast<IFramewickFlip*>(&g_flip);
      else if (iid == IID_IFramewickCameraProperty)
        *out = static_cast<IFramewickCameraProperty*>(&g_property);
      else if (iid == IID_IFramewickShutterSound)
        *out = static_cast<IFramewickShutterSound*>(&g_sound);
      else
        return 1;
      break;
    }
    default:
      // For codes without a case, p1 is written only when the script has a result for that code;
      // otherwise it is left untouched.
      if (g_script.resultByCode.contains(code)) writeInt(p1, g_script.resultByCode.value(code));
      break;
  }
  (void)p3;
  return g_script.statusByCode.value(code, 0);
}

const VideoDeviceRecord* video(const void* record) {
  return static_cast<const VideoDeviceRecord*>(record);
}
// Reads the first int of block1048 through the VideoDeviceRecord view, so every record given to
// the classifiers must be a VideoDeviceRecord.
int tagOf(const void* record) { return video(record)->block1048[0]; }

}  // namespace

FakeEngineScript& fakeScript() { return g_script; }
QVector<FakeCall>& fakeCalls() { return g_calls; }
QStringList& fakeInterfaceLog() { return g_interfaceLog; }
int fakeImagesHandedOut() { return g_imagesHandedOut; }

QVector<int> fakeCodes() {
  QVector<int> codes;
  for (const FakeCall& call : g_calls) codes << call.code;
  return codes;
}

void fakeReset() {
  g_script = FakeEngineScript();
  g_calls.clear();
  g_interfaceLog.clear();
  g_imagesHandedOut = 0;
  fakeSetGpsFix(false);
}

int fakeCount(int code) {
  int n = 0;
  for (const FakeCall& call : g_calls) n += call.code == code;
  return n;
}

// Scans from the end, so the most recent call with that code wins, or null if there is none. The
// pointer points into g_calls and is invalidated once more calls are appended or fakeReset clears
// the log.
const FakeCall* fakeLast(int code) {
  for (int i = g_calls.size() - 1; i >= 0; --i)
    if (g_calls[i].code == code) return &g_calls[i];
  return nullptr;
}

// Zeroing first leaves the unset fields and the tails of the strings at zero. The tag in
// block1048[0] drives the Is… classifiers, and a nonzero capable in block1048[1] makes
// HasCapability true.
VideoDeviceRecord fakeVideo(const QString& moniker, const QString& name, int tag, int capable) {
  VideoDeviceRecord record;
  std::memset(&record, 0, sizeof(record));
  win32::wcopy(record.moniker, 256, moniker);
  win32::wcopy(record.friendlyName, 256, name);
  record.block1048[0] = tag;
  record.block1048[1] = capable;
  record.copyMark = 77;
  return record;
}

AudioDeviceRecord fakeAudio(const QString& name, int channels) {
  AudioDeviceRecord record;
  std::memset(&record, 0, sizeof(record));
  win32::wcopy(record.name, 256, name);
  record.channels = channels;
  record.link = 9;
  return record;
}

// --- The engine's entry points ----------------------------------------------

FAKE_EXPORT intptr_t InitCaptureObject(int) { return g_nextHandle++; }

FAKE_EXPORT void UnInitCaptureObject(int, intptr_t) {}

FAKE_EXPORT int FramewickInterface(intptr_t handle, int code, intptr_t p1, intptr_t p2,
                                   intptr_t p3) {
  FakeCall call{handle, code, {p1, p2, p3}, {0, 0, 0}};
  // These codes pass out-pointers or non-int data, so their arguments are not read and deref stays
  // {0, 0, 0}.
  if (code != 2016 && code != 3 && code != 4 && code != 2116 && code != 2060)
    for (int i = 0; i < 3; ++i) call.deref[i] = readIntIfPointer(call.p[i]);
  g_calls << call;
  // The call is logged before answer() runs, so deref shows the ints as they were before any
  // out-parameter was written.
  return answer(code, p1, p2, p3);
}

// --- Grabwell ordinals ---------------------------------------------------------

FAKE_EXPORT int FakeGrabwellCanUseAudio(const void*) { return 1; }
// Matches on a case-insensitive moniker comparison; the third argument is ignored.
FAKE_EXPORT int FakeGrabwellMatchDevice(const void* record, const WCHAR* moniker, const WCHAR*) {
  return win32::wcompareNoCase(video(record)->moniker, moniker) == 0;
}
FAKE_EXPORT int FakeGrabwellMatchAudioEntry(const void*, const void* audio, const WCHAR*) {
  // An audio entry matches only when its channel count is 99.
  return static_cast<const AudioDeviceRecord*>(audio)->channels == 99;
}
FAKE_EXPORT int FakeGrabwellMatchVideoEntry(const void* record, const void* entry) {
  return win32::wcompareNoCase(video(record)->moniker, video(entry)->moniker) == 0;
}
FAKE_EXPORT int FakeGrabwellIsDigitalTuner(const void* r) { return tagOf(r) == kTagDigitalTuner; }
FAKE_EXPORT int FakeGrabwellHasPairedAudio(const void* r) { return tagOf(r) == kTagPairedAudio; }
FAKE_EXPORT int FakeGrabwellIsAnalogTuner(const void* r) { return tagOf(r) == kTagAnalogTuner; }
FAKE_EXPORT int FakeGrabwellIsAnalogCapture(const void* r) { return tagOf(r) == kTagAnalogCapture; }
FAKE_EXPORT int FakeGrabwellIsDVDevice(const void* r) {
  return tagOf(r) == kTagDV || tagOf(r) == kTagDVVariant;
}
FAKE_EXPORT int FakeGrabwellIsDVVariant(const void* r) { return tagOf(r) == kTagDVVariant; }
// Sets or clears the given bits. For example, flags 5 with bit 2 on gives 7, and flags 5 with bit
// 4 off gives 1.
FAKE_EXPORT int FakeGrabwellSetFlag(int flags, int bit, int on) {
  return on ? flags | bit : flags & ~bit;
}
FAKE_EXPORT int FakeGrabwellHasCapability(const void* r) { return video(r)->block1048[1] != 0; }

// The {0, nullptr} entry ends the table, so readers can stop there without a count.
FAKE_EXPORT const ZeloOrdinalExport* ZeloOrdinalTable() {
  static const ZeloOrdinalExport table[] = {{1, "FakeGrabwellCanUseAudio"},
                                            {2, "FakeGrabwellMatchDevice"},
                                            {3, "FakeGrabwellMatchAudioEntry"},
                                            {4, "FakeGrabwellMatchVideoEntry"},
                                            {5, "FakeGrabwellIsDigitalTuner"},
                                            {6, "FakeGrabwellHasPairedAudio"},
                                            {7, "FakeGrabwellIsAnalogTuner"},
                                            {8, "FakeGrabwellIsAnalogCapture"},
                                            {33, "FakeGrabwellIsDVDevice"},
                                            {34, "FakeGrabwellIsDVVariant"},
                                            {36, "FakeGrabwellSetFlag"},
                                            {37, "FakeGrabwellHasCapability"},
                                            {0, nullptr}};
  return table;
}

// --- GPSInfo -------------------------------------------------------------------

namespace {
bool g_gpsFix = false;
}

void fakeSetGpsFix(bool available) { g_gpsFix = available; }

// Without a fix it returns -1 and leaves the record untouched. With a fix it writes fixed letters
// and six-value arrays at fixed byte offsets, so the buffer must reach past byte 11908 (11884 +
// 24).
FAKE_EXPORT int GetGPSInfo(void* exifRecord) {
  if (!g_gpsFix) return -1;
  auto* bytes = static_cast<BYTE*>(exifRecord);
  std::memcpy(bytes + 11852, "N\0\0\0", 4);
  const uint32_t latitude[6] = {47, 1, 30, 1, 0, 1};
  std::memcpy(bytes + 11856, latitude, sizeof(latitude));
  std::memcpy(bytes + 11880, "E\0\0\0", 4);
  const uint32_t longitude[6] = {8, 1, 32, 1, 0, 1};
  std::memcpy(bytes + 11884, longitude, sizeof(longitude));
  return 0;
}
