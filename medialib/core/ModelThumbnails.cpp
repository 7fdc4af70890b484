/*
 * Decodes stored thumbnail bytes into pixmaps and paints play-list covers onto a copy of the
 * shared background image.
 */
#include "ModelThumbnails.h"

#include <QPainter>

namespace modelthumbs {

QPixmap photoThumbnail(const QByteArray& bmpBytes) {
  QPixmap pixmap;
  // Empty bytes give a null pixmap without calling the decoder, and bytes that fail to decode
  // leave it null too.
  if (!bmpBytes.isEmpty()) pixmap.loadFromData(bmpBytes, "BMP");
  return pixmap;
}

QPixmap videoRowThumbnail(const QByteArray& bmpBytes) { return photoThumbnail(bmpBytes); }

QPixmap decoded(const QByteArray& bytes) {
  QPixmap pixmap;
  if (!bytes.isEmpty()) pixmap.loadFromData(bytes);
  return pixmap;
}

QPixmap playlistMosaic(const QImage& background, const QVector<QPixmap>& pictures) {
  if (background.isNull()) return QPixmap();
  QPixmap cover = QPixmap::fromImage(background);
  QPainter painter(&cover);
  // Only the first four pictures are drawn; any beyond the grid are ignored.
  for (int cell = 0; cell < pictures.size() && cell < 4; ++cell) {
    if (pictures.at(cell).isNull()) continue;
    const QPixmap fitted =
        pictures.at(cell).scaled(144, 114, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // Centres the fitted picture in its cell: a 144 x 81 picture in cell 1 lands at x = 3 + 150 =
    // 153, y = 19.
    const int x = (150 - fitted.width()) / 2 + (cell % 2 == 1 ? 150 : 0);
    const int y = (120 - fitted.height()) / 2 + (cell >= 2 ? 120 : 0);
    painter.drawPixmap(x, y, fitted);
  }
  return cover;
}

QImage& playlistBackground() {
  // A function-local static, empty until a caller assigns it; every caller gets the same image.
  static QImage background;
  return background;
}

}  // namespace modelthumbs
