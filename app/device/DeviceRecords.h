// Device records exchanged with the capture engine: fixed byte layouts.
#pragma once

#include <windows.h>

#include <cstddef>

// One video capture device as the engine describes it (1360 bytes).
struct VideoDeviceRecord {
  WCHAR moniker[256];  // display name, compared with the inward camera's
  WCHAR friendlyName[256];
  INT audioLink;  // 0: the chosen audio record's link is sent at open
  INT reserved1028;
  INT reserved1032[4];
  INT block1048[5];
  INT ownAudio;  // the device captures audio itself
  INT block1072[4];
  INT audioSource;  // 0 separate, 1 own audio, 2 separate but paired
  BYTE block1092[264];
  INT copyMark;  // cleared whenever the program copies a record
};
static_assert(sizeof(VideoDeviceRecord) == 1360, "VideoDeviceRecord is 1360 bytes");
static_assert(offsetof(VideoDeviceRecord, friendlyName) == 512, "friendly name at 512");
static_assert(offsetof(VideoDeviceRecord, audioLink) == 1024, "audio link at 1024");
static_assert(offsetof(VideoDeviceRecord, ownAudio) == 1068, "own-audio flag at 1068");
static_assert(offsetof(VideoDeviceRecord, audioSource) == 1088, "audio source at 1088");
static_assert(offsetof(VideoDeviceRecord, copyMark) == 1356, "copy mark at 1356");

struct AudioInputEntry {
  INT id;
  WCHAR name[128];
  INT flags;
};
static_assert(sizeof(AudioInputEntry) == 264, "AudioInputEntry is 264 bytes");

// One audio capture device (8968 bytes).
struct AudioDeviceRecord {
  WCHAR name[256];  // stored as AudioDeviceDisplayName
  WCHAR secondName[256];
  INT link;      // sent with command 3015 at open
  INT channels;  // above 1 makes the video record's audio source 0
  INT reserved1032[4];
  AudioInputEntry inputs[30];
};
static_assert(sizeof(AudioDeviceRecord) == 8968, "AudioDeviceRecord is 8968 bytes");
static_assert(offsetof(AudioDeviceRecord, link) == 1024, "link at 1024");
static_assert(offsetof(AudioDeviceRecord, channels) == 1028, "field at 1028");
static_assert(offsetof(AudioDeviceRecord, inputs) == 1048, "inputs at 1048");

class CBaseControl;

// A list entry: the record and the control object of the opened device.
struct VideoDeviceEntry {
  VideoDeviceRecord record;
  CBaseControl* control;  // owned by the list; null while closed
};

// The inward (front) camera's moniker.
extern const char16_t kInwardCameraMoniker[];
