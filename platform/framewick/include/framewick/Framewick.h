// The capture engine's public interface: three entry points loaded by name
// from "Framewick.dll", the command codes it answers, the two device records
// it hands out, the callbacks it calls and the filter interfaces that command
// 2116 returns.
//
// Status values of FramewickInterface: 0 success, anything else failure
// (1 in general; see FramewickStatus).
#pragma once

#include "framewick/RecordFormats.h"

#include <cstddef>
#include <cstdint>

extern "C" {
typedef intptr_t (*FramewickInitFn)(int kind);
typedef void (*FramewickUnInitFn)(int kind, intptr_t handle);
typedef int (*FramewickInterfaceFn)(intptr_t handle, int code, intptr_t p1, intptr_t p2,
                                    intptr_t p3);

// Still image, called once per trigger on an engine thread with a packed
// device-independent bitmap valid only during the call.
typedef int (*FramewickStillCallback)(const void* bytes, int length);
// Device event, called by command 2060 on the caller's thread:
// (event code, event value, context given to 2060, engine handle, 0).
typedef int (*FramewickEventCallback)(intptr_t code, intptr_t value, intptr_t context,
                                      intptr_t handle, intptr_t reserved);
}

namespace framewick {

enum ObjectKind { KindEnumeration = 0, KindCapture = 1, KindDigitalTuner = 2 };

enum Status {
  StatusOk = 0,
  StatusFailed = 1,        // unknown command, bad argument, wrong state
  StatusNotOpen = 2,       // the command needs an opened device
  StatusRecordFailed = 3,  // a recording ended by an error (disk full, ...)
};

enum Command {
  CmdRefresh = 0,
  CmdVideoDeviceCount = 1,
  CmdAudioDeviceCount = 2,
  CmdVideoDevice = 3,
  CmdAudioDevice = 4,
  CmdInitialize = 2000,
  CmdSetOwnerWindow = 2005,
  CmdSetVideoRect = 2006,
  CmdOpen = 2013,
  CmdStartPreview = 2014,
  CmdStopPreview = 2015,
  CmdGetStillImage = 2016,
  CmdSetRecordFile = 2028,
  CmdSetRecordType = 2029,
  CmdStartRecord = 2031,
  CmdStopRecord = 2032,
  CmdQueryBusy = 2044,
  CmdIsRecording = 2045,
  CmdDispatchEvent = 2060,
  CmdSetNotifyMessage = 2062,
  CmdSetOptionFlags = 2071,
  CmdGetOptionFlags = 2072,
  CmdSetOption2073 = 2073,
  CmdGetVideoSize = 2091,
  CmdSetRotation = 2097,
  CmdAddFramePlugin = 2099,
  CmdSetFramePluginParam = 2100,
  CmdPositionFramePlugin = 2101,
  CmdSetVideoRenderer = 2102,
  CmdQueryFilterInterface = 2116,
  CmdSetAudioInput = 3015,
  CmdIsInputReady = 3021,
  CmdSetCaptureSize = 3027,
  CmdSetAudioFormat = 3028,
  CmdSetVideoBitrate = 3032,
  CmdGetCapabilityCount = 3058,
  CmdSetStillCallback = 3061,
  CmdTriggerStill = 3062,
  CmdGetCapability = 3064,
  CmdSetXPRenderer = 4052,
};

// Event codes passed to the device-event callback.
enum EventCode { EventDeviceLost = 1, EventStillTaken = 25 };

// Option flag bits the engine acts on.
enum OptionFlag { OptionStillAtFullSize = 4096, OptionMirror = 16384 };

// Property of the camera-property interface: power-line frequency,
// 0 off, 1 = 50 Hz, 2 = 60 Hz.
enum CameraProperty { PropertyPowerLineFrequency = 13 };

// Moniker of the built-in inward camera.
constexpr char16_t kInwardMoniker[] =
    u"@device:sw:{860BB310-5D01-11D0-BD3B-00A0C911CE86}\\0 Zelo VGA Camera";

// Device classes the engine writes at byte 1028 of a video record; Grabwell
// reads them.
enum DeviceClass {
  ClassWebcam = 0,
  ClassAnalogTuner = 1,
  ClassDigitalTuner = 2,
  ClassDvDevice = 3,
  ClassDvVariant = 4,
  ClassAnalogCapture = 5,
  ClassPairedAudio = 6,
};

// Bits of the capability word at byte 1040 of a video record.
enum DeviceCapabilityBit { CapabilityCanUseAudio = 1, CapabilityOptionBits = 2 };

// Source of the device, byte 1036 of a video record.
enum DeviceSource { SourceSynthetic = 0, SourceV4l2 = 1 };

// Video device record (1360 bytes, little-endian).
struct VideoDeviceRecord {
  char16_t moniker[256];
  char16_t friendlyName[256];
  int32_t audioInput;      // 1024: sent with 3015 when 0 and an audio record is used
  int32_t deviceClass;     // 1028: DeviceClass
  int32_t deviceNumber;    // 1032: the engine's ordinal of the device
  int32_t source;          // 1036: DeviceSource
  int32_t capabilityWord;  // 1040: DeviceCapabilityBit
  int32_t reserved1044;
  int32_t reserved1048[5];
  int32_t ownAudio;  // 1068: the device has its own audio capture
  int32_t reserved1072[4];
  int32_t audioSource;  // 1088: written by the program before open
  int32_t reserved1092[6];
  uint8_t reserved1116[240];
  int32_t copyMark;  // 1356
};
static_assert(sizeof(VideoDeviceRecord) == 1360, "video device record is 1360 bytes");
static_assert(offsetof(VideoDeviceRecord, friendlyName) == 512, "friendly name at 512");
static_assert(offsetof(VideoDeviceRecord, audioInput) == 1024, "audio input at 1024");
static_assert(offsetof(VideoDeviceRecord, deviceClass) == 1028, "class at 1028");
static_assert(offsetof(VideoDeviceRecord, reserved1048) == 1048, "block at 1048");
static_assert(offsetof(VideoDeviceRecord, ownAudio) == 1068, "own audio at 1068");
static_assert(offsetof(VideoDeviceRecord, audioSource) == 1088, "audio source at 1088");
static_assert(offsetof(VideoDeviceRecord, copyMark) == 1356, "copy mark at 1356");

struct AudioInputEntry {
  int32_t number;
  char16_t name[128];
  int32_t flags;
};
static_assert(sizeof(AudioInputEntry) == 264, "audio input entry is 264 bytes");

// Audio device record (8968 bytes).
struct AudioDeviceRecord {
  char16_t name[256];
  char16_t secondName[256];
  int32_t inputNumber;  // 1024
  int32_t pairing;      // 1028
  int32_t reserved1032[4];
  AudioInputEntry inputs[30];
};
static_assert(sizeof(AudioDeviceRecord) == 8968, "audio device record is 8968 bytes");
static_assert(offsetof(AudioDeviceRecord, inputs) == 1048, "inputs at 1048");

// The 16-byte interface ids of command 2116 (same layout as a GUID).
struct InterfaceId {
  uint32_t data1;
  uint16_t data2;
  uint16_t data3;
  uint8_t data4[8];
};
static_assert(sizeof(InterfaceId) == 16, "interface id is 16 bytes");

constexpr InterfaceId kFlipInterfaceId = {
    0x71A98D3D, 0x351A, 0x4323, {0x82, 0xB0, 0x2F, 0xF2, 0x69, 0x41, 0xD7, 0x65}};
constexpr InterfaceId kCameraPropertyInterfaceId = {
    0x939BCE73, 0x73DF, 0x46E8, {0x96, 0xED, 0x00, 0x77, 0x29, 0x00, 0xE3, 0x14}};
constexpr InterfaceId kShutterSoundInterfaceId = {
    0x83BAC5D5, 0xFFB2, 0x4BF8, {0x9C, 0xB1, 0x5A, 0x54, 0x76, 0x01, 0x95, 0x73}};

// Filter interfaces returned by command 2116: plain virtual functions in this
// slot order, no reference counting; they live as long as the engine object.
class FlipControl {
 public:
  virtual int SetFlip(int value, int reserved) = 0;

 protected:
  ~FlipControl() = default;
};

class CameraPropertyControl {
 public:
  virtual int Get(int property, int* value) = 0;
  virtual int Set(int property, int value) = 0;
  virtual int IsSupported(int property, int* supported) = 0;

 protected:
  ~CameraPropertyControl() = default;
};

class ShutterSoundControl {
 public:
  virtual int SetSoundFile(const char16_t* path) = 0;
  virtual int Play() = 0;

 protected:
  ~ShutterSoundControl() = default;
};

// Name of the frame plug-in through which the flip interface mirrors.
constexpr char16_t kFlipPluginName[] = u"NIMFLIPDLL.dll";

}  // namespace framewick
