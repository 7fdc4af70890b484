/*
 * Builds the engine's list of microphones: synthetic entries first, then the real capture devices
 * that FFmpeg's device library reports, from the PulseAudio sources or, when those yield none,
 * from ALSA's hardware devices. Real names that clash with a name already listed, case ignored,
 * get a numbered suffix. Devices marked lost are remembered by lower-case name, so later refreshes
 * keep them out until configure clears the set. Every method takes m_lock except while the real
 * devices are scanned, and createSource turns an entry into a device-backed or a synthetic source.
 */
#include "AudioCatalog.h"

#include "DeviceMicrophone.h"
#include "SyntheticMicrophone.h"

extern "C" {
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
}

namespace framewick {

namespace {

// Index 0 gets a name of its own; the others are numbered from 2, so i = 1 yields the suffix 2.
QString syntheticName(int i) {
  return i == 0 ? QStringLiteral("Zelo Microphone Array")
                : QStringLiteral("Zelo Microphone %1").arg(i + 1);
}

// The devices one system lists, as (device name, first line of description).
QVector<AudioDeviceInfo> listSystem(const char* system) {
  QVector<AudioDeviceInfo> found;
  const AVInputFormat* format = av_find_input_format(system);
  AVDeviceInfoList* list = nullptr;
  // An unknown system or a failed listing gives an empty result; list is still null then, so
  // nothing needs freeing.
  if (!format || avdevice_list_input_sources(format, nullptr, nullptr, &list) < 0) return found;
  for (int i = 0; i < list->nb_devices; ++i) {
    const AVDeviceInfo* info = list->devices[i];
    AudioDeviceInfo d;
    d.system = QString::fromLatin1(system);
    d.device = QString::fromUtf8(info->device_name);
    // Only the first line of the description is kept, and an empty description falls back to the
    // device name.
    d.name = QString::fromUtf8(info->device_description).section(QLatin1Char('\n'), 0, 0);
    if (d.name.isEmpty()) d.name = d.device;
    found << d;
  }
  avdevice_free_list_devices(&list);
  return found;
}

// A server's sources without the monitors of its outputs; ALSA's hardware
// devices, opened through the plug layer so the format is converted.
QVector<AudioDeviceInfo> microphones(const QVector<AudioDeviceInfo>& listed) {
  QVector<AudioDeviceInfo> kept;
  // Taken by value because an ALSA entry's device name is rewritten before it is kept.
  for (AudioDeviceInfo d : listed) {
    if (d.system == QLatin1String("pulse")) {
      if (d.device.endsWith(QLatin1String(".monitor"))) continue;
    } else {
      if (!d.device.startsWith(QLatin1String("hw:"))) continue;
      // For example "hw:0,0" becomes "plughw:0,0".
      d.device.prepend(QLatin1String("plug"));
    }
    kept << d;
  }
  return kept;
}

}  // namespace

void AudioCatalog::configure(int syntheticCount, bool real) {
  {
    QMutexLocker locker(&m_lock);
    m_syntheticCount = syntheticCount;
    m_real = real;
    // Clearing the lost set brings lost devices back at the refresh below.
    m_lost.clear();
  }
  refresh();
}

QVector<AudioDeviceInfo> AudioCatalog::scanReal() {
  avdevice_register_all();
  QVector<AudioDeviceInfo> found = microphones(listSystem("pulse"));
  // ALSA is asked only when the PulseAudio listing, after dropping monitors, is empty, for example
  // with no server running.
  if (found.isEmpty()) found = microphones(listSystem("alsa"));
  return found;
}

void AudioCatalog::refresh() {
  bool real;
  {
    QMutexLocker locker(&m_lock);
    real = m_real;
  }
  // Looking at the devices may wait for a sound server: not under the lock.
  const QVector<AudioDeviceInfo> found = real ? scanReal() : QVector<AudioDeviceInfo>();
  QMutexLocker locker(&m_lock);
  QVector<AudioDeviceInfo> all;
  // Synthetic entries have an empty system and device, which createSource relies on.
  for (int i = 0; i < m_syntheticCount; ++i) all << AudioDeviceInfo{syntheticName(i), {}, {}};
  QSet<QString> taken;
  for (const AudioDeviceInfo& d : all) taken << d.name.toLower();
  for (AudioDeviceInfo d : found) {
    const QString base = d.name;
    // The set holds lower-case names, so a second "USB Mic" or a "usb mic" becomes "USB Mic (2)",
    // then "(3)", and so on.
    for (int n = 2; taken.contains(d.name.toLower()); ++n)
      d.name = QStringLiteral("%1 (%2)").arg(base).arg(n);
    taken << d.name.toLower();
    all << d;
  }
  // The lost filter runs after naming, so a lost entry is matched by the same suffixed name it had
  // when it was marked.
  m_devices.clear();
  for (const AudioDeviceInfo& d : all) {
    if (!m_lost.contains(d.name.toLower())) m_devices << d;
  }
}

QStringList AudioCatalog::names() const {
  QMutexLocker locker(&m_lock);
  QStringList names;
  for (const AudioDeviceInfo& d : m_devices) names << d.name;
  return names;
}

bool AudioCatalog::find(const QString& name, AudioDeviceInfo* out) const {
  QMutexLocker locker(&m_lock);
  for (const AudioDeviceInfo& d : m_devices) {
    if (d.name.compare(name, Qt::CaseInsensitive) == 0) {
      *out = d;
      return true;
    }
  }
  return false;
}

bool AudioCatalog::markLost(int index) {
  QMutexLocker locker(&m_lock);
  if (index < 0 || index >= m_devices.size()) return false;
  // Stored in lower case, the form that lost() and refresh() compare with.
  m_lost << m_devices[index].name.toLower();
  m_devices.removeAt(index);
  return true;
}

bool AudioCatalog::lost(const QString& name) const {
  QMutexLocker locker(&m_lock);
  return m_lost.contains(name.toLower());
}

std::unique_ptr<AudioSource> AudioCatalog::createSource(const AudioDeviceInfo& device) const {
  if (!device.system.isEmpty())
    return std::make_unique<DeviceMicrophone>(device.system, device.device);
  const QString name = device.name;
  // The lambda keeps this, so the catalog must outlive the synthetic source; the source asks
  // lost() with the name it was created under.
  return std::make_unique<SyntheticMicrophone>([this, name] { return lost(name); });
}

}  // namespace framewick
