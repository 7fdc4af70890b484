#ifndef ZELO_SKINPAINTER_H
#define ZELO_SKINPAINTER_H

#include <QtCore/QList>
#include <QtCore/QSize>
#include <QtCore/QString>

#include <functional>

class QPainter;
class QRectF;

// Paints the skin images of the camera program's forms: one flat, dark
// theme with a single blue accent. Each image has a resource prefix (the
// qrc group), a path below it and a size.
class SkinPainter {
 public:
  struct Image {
    QString prefix;  // "WebCam", "Common", ...
    QString path;    // "UI Resources/Camera/camera_normal.png"
    QSize size;
    std::function<void(QPainter&, const QRectF&)> paint;
  };

  SkinPainter();

  const QList<Image>& images() const { return m_images; }

  // Writes every image under outputDir/<prefix>/<path> and a resource
  // collection file at qrcPath naming them. Returns false on the first
  // file that cannot be written.
  bool writeAll(const QString& outputDir, const QString& qrcPath) const;

 private:
  void add(const char* prefix, const char* path, int width, int height,
           std::function<void(QPainter&, const QRectF&)> paint);
  void addCommon();
  void addFirstSetting();
  void addSettings();
  void addTitleBar();
  void addCamera();
  void addHomeScreen();

  QList<Image> m_images;
};

#endif
