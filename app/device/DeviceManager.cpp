/*
 * Gives the camera page index-based operations over the device list. Enumeration keeps only
 * devices classified as webcams; opening chooses an audio device and configures the new control;
 * preview, recording and still-capture calls are forwarded to the control at that index. The
 * manager owns the CDeviceList and an optionally loaded GPS library, and reads preferences such as
 * audio pin, flip and preview quality from m_config. Rotation, flip, flicker and shutter-sound
 * calls act on the list's current control, the one most recently created. EnumerateDevices must
 * run before any index is valid, and OpenDevice before any per-device call succeeds.
 */
#include "DeviceManager.h"

#include "AnalogBase.h"
#include "ControlCommands.h"
#include "DeviceInfo.h"
#include "Grabwell.h"

#include <cstring>
#include <memory>
#include <new>

namespace {

const char16_t kFlipPluginName[] = u"NIMFLIPDLL.dll";

enum DeviceKind {
  kPairedAudio = 1,
  kAnalogTuner = 2,
  kDigitalTuner = 3,
  kWebcam = 4,
  kDV = 5,
  kDVVariant = 6
};

}  // namespace

const char16_t kInwardCameraMoniker[] =
    u"@device:sw:{860BB310-5D01-11D0-BD3B-00A0C911CE86}\\0 Zelo VGA Camera";

// m_deviceList is null if its allocation fails, and every method checks it. GetGPSInfo is
// optional: without the library or the export, FillGpsInfo returns 0.
CDeviceManager::CDeviceManager() : m_deviceList(new (std::nothrow) CDeviceList) {
  m_gpsModule = LoadLibraryW(u"GPSInfo.dll");
  if (m_gpsModule)
    m_getGpsInfo = reinterpret_cast<PFN_GetGPSInfo>(GetProcAddress(m_gpsModule, "GetGPSInfo"));
}

CDeviceManager::~CDeviceManager() {
  delete m_deviceList;
  if (m_gpsModule) FreeLibrary(m_gpsModule);
}

CBaseControl* CDeviceManager::Control(int index) const {
  return m_deviceList ? m_deviceList->GetControl(index) : nullptr;
}

CAnalogBase* CDeviceManager::AnalogControl(int index) const {
  return dynamic_cast<CAnalogBase*>(Control(index));
}

// Queries the current control's filter for iid and casts the result. Returns null when there is no
// current control or when the query leaves object null.
template <typename Interface>
Interface* CDeviceManager::CurrentInterface(const GUID& iid) const {
  CBaseControl* control = m_deviceList ? m_deviceList->GetCurrentControl() : nullptr;
  if (!control) return nullptr;
  void* object = nullptr;
  control->QueryFilterInterface(&iid, &object);
  return static_cast<Interface*>(object);
}

// --- Enumeration ---------------------------------------------------------

int CDeviceManager::EnumerateDevices(int force) {
  // After one successful enumeration, later calls return 1 without rescanning unless force is set.
  // A failed run leaves m_enumerated at 0, so the next call scans again.
  if (!force && m_enumerated) return 1;
  if (!m_deviceList) return 0;
  CDeviceInfo info;
  info.Refresh(1, 1);
  const int videoCount = info.GetVideoDeviceCount();
  if (videoCount > 0) {
    std::unique_ptr<VideoDeviceRecord[]> copies(new (std::nothrow) VideoDeviceRecord[videoCount]());
    if (!copies) return 0;
    int copied = 0;
    // Records are walked from last to first, so the list holds webcams in reverse enumeration
    // order. With devices A, B and C where only A and C are webcams, the list is C, A.
    for (int i = videoCount - 1; i >= 0; --i) {
      void* record = nullptr;
      info.GetVideoDevice(i, &record);
      auto* video = static_cast<VideoDeviceRecord*>(record);
      // Only devices classified as kWebcam are kept, so tuners, DV and paired-audio devices never
      // get an index.
      if (video && ClassifyDevice(video) == kWebcam) copies[copied++] = *video;
    }
    // When no webcam is found, SetVideoDevices is not called and any earlier list stays in place.
    if (copied > 0 && !m_deviceList->SetVideoDevices(copies.get(), copied)) return 0;
  }
  const int audioCount = info.GetAudioDeviceCount();
  if (audioCount > 0) {
    std::unique_ptr<AudioDeviceRecord[]> copies(new (std::nothrow) AudioDeviceRecord[audioCount]());
    if (!copies) return 0;
    for (int i = 0; i < audioCount; ++i) {
      void* record = nullptr;
      info.GetAudioDevice(i, &record);
      // A null audio record leaves its slot value-initialised rather than skipped, so audio
      // indices stay aligned with the enumeration.
      if (record) std::memcpy(&copies[i], record, sizeof(AudioDeviceRecord));
    }
    if (m_deviceList->SetAudioDevices(copies.get(), audioCount) != 1) return 0;
  }
  m_enumerated = 1;
  return 1;
}

// Order matters: a record that passes several tests gets the first matching kind; for example, the
// DV variant is tested before plain DV.
int CDeviceManager::ClassifyDevice(const VideoDeviceRecord* record) const {
  if (GrabwellIsDigitalTuner(record)) return kDigitalTuner;
  if (GrabwellIsAnalogTuner(record)) return kAnalogTuner;
  if (GrabwellIsDVVariant(record)) return kDVVariant;
  if (GrabwellIsDVDevice(record)) return kDV;
  if (GrabwellHasPairedAudio(record)) return kPairedAudio;
  return kWebcam;
}

// Returns 0, which is not one of the DeviceKind values, for an invalid index or a missing list.
int CDeviceManager::GetDeviceKind(int index) {
  VideoDeviceRecord* record = nullptr;
  if (!m_deviceList || m_deviceList->GetDevice(index, &record) != 0) return 0;
  return ClassifyDevice(record);
}

int CDeviceManager::GetDeviceCount() const {
  return m_deviceList ? m_deviceList->GetVideoCount() : 0;
}

// Sets *out to the audio record to open alongside video and may change video->audioSource. Returns
// 0 without touching *out when audio is unusable or the kind is digital tuner or DV.
int CDeviceManager::ChooseAudioDevice(VideoDeviceRecord* video, AudioDeviceRecord** out) {
  if (!video || !GrabwellCanUseAudio(video)) return 0;
  const int kind = ClassifyDevice(video);
  if (kind == kDigitalTuner || kind == kDV || kind == kDVVariant || !m_deviceList) return 0;

  // Multichannel audio always gets source 0; a mono device gets source 2 when the video has paired
  // audio, and 0 otherwise.
  auto applyRule = [video](const AudioDeviceRecord* audio) {
    if (!audio) return;
    if (audio->channels > 1)
      video->audioSource = 0;
    else
      video->audioSource = GrabwellHasPairedAudio(video) ? 2 : 0;
  };
  // Falls back to audio index 0, resets the stored pin to 0 and remembers that device's name. With
  // no audio devices *out stays null and nothing is applied, yet 1 is returned.
  auto takeFirstAudio = [&]() {
    m_deviceList->GetAudioDevice(0, out);
    applyRule(*out);
    const int pin = 0;
    m_config.SetAudioSourcePin(&pin);
    if (*out) m_config.SetAudioDeviceDisplayName((*out)->name);
    return 1;
  };

  int pin = 0;
  m_config.GetAudioSourcePin(&pin);
  // A set pin selects the device's own audio (source 1) when it has one; otherwise the first audio
  // device is used.
  if (pin) {
    if (video->ownAudio) {
      video->audioSource = 1;
      return 1;
    }
    return takeFirstAudio();
  }
  WCHAR stored[MAX_PATH] = {};
  m_config.GetAudioDeviceDisplayName(stored);
  // Without the pin, the audio device whose name matches the stored display name, compared
  // case-insensitively, is chosen.
  for (int i = 0; i < m_deviceList->GetAudioCount(); ++i) {
    AudioDeviceRecord* audio = nullptr;
    m_deviceList->GetAudioDevice(i, &audio);
    if (audio && win32::wcompareNoCase(audio->name, stored) == 0) {
      *out = audio;
      applyRule(audio);
      return 1;
    }
  }
  // When no stored name matches, the video's own audio is preferred and that choice is remembered
  // by setting the pin.
  if (video->ownAudio) {
    video->audioSource = 1;
    const int on = 1;
    m_config.SetAudioSourcePin(&on);
    return 1;
  }
  return takeFirstAudio();
}

// --- Open, close and previews ---------------------------------------------

HRESULT CDeviceManager::OpenDevice(HWND owner, int index) {
  VideoDeviceRecord* record = nullptr;
  if (!m_deviceList || m_deviceList->GetDevice(index, &record) != 0) return E_FAIL;
  AudioDeviceRecord* audio = nullptr;
  ChooseAudioDevice(record, &audio);
  // DV option 1 is stored before opening because the device list reads it while creating a DV
  // control.
  m_deviceList->SetDVOption(1);
  CBaseControl* control = nullptr;
  // A nonzero return means no matching closed entry was found; control is still null then, so
  // ReleaseControl does nothing.
  if (m_deviceList->OpenDevice(record, audio, kEngineNotifyMessage, owner, &control) != 0) {
    m_deviceList->ReleaseControl(control);
    return E_FAIL;
  }
  // The list returns 0 with an out pointer even if creation or Open failed, so S_OK is returned in
  // those cases too, and the steps below must tolerate a null control.
  if (control) {
    RECT rect = {};
    GetWindowRect(owner, &rect);
    const POINT topLeft = {rect.left, rect.top};
    // GetWindowRect gives screen coordinates; the top-left corner and the width and height derived
    // from it define the video rectangle.
    control->SetVideoRect(&topLeft, rect.right - rect.left, rect.bottom - rect.top);
    control->SetOwnerWindow(owner);
  }
  ApplyOpenOptions(index);
  if (control && GrabwellIsDigitalTuner(record)) ControlCommands::Command2025(*control, 0);
  return S_OK;
}

// A running recording is stopped before the preview. After ReleaseControl deletes the control, any
// pointer to it must not be used.
int CDeviceManager::CloseDevice(int index) {
  CBaseControl* control = Control(index);
  if (!control) return 0;
  if (control->IsRecording()) StopRecord(index);
  control->StopPreview(1, 1);
  return m_deviceList->ReleaseControl(control);
}

int CDeviceManager::DispatchEngineMessage(LPARAM lParam, DeviceEventCallback callback) {
  if (m_deviceList) m_deviceList->DispatchEvent(lParam, callback);
  return 0;
}

int CDeviceManager::StartVideoPreview(int index) {
  CBaseControl* control = Control(index);
  if (!control) return 0;
  // A device that is recording is left untouched and counts as success.
  if (control->IsRecording()) return 1;
  if (!IsInputReady(index)) return 0;
  // The preview is stopped while the record format and flip change, then restarted; rotation is
  // reapplied only when the restart succeeds.
  control->StopPreview(1, 1);
  SetupRecordFormat(index);
  ApplyFlip(index, 0);
  const int ok = control->StartPreview(0, 1) == 0 ? 1 : 0;
  if (ok) ApplyRotation(m_rotationAngle);
  m_config.SetModal(0);
  return ok;
}

int CDeviceManager::StartPhotoPreview(int index) {
  CBaseControl* control = Control(index);
  if (!control) return 0;
  // result is 1 only when a running recording was stopped successfully; it is overwritten when
  // Command2044 returns 0 and the preview restarts.
  int result = (control->IsRecording() && control->StopRecord(1) == 0) ? 1 : 0;
  control->StopPreview(1, 1);
  if (control->Command2044() == 0) {
    ApplyOpenOptions(index);
    ApplyFlip(index, 0);
    result = control->StartPreview(0, 1) == 0 ? 1 : 0;
    if (result) ApplyRotation(m_rotationAngle);
  }
  m_config.SetModal(1);
  return result;
}

int CDeviceManager::IsInputReady(int index) {
  CBaseControl* control = Control(index);
  if (!control) return 0;
  switch (GetDeviceKind(index)) {
    case kPairedAudio:
    case kAnalogTuner:
      return ControlCommands::Command3021(*control, 0);
    case kDigitalTuner:
      return ControlCommands::Command4000(*control);
    default:
      return 1;
  }
}

int CDeviceManager::SetOwnerWindow(int index, HWND owner) {
  CBaseControl* control = Control(index);
  return control && control->SetOwnerWindow(owner) == 0 ? 1 : 0;
}

int CDeviceManager::SetVideoRect(int index, const QRect& rect) {
  CBaseControl* control = Control(index);
  if (!control) return 0;
  const POINT topLeft = {rect.left(), rect.top()};
  return control->SetVideoRect(&topLeft, rect.width(), rect.height()) == 0 ? 1 : 0;
}

// --- Recording -------------------------------------------------------------

int CDeviceManager::StartRecord(int index, const WCHAR* path) {
  CBaseControl* control = Control(index);
  if (!control) return 0;
  if (control->SetRecordFile(path) != 0) return 0;
  // A start the engine refuses is a failure: no recording runs then.
  const int started = control->StartRecord(0, 1, 0, 0) == 0 ? 1 : 0;
  // This tick is what GetRecordClock reports as the start of the recording.
  if (started) m_recordStartTick = timeGetTime();
  return started;
}

int CDeviceManager::StopRecord(int index) {
  CBaseControl* control = Control(index);
  return control && control->StopRecord(1) == 0 ? 1 : 0;
}

int CDeviceManager::StopRecordIfRecording(int index) {
  CBaseControl* control = Control(index);
  if (!control || !control->IsRecording()) return 0;
  return StopRecord(index);
}

int CDeviceManager::IsRecording(int index) {
  CBaseControl* control = Control(index);
  return control ? control->IsRecording() : 0;
}

int CDeviceManager::GetRecordClock(int index, unsigned* start, unsigned* now) {
  CBaseControl* control = Control(index);
  if (!start || !now || !control) return 0;
  // Returns 1 even when nothing is recording, leaving start and now unchanged.
  if (control->IsRecording()) {
    *start = m_recordStartTick;
    *now = timeGetTime();
  }
  return 1;
}

QString CDeviceManager::GetRecordFile(int index) {
  CBaseControl* control = Control(index);
  return control ? control->GetRecordFileName() : QString();
}

// --- Stills ----------------------------------------------------------------

int CDeviceManager::TriggerStillCapture(int index) {
  CBaseControl* control = Control(index);
  if (!control) return 0;
  // When the chosen capability fits within the max preview size, no still is triggered and 0 is
  // returned; only larger capabilities, or a quality outside the list, reach TriggerStill. With
  // the default 1024x768 limit, 1280x720 triggers and 640x480 does not.
  const int quality = GetPreviewQualityIndex(index);
  if (quality >= 0 && quality < GetCapabilityCount(index)) {
    QSize maxSize;
    GetMaxPreviewSize(&maxSize);
    const QSize capability = Capability(AnalogControl(index), quality);
    if (capability.width() <= maxSize.width() && capability.height() <= maxSize.height()) return 0;
  }
  return ControlCommands::TriggerStill(*control) == 0 ? 1 : 0;
}

int CDeviceManager::SetStillImageCallback(int index, StillImageCallback callback) {
  CBaseControl* control = Control(index);
  return control && ControlCommands::SetStillCallback(*control, callback) == 0 ? 1 : 0;
}

int CDeviceManager::GetStillImage(int index, void** image) {
  CBaseControl* control = Control(index);
  int length = 0;
  return control && control->GetStillImage(image, &length, 0) == 0 ? 1 : 0;
}

int CDeviceManager::FillGpsInfo(void* exifRecord) {
  // Any non-negative return from GetGPSInfo counts as success.
  return exifRecord && m_getGpsInfo && m_getGpsInfo(exifRecord) >= 0 ? 1 : 0;
}

void CDeviceManager::ClearExifInformation(void* exifRecord) {
  if (exifRecord) std::memset(exifRecord, 0, kExifRecordSize);
}

// --- Rotation, mirror, flicker, shutter sound -------------------------------

void CDeviceManager::ApplyRotation(int angle) {
  CBaseControl* control = m_deviceList ? m_deviceList->GetCurrentControl() : nullptr;
  if (!control) return;
  // The angle goes in the third slot of the three-int record.
  const int record[3] = {0, 0, angle};
  control->SetRotation(2, record);
}

int CDeviceManager::IsInwardCamera(int index) {
  VideoDeviceRecord* record = nullptr;
  if (!m_deviceList || m_deviceList->GetDevice(index, &record) != 0) return 0;
  // The inward camera is recognised only by a whole-string, case-insensitive match with
  // kInwardCameraMoniker.
  return win32::wcompareNoCase(record->moniker, kInwardCameraMoniker) == 0 ? 1 : 0;
}

void CDeviceManager::ApplyFlip(int index, int mode) {
  int flip = 0;
  // Flip comes from the config only for the inward camera; every other device gets flip 0.
  if (IsInwardCamera(index)) m_config.GetFlip(&flip);
  CBaseControl* control = m_deviceList ? m_deviceList->GetCurrentControl() : nullptr;
  if (!control) return;
  // A nonzero mode drives the frame plugin: with flip on, the plugin is added, given {flip, 0} and
  // positioned at 0; with flip off, it is positioned at -1. Mode 0 sets the flip through the
  // filter interface instead.
  if (mode) {
    if (flip) {
      const int param[2] = {flip, 0};
      control->AddFramePlugin(kFlipPluginName, 0);
      control->SetFramePluginParam(kFlipPluginName, param);
      control->PositionFramePlugin(kFlipPluginName, 0);
    } else {
      control->PositionFramePlugin(kFlipPluginName, -1);
    }
    return;
  }
  if (auto* flipInterface = CurrentInterface<IFramewickFlip>(IID_IFramewickFlip))
    flipInterface->SetFlip(flip, 0);
}

void CDeviceManager::SetFlicker(int value) {
  if (auto* property = CurrentInterface<IFramewickCameraProperty>(IID_IFramewickCameraProperty))
    property->Set(kCameraPropertyFlicker, value);
}

int CDeviceManager::GetFlicker() {
  auto* property = CurrentInterface<IFramewickCameraProperty>(IID_IFramewickCameraProperty);
  if (!property) return -1;
  // -1 is returned when the interface is missing or Get leaves value unwritten.
  int value = -1;
  property->Get(kCameraPropertyFlicker, &value);
  return value;
}

int CDeviceManager::IsFlickerSupported() {
  auto* property = CurrentInterface<IFramewickCameraProperty>(IID_IFramewickCameraProperty);
  if (!property) return 0;
  int supported = 0;
  property->IsSupported(kCameraPropertyFlicker, &supported);
  return supported;
}

int CDeviceManager::SetShutterSound() {
  // The path, the program folder followed by TakePhoto.wav, is copied into a 520-character buffer.
  WCHAR path[520] = {};
  win32::wcopy(path, 520, win32::programFolder() + QStringLiteral("TakePhoto.wav"));
  auto* sound = CurrentInterface<IFramewickShutterSound>(IID_IFramewickShutterSound);
  return sound ? sound->SetSoundFile(path) : 0;
}

int CDeviceManager::PlayShutterSound() {
  auto* sound = CurrentInterface<IFramewickShutterSound>(IID_IFramewickShutterSound);
  return sound ? sound->Play() : 0;
}

// --- Per-index forwarders ----------------------------------------------------

int CDeviceManager::Command2047(int index) {
  CBaseControl* control = Control(index);
  return control && control->Command2047() == 0 ? 1 : 0;
}

int CDeviceManager::Command2048(int index) {
  CBaseControl* control = Control(index);
  return control && control->Command2048() == 0 ? 1 : 0;
}

int CDeviceManager::Command2049(int index) {
  CBaseControl* control = Control(index);
  return control && control->Command2049() == 0 ? 1 : 0;
}

int CDeviceManager::Command3026(int index, intptr_t value) {
  CAnalogBase* control = AnalogControl(index);
  // A zero value is refused before it reaches the control; a device that is not a CAnalogBase also
  // gives 0.
  if (!control || value == 0) return 0;
  return control->Command3026(value) == 0 ? 1 : 0;
}

int CDeviceManager::Command4039(int index) {
  CBaseControl* control = Control(index);
  // Unlike the other forwarders, this one passes the control's return value through unchanged.
  return control ? control->Command4039() : 0;
}
