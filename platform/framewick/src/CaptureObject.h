// A capture object (kind 1): one camera opened into an owner window, with
// its preview, stills, events, frame plug-ins, filter interfaces and
// recording. Commands may come from any thread; they are handled one at a
// time (m_lock).
#pragma once

#include "DeviceCatalog.h"
#include "EngineObject.h"
#include "FilterInterfaces.h"
#include "FramePluginChain.h"
#include "FrameStream.h"

#include <windows.h>

#include <QMutex>
#include <QRect>

#include <atomic>
#include <memory>

namespace framewick {

class AudioCapture;
class PreviewSink;
class Recorder;

class CaptureObject : public EngineObject, public StreamListener {
 public:
  explicit CaptureObject(intptr_t handle);
  ~CaptureObject() override;

  int command(int code, intptr_t p1, intptr_t p2, intptr_t p3) override;
  void deviceLost(int number) override;
  void shutDown() override;

  // Used by the filter interfaces.
  int setMirror(int value);
  int cameraProperty(int property, int* value);
  int setCameraProperty(int property, int value);
  bool supportsProperty(int property);
  int setSoundFile(const QString& path);
  int playSound();

  // StreamListener, called on the stream thread.
  void streamDeviceLost() override;
  void streamStillTaken(const std::vector<uint8_t>& dib) override;

 private:
  int dispatch(int code, intptr_t p1, intptr_t p2, intptr_t p3);  // m_lock held
  int open(const VideoDeviceRecord* record, const AudioDeviceRecord* audio);
  int setAudioFormat(const int* channels, const int* bytesPerSample, const int* sampleRate);
  int startPreview();
  int stopPreview();
  int getStillImage(void** image, int* length);
  int setCaptureSize(const int* width, const int* height);
  int getCapability(const int* index, int* widthHeight);
  int triggerStill();
  int setRotation(const int* record);
  int setVideoRect(const POINT* topLeft, const int* width, const int* height);
  int framePlugin(int code, const char16_t* const* name, intptr_t p2);
  int queryInterface(const InterfaceId* iid, void** out);
  int dispatchEvent(intptr_t token, intptr_t context, FramewickEventCallback callback);
  int startRecord();
  bool startMicrophone();
  int stopRecord();
  bool recording() const;  // m_lock held

  void postEvent(int code, intptr_t value);
  void reportLoss();

  QMutex m_lock;
  // State below guarded by m_lock unless said otherwise.
  bool m_initialized = false;
  HWND m_owner = nullptr;
  UINT m_notifyMessage = 0;
  DevicePtr m_device;
  QSize m_captureSize;
  int m_optionFlags = 0;
  int m_rotation = 0;
  bool m_mirror = false;
  int m_powerLine = 0;
  QString m_soundFile;
  QString m_recordFile;
  int m_recordType = RecordMp4;
  int m_bitrate = 0;
  std::shared_ptr<Recorder> m_recorder;
  bool m_hasMicrophone = false;  // opened with an audio device
  AudioDeviceInfo m_microphone;
  AudioFormat m_audioFormat;
  std::unique_ptr<AudioCapture> m_audioCapture;  // while recording with sound

  std::atomic<FramewickStillCallback> m_stillCallback{nullptr};
  std::atomic<HWND> m_eventWindow{nullptr};  // owner, read by the stream thread
  std::atomic<UINT> m_eventMessage{0};
  std::atomic<bool> m_lossReported{false};

  FramePluginChain m_plugins;
  std::shared_ptr<PreviewSink> m_preview;
  std::unique_ptr<FrameStream> m_stream;  // exists while a device is open

  FlipInterface m_flip;
  CameraPropertyInterface m_property;
  ShutterSoundInterface m_sound;
};

}  // namespace framewick
