// A preview of the outward camera at 1280 x 720 into a widget of that size,
// opened as the camera program opens it, and the process's CPU clock.
#pragma once

#include "EngineClient.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <sys/resource.h>

// Adds user and system time of `who` (RUSAGE_SELF here, RUSAGE_CHILDREN for waited-for children)
// as whole seconds plus microseconds divided by 1e6; if getrusage fails, the zeroed struct gives
// 0.
inline double cpuSeconds(int who = RUSAGE_SELF) {
  rusage usage = {};
  getrusage(who, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Blocks the caller for the given span while still dispatching Qt events, so the preview keeps
// painting during measurement.
inline void runEventLoop(int milliseconds) {
  QEventLoop loop;
  QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
  loop.exec();
}

class BenchSession {
 public:
  // withMicrophone: opened with the synthetic microphone at the program's
  // audio format (2 channels, 16-bit, 48 kHz).
  bool open(bool withMicrophone = false) {
    // Stops before any window is shown when the engine isn't loaded or rejects the configuration.
    if (!engine.loaded() || engine.configure(R"({"v4l2": false, "realAudio": false})") != 0)
      return false;
    owner.resize(1280, 720);
    owner.show();
    framewick::VideoDeviceRecord record;
    framewick::AudioDeviceRecord audio;
    if (!engine.videoRecord(1, &record)) return false;
    if (withMicrophone && !engine.audioRecord(0, &audio)) return false;
    handle = engine.init(framewick::KindCapture);
    const HWND window = owner.hwnd();
    UINT message = 1125;
    engine.send(handle, framewick::CmdInitialize);
    engine.send(handle, framewick::CmdSetOwnerWindow, window);
    engine.send(handle, framewick::CmdSetNotifyMessage, &message);
    if (engine.send(handle, framewick::CmdOpen, &record, withMicrophone ? &audio : nullptr) != 0)
      return false;
    int channels = 2, bytesPerSample = 2, rate = 48000;
    if (withMicrophone &&
        engine.send(handle, framewick::CmdSetAudioFormat, &channels, &bytesPerSample, &rate) != 0)
      return false;
    // The widget's top-left is mapped to screen coordinates before it is handed to
    // CmdSetVideoRect.
    const QPoint topLeft = owner.mapToGlobal(QPoint(0, 0));
    POINT point = {topLeft.x(), topLeft.y()};
    int w = 1280, h = 720, a = 0, b = 1;
    engine.send(handle, framewick::CmdSetVideoRect, &point, &w, &h);
    // Only the capture size and the preview start decide success; the result of CmdSetVideoRect is
    // ignored.
    return engine.send(handle, framewick::CmdSetCaptureSize, &w, &h) == 0 &&
           engine.send(handle, framewick::CmdStartPreview, &a, &b) == 0;
  }
  // Uninit runs only when init gave a nonzero handle, and it runs before the engine member is
  // destroyed.
  ~BenchSession() {
    if (handle) engine.uninit(framewick::KindCapture, handle);
  }

  EngineClient engine;
  OwnerWindow owner;
  intptr_t handle = 0;
};
