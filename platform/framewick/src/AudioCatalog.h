// The microphones the engine offers: synthetic ones (the first is always
// there) and the machine's capture devices, found through FFmpeg's device
// library: the sources of a running PulseAudio or PipeWire server, else
// the ALSA cards. Listed by their desktop names. Thread-safe.
#pragma once

#include "AudioSource.h"

#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

namespace framewick {

struct AudioDeviceInfo {
  QString name;    // the desktop name, unique in the list
  QString system;  // "alsa" or "pulse"; empty for a synthetic microphone
  QString device;  // the device's name for its system
};

class AudioCatalog {
 public:
  // syntheticCount synthetic microphones, then the real ones when wanted.
  void configure(int syntheticCount, bool real);
  void refresh();

  QStringList names() const;
  bool find(const QString& name, AudioDeviceInfo* out) const;  // case ignored
  // Takes the device at this index away until the next configuration: it
  // leaves the list and its open sources fail. False when there is none.
  bool markLost(int index);
  bool lost(const QString& name) const;

  std::unique_ptr<AudioSource> createSource(const AudioDeviceInfo& device) const;

 private:
  static QVector<AudioDeviceInfo> scanReal();

  mutable QMutex m_lock;
  int m_syntheticCount = 1;
  bool m_real = true;
  QSet<QString> m_lost;
  QVector<AudioDeviceInfo> m_devices;
};

}  // namespace framewick
