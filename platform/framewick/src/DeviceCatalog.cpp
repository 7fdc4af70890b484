/*
 * Builds the engine's numbered camera list from synthetic cameras, cameras scripted by the
 * configuration, or a V4L2 scan, and answers lookups on it. Defaults come from a settings file
 * beside the program, and configure can override them with JSON. rebuild then turns the
 * configuration into shared, immutable DeviceInfo entries, skipping numbers marked lost. Most
 * public methods take m_lock, while loadDefaults, rebuild and realCameras expect it already held.
 * The fillRecord helpers fill the fixed-size records used by the C interface.
 */
#include "DeviceCatalog.h"

#include "SyntheticCamera.h"
#include "V4l2Camera.h"

#include <windows.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include <algorithm>
#include <cstring>

namespace framewick {

namespace {

const char16_t kOutwardMoniker[] =
    u"@device:sw:{860BB310-5D01-11D0-BD3B-00A0C911CE86}\\1 Zelo HD Camera";

QString fromUtf16(const char16_t* text) { return QString::fromUtf16(text); }

// number stays 0 and source SourceSynthetic here; rebuild assigns the real number.
DeviceInfo syntheticCamera(const QString& moniker, const QString& name, QVector<QSize> sizes) {
  DeviceInfo d;
  d.moniker = moniker;
  d.name = name;
  d.sizes = std::move(sizes);
  return d;
}

// Only two-item [width, height] arrays count; other elements are skipped. For example,
// [[640,480],[1]] gives just 640x480.
QVector<QSize> sizesFromJson(const QJsonArray& array) {
  QVector<QSize> sizes;
  for (const QJsonValue& v : array) {
    const QJsonArray pair = v.toArray();
    if (pair.size() == 2) sizes << QSize(pair[0].toInt(), pair[1].toInt());
  }
  return sizes;
}

}  // namespace

// First pass: the smallest-area size that covers the request on both sides. With 640x480, 1280x720
// and 1920x1080, a request for 800x600 gives 1280x720. Areas are compared in 64 bits to avoid
// overflow.
QSize DeviceInfo::sourceSizeFor(QSize size) const {
  QSize best;
  for (const QSize& s : sizes) {
    const bool holds = size.width() <= s.width() && size.height() <= s.height();
    if (holds &&
        (best.isEmpty() || qint64(s.width()) * s.height() < qint64(best.width()) * best.height()))
      best = s;
  }
  // Fallback for requests no size covers. With 640x480 and 1280x720, a request for 720x1280 has
  // area 921600, which is no more than 1280x720's, and both sides are at most 1280, so 1280x720 is
  // returned.
  if (!best.isEmpty()) return best;
  const QSize top = largest();
  const int longSide = qMax(top.width(), top.height());
  const bool scalable =
      qint64(size.width()) * size.height() <= qint64(top.width()) * top.height() &&
      size.width() <= longSide && size.height() <= longSide;
  return scalable ? top : QSize();
}

// Starts from the invalid QSize, whose area computes as 1. An empty list therefore returns an
// invalid size, and sourceSizeFor then returns an empty QSize.
QSize DeviceInfo::largest() const {
  QSize best;
  for (const QSize& s : sizes) {
    if (qint64(s.width()) * s.height() > qint64(best.width()) * best.height()) best = s;
  }
  return best;
}

// The lock is taken because loadDefaults and rebuild require it. m_audio is not configured here.
DeviceCatalog::DeviceCatalog() {
  QMutexLocker locker(&m_lock);
  loadDefaults();
  rebuild();
}

void DeviceCatalog::loadDefaults() {
  m_synthetic = {
      syntheticCamera(fromUtf16(kInwardMoniker), QStringLiteral("Zelo VGA Camera"),
                      {{320, 240}, {640, 480}, {1280, 720}}),
      syntheticCamera(fromUtf16(kOutwardMoniker), QStringLiteral("Zelo HD Camera"),
                      {{640, 480}, {1280, 720}, {1920, 1080}, {2592, 1944}}),
  };
  m_audioCount = 1;
  m_realAudio = true;
  m_flipPlugin = fromUtf16(kFlipPluginName);
  // Clearing m_lost is what brings devices marked lost back at the next configuration.
  m_lost.clear();
  // The engine's own settings beside the program.
  QSettings settings(win32::programFolder() + QStringLiteral("Framewick.conf"),
                     QSettings::IniFormat);
  m_useV4l2 = settings.value(QStringLiteral("Cameras/UseV4l2"), true).toBool();
  m_listSyntheticWithReal =
      settings.value(QStringLiteral("Cameras/ListSyntheticWithReal"), false).toBool();
  m_scripted = false;
  m_scriptedCameras.clear();
  m_v4l2Root =
      settings.value(QStringLiteral("Cameras/V4l2Root"), QStringLiteral("/dev")).toString();
}

bool DeviceCatalog::configure(const QByteArray& json) {
  QMutexLocker locker(&m_lock);
  loadDefaults();
  // Empty or whitespace-only text keeps the defaults just loaded.
  if (!json.trimmed().isEmpty()) {
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    // Text that is not a JSON object still rebuilds and configures audio from the defaults, acting
    // as a reset, but returns false.
    if (!doc.isObject()) {
      rebuild();
      m_audio.configure(m_audioCount, m_realAudio);
      return false;
    }
    const QJsonObject o = doc.object();
    // The synthetic list is replaced only when "cameras" is present; an empty array leaves no
    // synthetic cameras.
    if (o.contains(QLatin1String("cameras"))) {
      m_synthetic.clear();
      for (const QJsonValue& v : o.value(QLatin1String("cameras")).toArray()) {
        const QJsonObject c = v.toObject();
        m_synthetic << syntheticCamera(c.value(QLatin1String("moniker")).toString(),
                                       c.value(QLatin1String("name")).toString(),
                                       sizesFromJson(c.value(QLatin1String("sizes")).toArray()));
      }
    }
    // Each key falls back to its current value when it is absent or of the wrong JSON type.
    m_audioCount = o.value(QLatin1String("audioDevices")).toInt(m_audioCount);
    m_realAudio = o.value(QLatin1String("realAudio")).toBool(m_realAudio);
    m_useV4l2 = o.value(QLatin1String("v4l2")).toBool(m_useV4l2);
    m_v4l2Root = o.value(QLatin1String("v4l2Root")).toString(m_v4l2Root);
    m_listSyntheticWithReal =
        o.value(QLatin1String("listSyntheticWithReal")).toBool(m_listSyntheticWithReal);
    m_flipPlugin = o.value(QLatin1String("flipPlugin")).toString(m_flipPlugin);
    // The key's presence alone turns scripting on, so "v4l2Devices": [] means no real cameras and
    // no scan.
    m_scripted = o.contains(QLatin1String("v4l2Devices"));
    for (const QJsonValue& v : o.value(QLatin1String("v4l2Devices")).toArray()) {
      const QJsonObject c = v.toObject();
      const QString bus = c.value(QLatin1String("bus")).toString();
      m_scriptedCameras << realCamera(
          c.value(QLatin1String("name")).toString(), bus,
          sizesFromJson(c.value(QLatin1String("sizes")).toArray()),
          builtInByBus(bus, c.value(QLatin1String("removable")).toString()));
    }
  }
  rebuild();
  m_audio.configure(m_audioCount, m_realAudio);
  return true;
}

// Audio is refreshed after the lock is released. Numbers marked lost stay excluded.
void DeviceCatalog::refresh() {
  {
    QMutexLocker locker(&m_lock);
    rebuild();
  }
  m_audio.refresh();
}

QVector<DeviceInfo> DeviceCatalog::realCameras() const {
  // Scripted cameras take precedence over scanning; with V4L2 off and nothing scripted, there are
  // no real cameras.
  if (m_scripted) return m_scriptedCameras;
  return m_useV4l2 ? V4l2Camera::scan(m_v4l2Root) : QVector<DeviceInfo>();
}

// The synthetic cameras stand in only when no real camera is found (or
// when the settings keep them beside the real ones). Without them the
// first built-in real camera takes the inward role: it carries the inward
// moniker and comes first; the others are outward.
void DeviceCatalog::rebuild() {
  QVector<DeviceInfo> found;
  QVector<DeviceInfo> real = realCameras();
  if (real.isEmpty() || m_listSyntheticWithReal) {
    for (DeviceInfo d : m_synthetic) {
      // The comparison ignores case, matching how find looks monikers up.
      d.inward = d.moniker.compare(fromUtf16(kInwardMoniker), Qt::CaseInsensitive) == 0;
      found << d;
    }
  } else {
    const auto builtIn =
        std::find_if(real.begin(), real.end(), [](const DeviceInfo& d) { return d.builtIn; });
    if (builtIn != real.end()) {
      DeviceInfo inward = *builtIn;
      // The built-in camera is erased before being prepended, so it appears once, at the front.
      real.erase(builtIn);
      inward.moniker = fromUtf16(kInwardMoniker);
      inward.inward = true;
      real.prepend(inward);
    }
  }
  // In the synthetic branch this appends real cameras only when listSyntheticWithReal is set. They
  // then follow the synthetic ones, and none takes the inward moniker.
  found << real;
  // Numbers are given by position before lost ones are filtered. Losing 1 out of 0, 1, 2 leaves 0
  // and 2, so byNumber lookups of the others do not shift.
  int number = 0;
  for (DeviceInfo& d : found) d.number = number++;
  m_devices.clear();
  for (const DeviceInfo& d : found) {
    // Entries are const copies, so a DevicePtr held elsewhere keeps its data after a later
    // rebuild.
    if (!m_lost.contains(d.number)) m_devices << std::make_shared<const DeviceInfo>(d);
  }
}

QVector<DevicePtr> DeviceCatalog::devices() const {
  QMutexLocker locker(&m_lock);
  return m_devices;
}

// Takes no lock of its own and answers from m_audio directly.
QStringList DeviceCatalog::audioDevices() const { return m_audio.names(); }

// Linear, case-insensitive search; returns nullptr when the device is absent or marked lost.
DevicePtr DeviceCatalog::find(const QString& moniker) const {
  QMutexLocker locker(&m_lock);
  for (const DevicePtr& d : m_devices) {
    if (d->moniker.compare(moniker, Qt::CaseInsensitive) == 0) return d;
  }
  return nullptr;
}

DevicePtr DeviceCatalog::byNumber(int number) const {
  QMutexLocker locker(&m_lock);
  for (const DevicePtr& d : m_devices) {
    if (d->number == number) return d;
  }
  return nullptr;
}

QString DeviceCatalog::flipPluginName() const {
  QMutexLocker locker(&m_lock);
  return m_flipPlugin;
}

void DeviceCatalog::markLost(int number) {
  QMutexLocker locker(&m_lock);
  m_lost.insert(number);
  rebuild();
}

// Any source other than SourceV4l2 becomes a SyntheticCamera keyed by the device number.
std::unique_ptr<CameraSource> DeviceCatalog::createSource(const DeviceInfo& device) const {
  if (device.source == SourceV4l2) return std::make_unique<V4l2Camera>(device);
  return std::make_unique<SyntheticCamera>(device.number);
}

void DeviceCatalog::fillRecord(const DeviceInfo& device, VideoDeviceRecord* record) {
  // The record is zeroed first; names are cut to 255 characters for the 256-unit fields.
  std::memset(record, 0, sizeof(*record));
  win32::wcopy(reinterpret_cast<WCHAR*>(record->moniker), 256, device.moniker.left(255));
  win32::wcopy(reinterpret_cast<WCHAR*>(record->friendlyName), 256, device.name.left(255));
  record->audioInput = 0;
  record->deviceClass = ClassWebcam;
  record->deviceNumber = device.number;
  record->source = device.source;
  record->capabilityWord = CapabilityCanUseAudio;
  record->ownAudio = 0;
}

// Both name fields carry the same text, and a single input numbered 0 is described.
void DeviceCatalog::fillRecord(const QString& name, int number, AudioDeviceRecord* record) {
  std::memset(record, 0, sizeof(*record));
  win32::wcopy(reinterpret_cast<WCHAR*>(record->name), 256, name.left(255));
  win32::wcopy(reinterpret_cast<WCHAR*>(record->secondName), 256, name.left(255));
  record->inputNumber = number;
  record->pairing = 0;
  record->inputs[0].number = 0;
  win32::wcopy(reinterpret_cast<WCHAR*>(record->inputs[0].name), 128, QStringLiteral("Microphone"));
}

}  // namespace framewick
