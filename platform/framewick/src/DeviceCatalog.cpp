#include "DeviceCatalog.h"

#include "SyntheticCamera.h"
#include "V4l2Camera.h"

#include <windows.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include <cstring>

namespace framewick {

namespace {

const char16_t kOutwardMoniker[] =
    u"@device:sw:{860BB310-5D01-11D0-BD3B-00A0C911CE86}\\1 Zelo HD Camera";

QString fromUtf16(const char16_t* text) {
  return QString::fromUtf16(text);
}

DeviceInfo syntheticCamera(const QString& moniker, const QString& name, QVector<QSize> sizes) {
  DeviceInfo d;
  d.moniker = moniker;
  d.name = name;
  d.sizes = std::move(sizes);
  return d;
}

QVector<QSize> sizesFromJson(const QJsonArray& array) {
  QVector<QSize> sizes;
  for (const QJsonValue& v : array) {
    const QJsonArray pair = v.toArray();
    if (pair.size() == 2) sizes << QSize(pair[0].toInt(), pair[1].toInt());
  }
  return sizes;
}

}  // namespace

bool DeviceInfo::fits(QSize size) const {
  for (const QSize& s : sizes) {
    if (size.width() <= s.width() && size.height() <= s.height()) return true;
  }
  return false;
}

QSize DeviceInfo::largest() const {
  QSize best;
  for (const QSize& s : sizes) {
    if (qint64(s.width()) * s.height() > qint64(best.width()) * best.height()) best = s;
  }
  return best;
}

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
  m_lost.clear();
  // The engine's own settings beside the program.
  QSettings settings(win32::programFolder() + QStringLiteral("Framewick.conf"),
                     QSettings::IniFormat);
  m_useV4l2 = settings.value(QStringLiteral("Cameras/UseV4l2"), true).toBool();
  m_listSyntheticWithReal =
      settings.value(QStringLiteral("Cameras/ListSyntheticWithReal"), true).toBool();
  m_v4l2Root = settings.value(QStringLiteral("Cameras/V4l2Root"), QStringLiteral("/dev"))
                   .toString();
}

bool DeviceCatalog::configure(const QByteArray& json) {
  QMutexLocker locker(&m_lock);
  loadDefaults();
  if (!json.trimmed().isEmpty()) {
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    if (!doc.isObject()) {
      rebuild();
      m_audio.configure(m_audioCount, m_realAudio);
      return false;
    }
    const QJsonObject o = doc.object();
    if (o.contains(QLatin1String("cameras"))) {
      m_synthetic.clear();
      for (const QJsonValue& v : o.value(QLatin1String("cameras")).toArray()) {
        const QJsonObject c = v.toObject();
        m_synthetic << syntheticCamera(c.value(QLatin1String("moniker")).toString(),
                                       c.value(QLatin1String("name")).toString(),
                                       sizesFromJson(c.value(QLatin1String("sizes")).toArray()));
      }
    }
    m_audioCount = o.value(QLatin1String("audioDevices")).toInt(m_audioCount);
    m_realAudio = o.value(QLatin1String("realAudio")).toBool(m_realAudio);
    m_useV4l2 = o.value(QLatin1String("v4l2")).toBool(m_useV4l2);
    m_v4l2Root = o.value(QLatin1String("v4l2Root")).toString(m_v4l2Root);
    m_listSyntheticWithReal =
        o.value(QLatin1String("listSyntheticWithReal")).toBool(m_listSyntheticWithReal);
    m_flipPlugin = o.value(QLatin1String("flipPlugin")).toString(m_flipPlugin);
  }
  rebuild();
  m_audio.configure(m_audioCount, m_realAudio);
  return true;
}

void DeviceCatalog::refresh() {
  {
    QMutexLocker locker(&m_lock);
    rebuild();
  }
  m_audio.refresh();
}

void DeviceCatalog::rebuild() {
  QVector<DeviceInfo> found;
  int number = 0;
  for (DeviceInfo d : m_synthetic) {
    d.number = number++;
    d.inward = d.moniker.compare(fromUtf16(kInwardMoniker), Qt::CaseInsensitive) == 0;
    found << d;
  }
  const QVector<DeviceInfo> real = m_useV4l2 ? V4l2Camera::scan(m_v4l2Root) : QVector<DeviceInfo>();
  if (!real.isEmpty() && !m_listSyntheticWithReal) found.clear();
  for (DeviceInfo d : real) {
    d.number = number++;
    found << d;
  }
  m_devices.clear();
  for (const DeviceInfo& d : found) {
    if (!m_lost.contains(d.number)) m_devices << std::make_shared<const DeviceInfo>(d);
  }
}

QVector<DevicePtr> DeviceCatalog::devices() const {
  QMutexLocker locker(&m_lock);
  return m_devices;
}

QStringList DeviceCatalog::audioDevices() const { return m_audio.names(); }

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

std::unique_ptr<CameraSource> DeviceCatalog::createSource(const DeviceInfo& device) const {
  if (device.source == SourceV4l2) return std::make_unique<V4l2Camera>(device.path);
  return std::make_unique<SyntheticCamera>(device.number);
}

void DeviceCatalog::fillRecord(const DeviceInfo& device, VideoDeviceRecord* record) {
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
