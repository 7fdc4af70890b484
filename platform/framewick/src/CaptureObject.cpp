/*
 * Serves the engine command codes of one capture handle and owns that handle's stream, preview,
 * recorder and microphone capture. command takes m_lock and dispatch runs in three stages: codes
 * that need no device, StatusNotOpen or StatusFailed when no stream is open, then the stream
 * commands. Notifications are stored in the engine's event store and only a token is posted to the
 * event window; the program hands it back through CmdDispatchEvent to get the event. The flip,
 * property and sound controls call back into setMirror, the camera property methods and the sound
 * methods, which take the lock themselves.
 */
#include "CaptureObject.h"

#include "AudioSource.h"

#include "Engine.h"
#include "FrameConverter.h"
#include "MessagePoster.h"
#include "PreviewSink.h"
#include "Recorder.h"
#include "SoundPlayer.h"
#include "TaskMemory.h"

#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <cstring>

namespace framewick {

namespace {

// How long a still waits for the first frame of a stream just started.
constexpr std::chrono::milliseconds kFirstFrameWait(2000);

// Reinterprets a command parameter as a pointer of type T.
template <typename T>
T* ptr(intptr_t value) {
  return reinterpret_cast<T*>(value);
}

// Stores an int result and reports success, or fails for a null pointer.
int answer(intptr_t out, int value) {
  // A null out pointer fails without writing anything.
  if (!out) return StatusFailed;
  *ptr<int>(out) = value;
  return StatusOk;
}

// A name field of a device record, which need not end in a NUL.
QString terminated(const char16_t (&field)[256]) {
  // Copies the field so its last character can be forced to NUL without touching the caller's
  // record; at most 255 characters are read.
  char16_t text[256];
  std::memcpy(text, field, sizeof(text));
  text[255] = 0;
  return QString::fromUtf16(text);
}

// Stores a setting passed by pointer.
int keep(intptr_t in, int* setting) {
  // A null pointer fails and leaves the setting unchanged.
  if (!in) return StatusFailed;
  *setting = *ptr<const int>(in);
  return StatusOk;
}

}  // namespace

// The three controls are constructed with a reference to this object, which they call back into.
CaptureObject::CaptureObject(intptr_t handle)
  : EngineObject(KindCapture, handle),
    m_preview(std::make_shared<PreviewSink>()),
    m_flip(*this),
    m_property(*this),
    m_sound(*this) {}

// The destructor runs the same teardown as an explicit shutdown.
CaptureObject::~CaptureObject() { shutDown(); }

void CaptureObject::shutDown() {
  // Members are moved out under the lock and destroyed after it is released, so their destruction
  // does not run under m_lock.
  std::unique_ptr<FrameStream> stream;
  std::shared_ptr<Recorder> recorder;
  std::unique_ptr<AudioCapture> audioCapture;
  {
    QMutexLocker locker(&m_lock);
    stream = std::move(m_stream);
    recorder = std::move(m_recorder);
    audioCapture = std::move(m_audioCapture);
    m_device.reset();
  }
  // The sources go first so nothing feeds the recorder any more.
  audioCapture.reset();
  stream.reset();
  // Finished only after both sources are gone, so no frame or chunk reaches it during finish.
  if (recorder) recorder->finish();
  m_plugins.clear();
  m_preview->release();
}

int CaptureObject::command(int code, intptr_t p1, intptr_t p2, intptr_t p3) {
  // Every command is serialized by m_lock; dispatch and its helpers assume it is held.
  QMutexLocker locker(&m_lock);
  return dispatch(code, p1, p2, p3);
}

int CaptureObject::dispatch(int code, intptr_t p1, intptr_t p2, intptr_t p3) {
  // Commands that need no open device.
  switch (code) {
    case CmdInitialize:
      m_initialized = true;
      return StatusOk;
    case CmdSetOwnerWindow:
      m_owner = reinterpret_cast<HWND>(p1);
      // The owner window also becomes the target of posted events.
      m_eventWindow = m_owner;
      m_preview->setOwner(m_owner);
      return StatusOk;
    case CmdSetVideoRect:
      return setVideoRect(ptr<const POINT>(p1), ptr<const int>(p2), ptr<const int>(p3));
    case CmdSetNotifyMessage:
      if (!p1) return StatusFailed;
      m_notifyMessage = *ptr<const UINT>(p1);
      // The notify message is also the message events are posted with.
      m_eventMessage = m_notifyMessage;
      return StatusOk;
    case CmdSetOptionFlags:
      return keep(p1, &m_optionFlags);
    case CmdGetOptionFlags:
      return answer(p1, m_optionFlags);
    // These are accepted and their value read but discarded; a null pointer still fails.
    case CmdSetOption2073:
    case CmdSetVideoRenderer:
    case CmdSetAudioInput:
    case CmdSetXPRenderer: {
      int ignored = 0;
      return keep(p1, &ignored);
    }
    case CmdSetRecordType:
      return keep(p1, &m_recordType);
    case CmdSetRecordFile:
      if (!p1) return StatusFailed;
      m_recordFile = QString::fromUtf16(ptr<const char16_t>(p1));
      // An empty file name is refused and leaves an empty name behind, which startRecord then
      // refuses.
      return m_recordFile.isEmpty() ? StatusFailed : StatusOk;
    case CmdSetStillCallback:
      // A null callback is allowed and clears it, after which triggerStill fails.
      m_stillCallback = reinterpret_cast<FramewickStillCallback>(p1);
      return StatusOk;
    case CmdSetRotation:
      if (!p1) return StatusFailed;
      return setRotation(ptr<const int>(p2));
    case CmdQueryBusy:
      // Always answers not busy, and CmdIsInputReady below always answers 1.
      return answer(p1, 0);
    case CmdIsRecording:
      return answer(p1, recording() ? 1 : 0);
    case CmdIsInputReady:
      return answer(p1, 1);
    case CmdDispatchEvent:
      return dispatchEvent(p1, p2, reinterpret_cast<FramewickEventCallback>(p3));
    case CmdQueryFilterInterface:
      return queryInterface(ptr<const InterfaceId>(p1), ptr<void*>(p2));
    case CmdAddFramePlugin:
    case CmdSetFramePluginParam:
    case CmdPositionFramePlugin:
      return framePlugin(code, ptr<const char16_t* const>(p1), p2);
    case CmdOpen:
      return open(ptr<const VideoDeviceRecord>(p1), ptr<const AudioDeviceRecord>(p2));
    default:
      break;
  }
  // Device commands without an open stream report StatusNotOpen; any other unknown code reports
  // StatusFailed.
  if (!m_stream) {
    switch (code) {
      case CmdStartPreview:
      case CmdStopPreview:
      case CmdGetStillImage:
      case CmdStartRecord:
      case CmdStopRecord:
      case CmdGetVideoSize:
      case CmdSetCaptureSize:
      case CmdSetAudioFormat:
      case CmdSetVideoBitrate:
      case CmdGetCapabilityCount:
      case CmdTriggerStill:
      case CmdGetCapability:
        return StatusNotOpen;
      default:
        return StatusFailed;
    }
  }
  switch (code) {
    case CmdStartPreview:
      return startPreview();
    case CmdStopPreview:
      return stopPreview();
    case CmdGetStillImage:
      return getStillImage(ptr<void*>(p1), ptr<int>(p2));
    case CmdStartRecord:
      return startRecord();
    case CmdStopRecord:
      return stopRecord();
    case CmdGetVideoSize:
      if (!p1 || !p2) return StatusFailed;
      *ptr<int>(p1) = m_captureSize.width();
      *ptr<int>(p2) = m_captureSize.height();
      return StatusOk;
    case CmdSetCaptureSize:
      return setCaptureSize(ptr<const int>(p1), ptr<const int>(p2));
    case CmdSetAudioFormat:
      return setAudioFormat(ptr<const int>(p1), ptr<const int>(p2), ptr<const int>(p3));
    case CmdSetVideoBitrate:
      if (!p1 || !p2) return StatusFailed;
      // Only the value at p2 is used; p1 must merely be non-null, and a negative bitrate is
      // refused.
      if (*ptr<const int>(p2) < 0) return StatusFailed;
      m_bitrate = *ptr<const int>(p2);
      return StatusOk;
    case CmdGetCapabilityCount:
      return answer(p1, m_device->sizes.size());
    case CmdTriggerStill:
      return triggerStill();
    case CmdGetCapability:
      return getCapability(ptr<const int>(p1), ptr<int>(p2));
    default:
      return StatusFailed;
  }
}

// Without an audio record (or with one the engine does not know) the
// recordings have pictures only.
int CaptureObject::open(const VideoDeviceRecord* record, const AudioDeviceRecord* audio) {
  // A second open fails while a stream exists; only shutDown clears it.
  if (!record || m_stream) return StatusFailed;
  const DevicePtr device = Engine::instance().catalog().find(terminated(record->moniker));
  // A device without sizes is refused; its first size becomes the capture size.
  if (!device || device->sizes.isEmpty()) return StatusFailed;
  // find fills m_microphone; without a match recordings carry pictures only.
  m_hasMicrophone =
      audio && Engine::instance().catalog().audio().find(terminated(audio->name), &m_microphone);
  m_device = device;
  m_captureSize = device->sizes.first();
  m_lossReported = false;
  // The stream shares the plug-in list and preview, and reports loss and stills back to this
  // object.
  m_stream = std::make_unique<FrameStream>(Engine::instance().catalog().createSource(*device),
                                           m_plugins, m_preview, *this);
  // Rotation and mirror chosen before open are applied to the new stream.
  m_stream->setRotation(m_rotation);
  m_stream->setMirror(Engine::instance().catalog().flipPluginName(), m_mirror);
  return StatusOk;
}

// 16-bit samples only; one or two channels.
int CaptureObject::setAudioFormat(const int* channels, const int* bytesPerSample,
                                  const int* sampleRate) {
  if (!channels || !bytesPerSample || !sampleRate) return StatusFailed;
  // Accepts 1 or 2 channels, 2 bytes per sample and 8000 to 96000 Hz.
  if (*channels < 1 || *channels > 2 || *bytesPerSample != 2 || *sampleRate < 8000 ||
      *sampleRate > 96000)
    return StatusFailed;
  if (recording()) return StatusFailed;  // a file keeps one format
  m_audioFormat.channels = *channels;
  m_audioFormat.sampleRate = *sampleRate;
  return StatusOk;
}

int CaptureObject::startPreview() {
  if (!m_stream->start(m_captureSize)) return StatusFailed;
  m_preview->setShown(true);
  return StatusOk;
}

// Stopping the graph also ends a recording (the file is completed).
int CaptureObject::stopPreview() {
  // A running recording is finished before the stream stops.
  if (m_recorder) stopRecord();
  m_stream->stop();
  m_preview->setShown(false);
  return StatusOk;
}

int CaptureObject::getStillImage(void** image, int* length) {
  if (!image) return StatusFailed;
  *image = nullptr;
  // Waits up to 2 s for a frame, but only while the stream runs; a stopped stream fails at once.
  const FramePtr frame = m_stream->running() ? m_stream->latestFrame(kFirstFrameWait) : nullptr;
  if (!frame) return StatusFailed;
  // The still from the stream's road is tried first; otherwise the frame is converted with the
  // current rotation.
  std::vector<uint8_t> dib = m_stream->stillFromRoad(*frame);
  if (dib.empty()) dib = FrameConverter().toDib(*frame, m_rotation);
  // The memory from allocateTaskMemory is handed to the caller, who must free it.
  void* memory = dib.empty() ? nullptr : allocateTaskMemory(dib.size());
  if (!memory) return StatusFailed;
  std::memcpy(memory, dib.data(), dib.size());
  *image = memory;
  if (length) *length = static_cast<int>(dib.size());
  // The still-taken event is posted only after the image was delivered.
  postEvent(EventStillTaken, 0);
  return StatusOk;
}

int CaptureObject::setCaptureSize(const int* width, const int* height) {
  if (!width || !height) return StatusFailed;
  const QSize size(*width, *height);
  // The width must be even and the device must map the size to a source size.
  if (size.width() <= 0 || size.height() <= 0 || size.width() % 2 ||
      m_device->sourceSizeFor(size).isEmpty())
    return StatusFailed;
  // Asking for the current size succeeds even while recording.
  if (size == m_captureSize) return StatusOk;
  if (recording()) return StatusFailed;  // a file keeps one size
  m_captureSize = size;
  // A running stream restarts at the new size; a stopped one uses it at its next start.
  if (m_stream->running() && !m_stream->start(size)) return StatusFailed;
  return StatusOk;
}

int CaptureObject::getCapability(const int* index, int* widthHeight) {
  // The index must lie in 0 to the count reported by CmdGetCapabilityCount minus one.
  if (!index || !widthHeight || *index < 0 || *index >= m_device->sizes.size()) return StatusFailed;
  const QSize size = m_device->sizes[*index];
  widthHeight[0] = size.width();
  widthHeight[1] = size.height();
  return StatusOk;
}

// With option bit 4096 the program previews below the chosen size; the still
// is then taken at the camera's full size.
int CaptureObject::triggerStill() {
  if (!m_stillCallback) return StatusFailed;
  // The picture arrives later through streamStillTaken, not in this call.
  const QSize size = (m_optionFlags & OptionStillAtFullSize) ? m_device->largest() : m_captureSize;
  return m_stream->requestStill(size) ? StatusOk : StatusFailed;
}

int CaptureObject::setRotation(const int* record) {
  if (!record) return StatusFailed;
  // The angle is the third int of the record.
  const int angle = record[2];
  if (angle != 0 && angle != 90 && angle != 180 && angle != 270) return StatusFailed;
  m_rotation = angle;
  m_preview->setRotation(angle);
  // Without a stream the angle is kept and applied when open creates one.
  if (m_stream) m_stream->setRotation(angle);
  return StatusOk;
}

int CaptureObject::setVideoRect(const POINT* topLeft, const int* width, const int* height) {
  // A zero width or height is allowed; only negative ones fail.
  if (!topLeft || !width || !height || *width < 0 || *height < 0) return StatusFailed;
  m_preview->setOwnerRect(QRect(topLeft->x, topLeft->y, *width, *height));
  return StatusOk;
}

int CaptureObject::framePlugin(int code, const char16_t* const* name, intptr_t p2) {
  if (!name || !*name) return StatusFailed;
  const QString plugin = QString::fromUtf16(*name);
  switch (code) {
    case CmdAddFramePlugin:
      // The parameter pointer may be null when a plug-in is added.
      return m_plugins.add(plugin, ptr<const int>(p2));
    case CmdSetFramePluginParam:
      if (!p2) return StatusFailed;
      return m_plugins.setParams(plugin, ptr<const int>(p2));
    default:
      if (!p2) return StatusFailed;
      // The remaining case is CmdPositionFramePlugin, whose position is read from p2.
      return m_plugins.move(plugin, *ptr<const int>(p2));
  }
}

int CaptureObject::queryInterface(const InterfaceId* iid, void** out) {
  if (!iid || !out) return StatusFailed;
  // Interface ids are compared byte for byte over the whole structure.
  auto same = [iid](const InterfaceId& other) {
    return std::memcmp(iid, &other, sizeof(InterfaceId)) == 0;
  };
  // The returned pointers are to member controls and stay valid only as long as this object.
  if (same(kFlipInterfaceId))
    *out = static_cast<FlipControl*>(&m_flip);
  else if (same(kCameraPropertyInterfaceId))
    *out = static_cast<CameraPropertyControl*>(&m_property);
  else if (same(kShutterSoundInterfaceId))
    *out = static_cast<ShutterSoundControl*>(&m_sound);
  else
    *out = nullptr;
  return *out ? StatusOk : StatusFailed;
}

int CaptureObject::dispatchEvent(intptr_t token, intptr_t context,
                                 FramewickEventCallback callback) {
  if (!callback) return StatusFailed;
  PendingEvent event;
  // Fails when the store holds no event for this token and this handle.
  if (!Engine::instance().events().take(token, handle(), &event)) return StatusFailed;
  // The callback receives the event's code and value, the caller's context, this handle and 0.
  callback(event.code, event.value, context, handle(), 0);
  return StatusOk;
}

int CaptureObject::startRecord() {
  // Recording needs a file name, a running stream and no recorder already.
  if (m_recorder || m_recordFile.isEmpty() || !m_stream->running()) return StatusFailed;
  Recorder::Settings settings;
  settings.path = m_recordFile;
  settings.recordType = m_recordType;
  settings.size = m_captureSize;
  settings.bitrate = m_bitrate;
  settings.withAudio = m_hasMicrophone;
  settings.audio = m_audioFormat;
  m_recorder = Recorder::start(settings);
  if (!m_recorder) return StatusFailed;
  // When the microphone will not start, the recorder is undone and the file it began is removed.
  if (m_hasMicrophone && !startMicrophone()) {
    m_recorder->finish();
    m_recorder.reset();
    if (QFileInfo(m_recordFile).isFile()) QFile::remove(m_recordFile);
    return StatusFailed;
  }
  // The stream feeds the recorder only once everything it needs has started.
  m_stream->setConsumer(m_recorder);
  return StatusOk;
}

bool CaptureObject::startMicrophone() {
  m_audioCapture = std::make_unique<AudioCapture>(
      Engine::instance().catalog().audio().createSource(m_microphone), m_recorder);
  if (m_audioCapture->start(m_audioFormat)) return true;
  m_audioCapture.reset();
  return false;
}

int CaptureObject::stopRecord() {
  if (!m_recorder) return StatusFailed;
  // Audio is stopped and the stream detached before finish, so nothing writes during it.
  m_audioCapture.reset();
  m_stream->setConsumer(nullptr);
  const int status = m_recorder->finish();
  // The statistics are read for the log before the recorder is released.
  Engine::instance().log().record(QStringLiteral("record-stop written %1 dropped %2 pictures-ms %3")
                                      .arg(m_recorder->framesWritten())
                                      .arg(m_recorder->framesDropped())
                                      .arg(m_recorder->picturesUs() / 1000));
  m_recorder.reset();
  return status;
}

// A recorder that has failed counts as not recording, so CmdIsRecording answers 0 and size or
// format changes are allowed again.
bool CaptureObject::recording() const { return m_recorder && !m_recorder->failed(); }

void CaptureObject::postEvent(int code, intptr_t value) {
  Engine::instance().log().record(QStringLiteral("event %1").arg(code));
  // The target is read without taking m_lock, since this also runs from the stream thread through
  // streamDeviceLost.
  const HWND window = m_eventWindow;
  const UINT message = m_eventMessage;
  // Without an owner window or a message the event is only logged.
  if (!window || !message) return;
  PendingEvent event;
  event.handle = handle();
  event.code = code;
  event.value = value;
  // The event stays in the store and its token travels as lParam until CmdDispatchEvent takes it.
  const intptr_t token = Engine::instance().events().add(event);
  postEngineMessage(window, message, 0, token);
}

void CaptureObject::reportLoss() {
  // The exchange lets the loss be reported once per open; open resets the flag.
  if (!m_lossReported.exchange(true)) postEvent(EventDeviceLost, 0);
}

void CaptureObject::deviceLost(int number) {
  QMutexLocker locker(&m_lock);
  // Losses of another device number, or with no stream open, are ignored.
  if (!m_device || m_device->number != number || !m_stream) return;
  m_stream->markLost();
  // A running stream reports from its thread; a stopped one is reported here.
  if (!m_stream->running()) reportLoss();
}

void CaptureObject::streamDeviceLost() { reportLoss(); }

void CaptureObject::streamStillTaken(const std::vector<uint8_t>& dib) {
  const FramewickStillCallback callback = m_stillCallback;
  // An empty image or no callback delivers nothing and posts no event.
  if (dib.empty() || !callback) return;
  callback(dib.data(), static_cast<int>(dib.size()));
  postEvent(EventStillTaken, 0);
}

// The mirror is the transform filter's: it loads the flip plug-in into the
// preview road.
int CaptureObject::setMirror(int value) {
  // The plug-in name is fetched before the lock is taken.
  const QString name = Engine::instance().catalog().flipPluginName();
  Engine::instance().log().record(QStringLiteral("flip %1").arg(value));
  QMutexLocker locker(&m_lock);
  m_mirror = value != 0;
  if (m_stream) m_stream->setMirror(name, m_mirror);
  return StatusOk;
}

bool CaptureObject::supportsProperty(int property) {
  QMutexLocker locker(&m_lock);
  // Only the power line frequency is supported, and only on a synthetic device.
  return property == PropertyPowerLineFrequency && m_device && m_device->source == SourceSynthetic;
}

int CaptureObject::cameraProperty(int property, int* value) {
  // supportsProperty takes m_lock itself, so it runs before the lock is taken here.
  if (!value || !supportsProperty(property)) return StatusFailed;
  QMutexLocker locker(&m_lock);
  *value = m_powerLine;
  return StatusOk;
}

int CaptureObject::setCameraProperty(int property, int value) {
  // Values 0 to 2 are accepted.
  if (!supportsProperty(property) || value < 0 || value > 2) return StatusFailed;
  QMutexLocker locker(&m_lock);
  m_powerLine = value;
  Engine::instance().log().record(QStringLiteral("property %1 %2").arg(property).arg(value));
  return StatusOk;
}

int CaptureObject::setSoundFile(const QString& path) {
  QMutexLocker locker(&m_lock);
  m_soundFile = path;
  Engine::instance().log().record(QStringLiteral("sound-file %1").arg(path));
  return StatusOk;
}

int CaptureObject::playSound() {
  QString path;
  {
    QMutexLocker locker(&m_lock);
    path = m_soundFile;
  }
  // An unset or missing sound file fails and is logged as missing.
  if (path.isEmpty() || !QFileInfo(path).isFile()) {
    Engine::instance().log().record(QStringLiteral("sound-play missing"));
    return StatusFailed;
  }
  // When play returns false the call still succeeds and is logged as recorded.
  const bool played = SoundPlayer::instance().play(path);
  Engine::instance().log().record(
      QStringLiteral("sound-play %1 %2")
          .arg(played ? QStringLiteral("played") : QStringLiteral("recorded"), path));
  return StatusOk;
}

}  // namespace framewick
