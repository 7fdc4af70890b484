// The engine as a program sees it: loaded by name, driven through its entry
// points, plus the stand-in's test hooks.
#pragma once

#include "framewick/Framewick.h"
#include "framewick/FramewickTest.h"

#include <windows.h>

#include "com/taskmem.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QWidget>

#include <cstdlib>
#include <type_traits>

// Binds the engine library by name and resolves its entry points and test hooks. Any that cannot
// be found stays null, so callers check loaded() before using them.
class EngineClient {
 public:
  EngineClient() {
    module = LoadLibraryW(u"Framewick.dll");
    init = reinterpret_cast<FramewickInitFn>(GetProcAddress(module, "InitCaptureObject"));
    uninit = reinterpret_cast<FramewickUnInitFn>(GetProcAddress(module, "UnInitCaptureObject"));
    call = reinterpret_cast<FramewickInterfaceFn>(GetProcAddress(module, "FramewickInterface"));
    configure = reinterpret_cast<FramewickTestConfigureFn>(
        GetProcAddress(module, FRAMEWICK_TEST_CONFIGURE));
    simulateLoss = reinterpret_cast<FramewickTestSimulateLossFn>(
        GetProcAddress(module, FRAMEWICK_TEST_SIMULATE_LOSS));
    simulateAudioLoss = reinterpret_cast<FramewickTestSimulateAudioLossFn>(
        GetProcAddress(module, FRAMEWICK_TEST_SIMULATE_AUDIO_LOSS));
    commandLog = reinterpret_cast<FramewickTestCommandLogFn>(
        GetProcAddress(module, FRAMEWICK_TEST_COMMAND_LOG));
    clearLog =
        reinterpret_cast<FramewickTestClearLogFn>(GetProcAddress(module, FRAMEWICK_TEST_CLEAR_LOG));
    failCommand = reinterpret_cast<FramewickTestFailCommandFn>(
        GetProcAddress(module, FRAMEWICK_TEST_FAIL_COMMAND));
  }
  ~EngineClient() {
    // Pointers resolved from the module stop being valid once it is freed.
    if (module) FreeLibrary(module);
  }
  // True only when all nine entry points were found.
  bool loaded() const {
    return init && uninit && call && configure && simulateLoss && simulateAudioLoss && commandLog &&
           clearLog && failCommand;
  }

  // Takes up to three arguments of integer, enum, pointer or nullptr type and turns each into an
  // intptr_t through toArg; unused ones go as 0. For example, send(h, CmdOpen, &record, nullptr)
  // passes the record's address and 0.
  template <typename A = intptr_t, typename B = intptr_t, typename C = intptr_t>
  int send(intptr_t handle, int code, A p1 = 0, B p2 = 0, C p3 = 0) {
    return call(handle, code, toArg(p1), toArg(p2), toArg(p3));
  }

  QString log() const {
    // A first call with no buffer returns the text's length n. The second call fills a zeroed
    // buffer of n + 1 bytes, so the text stays terminated.
    const int n = commandLog(nullptr, 0);
    QByteArray text(n + 1, 0);
    commandLog(text.data(), n + 1);
    return QString::fromUtf8(text.constData());
  }

  // Copies the record of engine device index into record; false when none.
  bool videoRecord(int index, framewick::VideoDeviceRecord* record) {
    return copyRecord(framewick::CmdVideoDevice, index, record);
  }
  // Copies the record of engine audio device index into record; false when none.
  bool audioRecord(int index, framewick::AudioDeviceRecord* record) {
    return copyRecord(framewick::CmdAudioDevice, index, record);
  }

  // Width of the current frame as the still road gives it; 0 without one.
  int stillWidth(intptr_t handle) {
    void* image = nullptr;
    int length = 0, zero = 0;
    // The still comes back as a task-memory block that starts with a BITMAPINFOHEADER; it is freed
    // here once its width is read.
    if (send(handle, framewick::CmdGetStillImage, &image, &length, &zero) != 0) return 0;
    const int width = static_cast<const BITMAPINFOHEADER*>(image)->biWidth;
    CoTaskMemFree(image);
    return width;
  }
  // Each probe takes a real still, so it can make the engine post events of its own to the owner
  // window.
  bool latestFrameReady(intptr_t handle) { return stillWidth(handle) > 0; }

  // The fields are public so tests can call the entry points and hooks directly.
  HMODULE module = nullptr;
  FramewickInitFn init = nullptr;
  FramewickUnInitFn uninit = nullptr;
  FramewickInterfaceFn call = nullptr;
  FramewickTestConfigureFn configure = nullptr;
  FramewickTestSimulateLossFn simulateLoss = nullptr;
  FramewickTestSimulateAudioLossFn simulateAudioLoss = nullptr;
  FramewickTestCommandLogFn commandLog = nullptr;
  FramewickTestClearLogFn clearLog = nullptr;
  FramewickTestFailCommandFn failCommand = nullptr;

 private:
  template <typename Record>
  bool copyRecord(int code, int index, Record* record) {
    const intptr_t e = init(framewick::KindEnumeration);
    Record* p = nullptr;
    // Success needs status 0 and a non-null record pointer.
    const bool ok = send(e, code, &index, &p) == 0 && p;
    if (ok) *record = *p;
    uninit(framewick::KindEnumeration, e);
    return ok;
  }

  template <typename T>
  static intptr_t toArg(T value) {
    // nullptr becomes 0, any pointer (function pointers and HWND included) becomes its address,
    // and integers and enums keep their value.
    if constexpr (std::is_null_pointer_v<T>)
      return 0;
    else if constexpr (std::is_pointer_v<T>)
      return reinterpret_cast<intptr_t>(value);
    else
      return static_cast<intptr_t>(value);
  }
};

// An owner window as the program has one: it collects the messages that
// reach it through the window message bus.
class OwnerWindow : public win32::MessageWidget<QWidget> {
 public:
  // Only the message number and lParam are kept, which is all that dispatching needs.
  struct Message {
    UINT message;
    LPARAM lParam;
  };
  QList<Message> messages;

  HWND hwnd() { return win32::hwndOf(this); }

 protected:
  bool winEvent(MSG* message, long* result) override {
    // Every message that reaches the window is recorded; returning true with a result of 0 reports
    // it as handled.
    messages.append({message->message, message->lParam});
    *result = 0;
    return true;
  }
};
