/*
 * Decodes stored BMP bytes into pixmaps, and scales images into BMP bytes for storage.
 */
#include "ModelThumbnails.h"

#include <QBuffer>

namespace modelthumbs {

QPixmap photoThumbnail(const QByteArray& bmpBytes)
{
  QPixmap pixmap;
  // Empty bytes give a null pixmap with no decode attempt; bytes that fail to decode also leave it
  // null.
  if (!bmpBytes.isEmpty())
    pixmap.loadFromData(bmpBytes, "BMP");
  return pixmap;
}

QPixmap videoRowThumbnail(const QByteArray& bmpBytes)
{
  return photoThumbnail(bmpBytes);
}

QByteArray bmpFitted(const QImage& picture, const QSize& box)
{
  if (picture.isNull() || box.isEmpty())
    return QByteArray();
  // Example: a 400x300 picture in a 160x160 box becomes 160x120. RGB888 drops any alpha channel,
  // so the BMP holds 24-bit pixels.
  const QImage fitted = picture.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_RGB888);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  fitted.save(&buffer, "BMP");
  return bytes;
}

} // namespace modelthumbs
