// A scripted capture engine for the device layer tests: records every
// command it receives and answers from a script the test sets up. Built as
// libFramewick.so, libGrabwell.so and libGPSInfo.so in a folder of its own.
#pragma once

#include "DeviceRecords.h"

#include <QMap>
#include <QString>
#include <QVector>

#include <cstdint>

struct FakeCall {
  intptr_t handle;
  int code;
  intptr_t p[3];
  int deref[3];  // the int a pointer argument points to (0 for small values)
};

// Grabwell's answers come from a tag the fake stores in each record.
enum FakeDeviceTag {
  kTagWebcam = 0,
  kTagPairedAudio = 1,
  kTagAnalogTuner = 2,
  kTagDigitalTuner = 3,
  kTagDV = 5,
  kTagDVVariant = 6,
  kTagAnalogCapture = 8,
};

struct FakeEngineScript {
  QVector<VideoDeviceRecord> videoDevices;
  QVector<AudioDeviceRecord> audioDevices;
  QVector<QPair<int, int>> capabilities;
  QMap<int, int> statusByCode;              // default 0
  QMap<int, int> resultByCode;              // value written through a result pointer
  int recording = 0;                        // answer of 2045
  int optionFlags = 0;                      // answer of 2072, updated by 2071
  int videoWidth = 640, videoHeight = 480;  // answer of 2091
  bool interfacesAvailable = true;
  int flickerValue = 1;
};

FakeEngineScript& fakeScript();
QVector<FakeCall>& fakeCalls();
QVector<int> fakeCodes();  // codes of the recorded calls, in order
void fakeReset();
int fakeCount(int code);
const FakeCall* fakeLast(int code);

// Interface calls: "flip 1,0", "property set 13,2", "sound file <path>", "sound play".
QStringList& fakeInterfaceLog();
// Still images handed out with 2016 and freed by the caller.
int fakeImagesHandedOut();

VideoDeviceRecord fakeVideo(const QString& moniker, const QString& name, int tag, int capable = 0);
AudioDeviceRecord fakeAudio(const QString& name, int channels = 1);

// GPS answer of the fake GPSInfo.dll.
void fakeSetGpsFix(bool available);
