// The cameras and microphones the engine offers: synthetic ones from the
// configuration, real V4L2 cameras found on the machine. Process-wide.
#pragma once

#include "AudioCatalog.h"
#include "CameraSource.h"
#include "framewick/Framewick.h"

#include <QMutex>
#include <QSet>
#include <QSize>
#include <QString>
#include <QVector>

#include <memory>

namespace framewick {

struct DeviceInfo {
  int number = 0;  // the engine's ordinal, stable while the catalog stands
  QString moniker;
  QString name;
  DeviceSource source = SourceSynthetic;
  QString path;  // the device node of a real camera
  QVector<QSize> sizes;
  bool inward = false;
  bool builtIn = false;  // a real camera built into the machine

  // The size the camera runs at to deliver size: the smallest of its sizes
  // that holds it (the picture is scaled down), else the largest when size
  // has no more pixels than that and neither side is longer than its
  // longer side (the picture is scaled, as a camera's scaler would); an
  // empty size when the camera cannot deliver it.
  QSize sourceSizeFor(QSize size) const;
  QSize largest() const;
};

using DevicePtr = std::shared_ptr<const DeviceInfo>;

class DeviceCatalog {
 public:
  DeviceCatalog();

  // Configuration from JSON text (see FramewickTest.h); empty restores the
  // default. False for text that is not a JSON object.
  bool configure(const QByteArray& json);
  // Looks at the machine again.
  void refresh();

  QVector<DevicePtr> devices() const;
  QStringList audioDevices() const;
  AudioCatalog& audio() { return m_audio; }
  DevicePtr find(const QString& moniker) const;  // case ignored
  DevicePtr byNumber(int number) const;
  QString flipPluginName() const;

  // Takes the device out of the list until the next configuration.
  void markLost(int number);

  std::unique_ptr<CameraSource> createSource(const DeviceInfo& device) const;
  static void fillRecord(const DeviceInfo& device, VideoDeviceRecord* record);
  static void fillRecord(const QString& name, int number, AudioDeviceRecord* record);

 private:
  void loadDefaults();                      // m_lock held
  void rebuild();                           // m_lock held
  QVector<DeviceInfo> realCameras() const;  // m_lock held

  mutable QMutex m_lock;
  // Configuration, guarded by m_lock.
  QVector<DeviceInfo> m_synthetic;
  int m_audioCount = 1;
  bool m_realAudio = true;
  bool m_useV4l2 = true;
  bool m_listSyntheticWithReal = false;
  QString m_v4l2Root;
  bool m_scripted = false;                // the real cameras come from the configuration
  QVector<DeviceInfo> m_scriptedCameras;  // (tests: a device list without devices)
  QString m_flipPlugin;
  QSet<int> m_lost;
  // Result, guarded by m_lock.
  QVector<DevicePtr> m_devices;
  AudioCatalog m_audio;
};

}  // namespace framewick
