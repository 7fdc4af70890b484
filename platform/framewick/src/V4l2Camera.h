// A real camera: a V4L2 capture node, found with plain ioctls and read
// through libavdevice in the formats it offers (YUYV or MJPEG), converted to
// the engine's YUY2 frames at the size the engine asks for.
#pragma once

#include "CameraSource.h"

#include <QString>
#include <QVector>

#include <memory>

namespace framewick {

struct DeviceInfo;

// Whether V4L2's bus information (and, for USB, the port's "removable"
// word) tells of a camera built into the machine: one on the board's own
// bus, or on a USB port the firmware calls fixed.
bool builtInByBus(const QString& bus, const QString& removable);
// The catalogue entry of a real camera (without its device node).
DeviceInfo realCamera(const QString& name, const QString& bus, const QVector<QSize>& sizes,
                      bool builtIn);

class V4l2Camera : public CameraSource {
 public:
  // Runs the device at the size it can deliver a wanted size from and
  // scales its pictures to the wanted size.
  explicit V4l2Camera(const DeviceInfo& device);
  ~V4l2Camera() override;

  // Capture nodes under root ("video*"), with their discrete frame sizes.
  static QVector<DeviceInfo> scan(const QString& root);

  bool start(QSize size) override;
  void stop() override;
  bool paced() const override { return true; }
  bool read(Frame& frame) override;

 private:
  struct Private;
  std::unique_ptr<Private> d;
};

}  // namespace framewick
