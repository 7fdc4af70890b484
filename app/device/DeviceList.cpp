/*
 * Keeps the enumerated video records, each paired with the control object created when it is
 * opened, plus a flat array of audio records and a set of option values that are pushed into a
 * control when it opens. SetVideoDevices and SetAudioDevices replace the arrays. OpenDevice finds
 * the first unopened entry that matches, builds a control through CreateControl, configures it
 * from the stored options and opens it. Entries own their controls: ReleaseControl and
 * ClearVideoDevices delete them, and the destructor frees entries, audio records and the copied
 * option buffers. The option setters only store values, so they must be called before OpenDevice
 * to take effect.
 */
#include "DeviceList.h"

#include "AnalogTuner.h"
#include "ControlCommands.h"
#include "DV.h"
#include "DigitalTuner.h"
#include "Grabwell.h"
#include "WebCam.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Returns a malloc'd copy that must be released with std::free. Null data, a non-positive length
// or a failed malloc all yield nullptr, so callers test the result rather than the length.
void* copyBuffer(const void* data, int length) {
  if (!data || length <= 0) return nullptr;
  void* copy = std::malloc(static_cast<size_t>(length));
  if (copy) std::memcpy(copy, data, static_cast<size_t>(length));
  return copy;
}

}  // namespace

CDeviceList::CDeviceList() = default;

// ClearVideoDevices runs first because it deletes each entry's control before it deletes the entry
// array.
CDeviceList::~CDeviceList() {
  ClearVideoDevices();
  delete[] m_audioRecords;
  FreeOptionBuffers();
}

int CDeviceList::SetVideoDevices(const VideoDeviceRecord* records, int count) {
  if (!records || count < 1) return 0;
  // Controls from the previous list are deleted here, so pointers handed out earlier by OpenDevice
  // or GetControl no longer point at live objects after a replacement.
  ClearVideoDevices();
  m_videoEntries = new (std::nothrow) VideoDeviceEntry[count];
  if (!m_videoEntries) return 0;
  for (int i = 0; i < count; ++i) {
    m_videoEntries[i].record = records[i];
    // copyMark is zeroed on every stored copy. A null control marks the entry as not open, which
    // OpenDevice relies on.
    m_videoEntries[i].record.copyMark = 0;
    m_videoEntries[i].control = nullptr;
  }
  m_videoCount = count;
  return 1;
}

int CDeviceList::SetAudioDevices(const AudioDeviceRecord* records, int count) {
  if (!records || count < 1) return 0;
  // The old array is dropped and the count reset before allocating, so a failed allocation (3)
  // leaves an empty list rather than a stale one.
  delete[] m_audioRecords;
  m_audioCount = 0;
  m_audioRecords = new (std::nothrow) AudioDeviceRecord[count];
  if (!m_audioRecords) return 3;
  // The records are copied as raw bytes; a 3-record input copies 3 * sizeof(AudioDeviceRecord)
  // bytes.
  std::memcpy(m_audioRecords, records, sizeof(AudioDeviceRecord) * static_cast<size_t>(count));
  m_audioCount = count;
  return 1;
}

void CDeviceList::ClearVideoDevices() {
  // Controls are deleted before the array because the entries are the only place that holds them.
  for (int i = 0; i < m_videoCount; ++i) delete m_videoEntries[i].control;
  delete[] m_videoEntries;
  m_videoEntries = nullptr;
  m_videoCount = 0;
}

// Picks the control class by testing the record in a fixed order: digital tuner, analog tuner or
// analog capture, DV, otherwise webcam. Only the DV path reports an allocation failure through
// result (3); the other paths return null and leave result as it was.
CBaseControl* CDeviceList::CreateControl(VideoDeviceEntry& entry, int* result) {
  const VideoDeviceRecord* record = &entry.record;
  if (GrabwellIsDigitalTuner(record)) return new (std::nothrow) CDigitalTuner;
  if (GrabwellIsAnalogTuner(record) || GrabwellIsAnalogCapture(record))
    return new (std::nothrow) CAnalogTuner;
  if (GrabwellIsDVDevice(record)) {
    CDV* dv = new (std::nothrow) CDV;
    if (!dv) {
      *result = 3;
      return nullptr;
    }
    // The stored DV option is pushed only for plain DV devices, not for the DV variant.
    if (!GrabwellIsDVVariant(record)) dv->Command3055(m_dvOption);
    return dv;
  }
  return new (std::nothrow) CWebCam;
}

int CDeviceList::OpenDevice(const VideoDeviceRecord* record, const AudioDeviceRecord* audio,
                            UINT message, HWND owner, CBaseControl** out) {
  if (!record) return 2;
  if (!m_videoEntries || m_videoCount == 0) return 1;
  int index = -1;
  // The loop stops at the first match. Entries that already hold a control are skipped, so opening
  // the same record twice picks another matching entry if one exists, and otherwise returns 1.
  for (int i = 0; i < m_videoCount && index < 0; ++i) {
    const VideoDeviceEntry& entry = m_videoEntries[i];
    if (!entry.control &&
        GrabwellMatchDevice(record, entry.record.moniker, entry.record.friendlyName))
      index = i;
  }
  if (index < 0) return 1;

  VideoDeviceEntry& entry = m_videoEntries[index];
  int result = 1;
  CBaseControl* control = CreateControl(entry, &result);
  // The control is stored even when it is null and even if Open fails below, so ReleaseControl can
  // later find and delete it.
  entry.control = control;
  if (control) {
    const VideoDeviceRecord* own = &entry.record;
    // Configuration runs in this order before Open: Initialize, the stored 2073 option, owner
    // window and notify message, then the tuner- and capability-specific commands.
    control->Initialize();
    control->Command2073(m_option2073);
    control->SetOwnerWindow(owner);
    control->SetNotifyMessage(message);
    if (GrabwellIsDigitalTuner(own)) ControlCommands::Command4027(*control, m_option4027);
    if (GrabwellHasCapability(own)) {
      // Passes the address of the list's own m_buffers member, whose address stays fixed for the
      // list's lifetime.
      ControlCommands::Command4018(*control, reinterpret_cast<intptr_t>(&m_buffers));
      int flags = control->GetOptionFlags();
      // Only bits 512 and 1024 are changed, from the values stored by SetOptionBits; the other
      // flags stay as the control reported them.
      flags = GrabwellSetFlag(flags, 512, m_bit512On);
      flags = GrabwellSetFlag(flags, 1024, m_bit1024On);
      control->SetOptionFlags(flags);
    }
    result = control->Open(record, audio);
    // When the record has no audio link of its own, the chosen audio device's link is forwarded
    // after Open.
    if (own->audioLink == 0 && audio) ControlCommands::Command3015(*control, audio->link);
    // m_currentIndex moves only when a control was created, so GetCurrentControl keeps returning
    // the previous entry's control when creation fails.
    m_currentIndex = index;
  }
  // With an out pointer the return is 0 even when creation or Open failed, so the caller must
  // check *out. Without one, the value from Open, or 1 or 3 from creation, is returned.
  if (out) {
    *out = control;
    return 0;
  }
  return result;
}

// Only a control held by one of the entries is deleted (1); any other pointer is left alone (0).
int CDeviceList::ReleaseControl(CBaseControl* control) {
  if (!control || !m_videoEntries) return 0;
  for (int i = 0; i < m_videoCount; ++i) {
    if (m_videoEntries[i].control == control) {
      delete control;
      m_videoEntries[i].control = nullptr;
      return 1;
    }
  }
  return 0;
}

CBaseControl* CDeviceList::GetCurrentControl() const { return GetControl(m_currentIndex); }

CBaseControl* CDeviceList::GetControl(int index) const {
  if (!m_videoEntries || index < 0 || index >= m_videoCount) return nullptr;
  return m_videoEntries[index].control;
}

// Returns the control of the first matching entry. That control may be null if the entry is not
// open, even when a later matching entry is open.
CBaseControl* CDeviceList::FindControl(const VideoDeviceRecord* record) const {
  for (int i = 0; i < m_videoCount; ++i) {
    const VideoDeviceEntry& entry = m_videoEntries[i];
    if (GrabwellMatchDevice(record, entry.record.moniker, entry.record.friendlyName))
      return entry.control;
  }
  return nullptr;
}

int CDeviceList::DispatchEvent(LPARAM lParam, DeviceEventCallback callback) {
  for (int i = 0; i < m_videoCount; ++i) {
    CBaseControl* control = m_videoEntries[i].control;
    // Every open control receives the same lParam, together with its own pointer passed as an
    // integer.
    if (control) control->DispatchEvent(lParam, reinterpret_cast<intptr_t>(control), callback);
  }
  return 0;
}

int CDeviceList::GetDevice(int index, VideoDeviceRecord** out) {
  if (!out) return 2;
  *out = nullptr;
  if (index < 0 || index >= m_videoCount) return 1;
  *out = &m_videoEntries[index].record;
  return 0;
}

int CDeviceList::GetAudioDevice(int index, AudioDeviceRecord** out) {
  if (!out) return 2;
  *out = nullptr;
  if (index < 0 || index >= m_audioCount) return 2;
  *out = &m_audioRecords[index];
  return 0;
}

int CDeviceList::FindVideoIndex(const VideoDeviceRecord* record) const {
  if (!record) return -1;
  for (int i = 0; i < m_videoCount; ++i)
    if (GrabwellMatchVideoEntry(record, &m_videoEntries[i])) return i;
  return -1;
}

// Returns -1 for a null record or an empty audio list, but m_audioCount, one past the last valid
// index, when no record matches; callers must range-check the result.
int CDeviceList::FindAudioIndex(const VideoDeviceRecord* record) const {
  if (!record || m_audioCount == 0) return -1;
  for (int i = 0; i < m_audioCount; ++i)
    if (GrabwellMatchAudioEntry(record, &m_audioRecords[i], m_audioRecords[i].secondName)) return i;
  return m_audioCount;
}

int CDeviceList::SetDVOption(int value) {
  m_dvOption = value;
  return 0;
}

int CDeviceList::SetOption2073(int value) {
  m_option2073 = value;
  return 0;
}

int CDeviceList::SetOptionBits(int bit512On, int bit1024On) {
  m_bit512On = bit512On;
  m_bit1024On = bit1024On;
  return 0;
}

int CDeviceList::SetOption4027(int value) {
  m_option4027 = value;
  return 0;
}

int CDeviceList::SetOptionBuffers(const OptionBufferPairs* pairs) {
  if (!pairs) return 2;
  FreeOptionBuffers();
  // Each buffer is copied independently; a null or empty source leaves that pair as (nullptr, 0)
  // without affecting the other pair.
  m_buffers.first = copyBuffer(pairs->first, pairs->firstLength);
  m_buffers.firstLength = m_buffers.first ? pairs->firstLength : 0;
  m_buffers.second = copyBuffer(pairs->second, pairs->secondLength);
  m_buffers.secondLength = m_buffers.second ? pairs->secondLength : 0;
  return 0;
}

void CDeviceList::FreeOptionBuffers() {
  std::free(m_buffers.first);
  std::free(m_buffers.second);
  // The pointers are reset after freeing so that a later call, such as the one in the destructor,
  // does not free them again.
  m_buffers = {nullptr, 0, nullptr, 0};
}
