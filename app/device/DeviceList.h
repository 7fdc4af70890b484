// The enumerated capture devices and the control object of each opened one.
// Devices are addressed by their index among the video entries. No lock:
// used from the GUI thread and, while a photo is saved, the page's worker.
#pragma once

#include "BaseControl.h"
#include "DeviceRecords.h"

// Two (buffer, length) pairs handed to the engine with command 4018.
struct OptionBufferPairs {
  void* first;
  int firstLength;
  void* second;
  int secondLength;
};

class CDeviceList {
 public:
  CDeviceList();
  virtual ~CDeviceList();

  // Replaces the entries with copies of the records (1), or 0 for null or
  // count < 1; an allocation failure leaves no entries (0).
  int SetVideoDevices(const VideoDeviceRecord* records, int count);
  // Replaces the audio records (1); 0 for null or count < 1; 3 when the
  // allocation fails (then there are none).
  int SetAudioDevices(const AudioDeviceRecord* records, int count);
  void ClearVideoDevices();

  // Opens the first closed entry that matches record: 2 for a null record,
  // 1 when nothing matches; with out, stores the control (maybe null), 0.
  int OpenDevice(const VideoDeviceRecord* record, const AudioDeviceRecord* audio, UINT message,
                 HWND owner, CBaseControl** out);
  int ReleaseControl(CBaseControl* control);
  CBaseControl* GetCurrentControl() const;
  CBaseControl* GetControl(int index) const;
  CBaseControl* FindControl(const VideoDeviceRecord* record) const;
  int DispatchEvent(LPARAM lParam, DeviceEventCallback callback);

  // 2 for a null out; 1 (out null) for an index out of range; else 0.
  int GetDevice(int index, VideoDeviceRecord** out);
  int GetVideoCount() const { return m_videoCount; }
  int GetAudioCount() const { return m_audioCount; }
  // 2 (out null) for a null out or an index out of range; else 0.
  int GetAudioDevice(int index, AudioDeviceRecord** out);
  int FindVideoIndex(const VideoDeviceRecord* record) const;
  int FindAudioIndex(const VideoDeviceRecord* record) const;

  int SetDVOption(int value);
  int GetDVOption() const { return m_dvOption; }
  int SetOption2073(int value);
  int SetOptionBits(int bit512On, int bit1024On);
  int SetOption4027(int value);
  // Copies both buffers into buffers the list owns; 2 for null.
  int SetOptionBuffers(const OptionBufferPairs* pairs);

 private:
  CDeviceList(const CDeviceList&) = delete;
  CDeviceList& operator=(const CDeviceList&) = delete;

  CBaseControl* CreateControl(VideoDeviceEntry& entry, int* result);
  void FreeOptionBuffers();

  VideoDeviceEntry* m_videoEntries = nullptr;
  int m_videoCount = 0;
  AudioDeviceRecord* m_audioRecords = nullptr;
  int m_audioCount = 0;
  int m_currentIndex = 0;
  int m_dvOption = 0;
  int m_option2073 = 0;
  int m_bit512On = 0;
  int m_bit1024On = 0;
  int m_option4027 = 0;
  OptionBufferPairs m_buffers = {nullptr, 0, nullptr, 0};
};
