// Entry points of the image utility library.
#include "Quvex.h"

#include "DibImage.h"

#include <JpegIO.h>
#include <PictureWeight.h>

#include <QBuffer>
#include <QFile>
#include <QImageIOHandler>
#include <QImageReader>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QTransform>

#include <cstring>
#include <new>

namespace {

QMutex g_resolverLock;
quvex::PainterResolver g_resolver;  // guarded by g_resolverLock

// size fitted into the box, aspect kept, never enlarged; sides at least 1.
QSize fitted(const QSize& size, int boxWidth, int boxHeight) {
  if (boxWidth <= 0 || boxHeight <= 0 || (size.width() <= boxWidth && size.height() <= boxHeight))
    return size;
  return size.scaled(boxWidth, boxHeight, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

bool turnsQuarter(QImageIOHandler::Transformations turn) {
  return turn & QImageIOHandler::TransformationRotate90;
}

// What an EXIF orientation (1-8) asks of a picture to show it upright.
QImageIOHandler::Transformations turnOf(int orientation) {
  switch (orientation) {
    case 2:
      return QImageIOHandler::TransformationMirror;
    case 3:
      return QImageIOHandler::TransformationRotate180;
    case 4:
      return QImageIOHandler::TransformationFlip;
    case 5:
      return QImageIOHandler::TransformationFlipAndRotate90;
    case 6:
      return QImageIOHandler::TransformationRotate90;
    case 7:
      return QImageIOHandler::TransformationMirrorAndRotate90;
    case 8:
      return QImageIOHandler::TransformationRotate270;
    default:
      return QImageIOHandler::TransformationNone;
  }
}

// Turns a picture as its EXIF orientation says: mirror and flip first,
// then the quarter turn clockwise.
QImage turnedUpright(const QImage& image, QImageIOHandler::Transformations turn) {
  QImage upright = image.mirrored(turn & QImageIOHandler::TransformationMirror,
                                  turn & QImageIOHandler::TransformationFlip);
  return turnsQuarter(turn) ? upright.transformed(QTransform().rotate(90)) : upright;
}

// A JPEG fitted into the box by the codec's scaled decoding and turned
// upright; a null image when bytes hold no JPEG this way can read. Size
// and orientation come from the codec's own walk of the header: Qt's
// reader keeps every segment of it in a list walked once per segment.
QImage readFittedJpeg(const QByteArray& bytes, int boxWidth, int boxHeight, QSize* originalSize) {
  const jpegio::StoredHeader header = jpegio::storedHeader(bytes);
  if (!header.size.isValid()) return QImage();
  const QImageIOHandler::Transformations turn = turnOf(header.orientation);
  const QSize upright = turnsQuarter(turn) ? header.size.transposed() : header.size;
  const QSize target = fitted(upright, boxWidth, boxHeight);
  const QSize storedTarget = turnsQuarter(turn) ? target.transposed() : target;
  const jpegio::DecodeResult decoded = jpegio::decode(bytes, storedTarget);
  if (decoded.status != jpegio::Decoded::Done) return QImage();
  *originalSize = upright;
  return turnedUpright(decoded.image, turn);
}

QByteArray fileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The picture of bytes by Qt's reader, when the bytes are of kind (any kind
// but JPEG for Unknown) and weighed from their own headers they fit the
// platform and their data is whole; the reader gets only what passed. A
// JPEG never reaches it (see readFittedJpeg).
QImage readBounded(const QByteArray& bytes, bool autoTransform,
                   pictureweight::Kind kind = pictureweight::Kind::Unknown) {
  const pictureweight::Weighed weighed = pictureweight::weigh(bytes);
  if (weighed.verdict != pictureweight::Verdict::Fits) return QImage();
  if (kind != pictureweight::Kind::Unknown && weighed.kind != kind) return QImage();
  if (weighed.kind == pictureweight::Kind::Jpeg) return QImage();
  QBuffer buffer;
  buffer.setData(weighed.bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, weighed.format);
  reader.setAutoTransform(autoTransform);
  return reader.read();
}

// Reads the picture fitted into the box; the stored size (upright) goes to
// originalSize. JPEG files are reduced while they are decoded, by the
// platform's decoder alone. A kind other than Unknown is the only one read.
QImage readFitted(const QString& path, int boxWidth, int boxHeight, QSize* originalSize,
                  pictureweight::Kind kind = pictureweight::Kind::Unknown) {
  const QByteArray bytes = fileBytes(path);
  if (kind == pictureweight::Kind::Unknown &&
      pictureweight::kindOf(bytes) == pictureweight::Kind::Jpeg)
    return readFittedJpeg(bytes, boxWidth, boxHeight, originalSize);
  QImage image = readBounded(bytes, true, kind);
  if (image.isNull()) return QImage();
  *originalSize = image.size();
  const QSize target = fitted(image.size(), boxWidth, boxHeight);
  return target == image.size() ? image : pictureweight::scaledDown(image, target);
}

// The DIB part of a BMP file (everything after the 14-byte file header),
// or empty when the file is no whole BMP that can be read.
QByteArray packedDibOfBmpFile(const QString& path) {
  const QByteArray bytes = fileBytes(path);
  const pictureweight::Weighed weighed = pictureweight::weigh(bytes);
  if (weighed.kind != pictureweight::Kind::Bmp || weighed.verdict != pictureweight::Verdict::Fits)
    return QByteArray();
  const QByteArray dib = bytes.mid(sizeof(BITMAPFILEHEADER));
  return quvex::imageFromPackedDib(dib).isNull() ? QByteArray() : dib;
}

}  // namespace

extern "C" HGLOBAL ZqDibDuplicate(HGLOBAL dib) {
  const SIZE_T size = dib ? GlobalSize(dib) : 0;
  const void* source = size ? GlobalLock(dib) : nullptr;
  if (!source) return nullptr;
  HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size);
  void* target = copy ? GlobalLock(copy) : nullptr;
  if (target) {
    std::memcpy(target, source, size);
    GlobalUnlock(copy);
  } else if (copy) {
    copy = GlobalFree(copy);
  }
  GlobalUnlock(dib);
  return copy;
}

extern "C" HGLOBAL ZqDibResampleHQ(HGLOBAL dib, int width, int height) {
  if (!dib || width < 1 || height < 1) return nullptr;
  const QImage image = quvex::imageFromDib(dib);
  if (image.isNull()) return nullptr;
  return quvex::dibFromImage(
      image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), false);
}

// Qt's containers throw when memory runs out; a load that meets that
// fails instead.
template <typename Load>
HGLOBAL withoutThrowing(Load load) {
  try {
    return load();
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}

extern "C" HGLOBAL ZqOpenFileThumbnail(LPCWSTR path, int width, int height, int* originalWidth,
                                       int* originalHeight) {
  QSize original;
  HGLOBAL dib = withoutThrowing([&] {
    const QImage image =
        path ? readFitted(win32::toQString(path), width, height, &original) : QImage();
    return quvex::dibFromImage(image, false);
  });
  if (originalWidth) *originalWidth = dib && original.width() > 0 ? original.width() : 0;
  if (originalHeight) *originalHeight = dib && original.height() > 0 ? original.height() : 0;
  return dib;
}

extern "C" HGLOBAL ZqLoadPngFile(LPCWSTR path) {
  if (!path) return nullptr;
  return withoutThrowing([&] {
    const QByteArray bytes = fileBytes(win32::toQString(path));
    return quvex::dibFromImage(readBounded(bytes, false, pictureweight::Kind::Png), true);
  });
}

extern "C" HGLOBAL ZqLoadBmpFileThumbnail(LPCWSTR path, int width, int height) {
  if (!path) return nullptr;
  return withoutThrowing([&] {
    const QString file = win32::toQString(path);
    if (width <= 0 && height <= 0) return quvex::globalFromBytes(packedDibOfBmpFile(file));
    QSize original;
    return quvex::dibFromImage(readFitted(file, width, height, &original, pictureweight::Kind::Bmp),
                               false);
  });
}

extern "C" BOOL ZqDibGetSize(HGLOBAL dib, int* width, int* height) {
  const QImage image = dib ? quvex::imageFromDib(dib) : QImage();
  if (width) *width = image.width() > 0 ? image.width() : 0;
  if (height) *height = image.height() > 0 ? image.height() : 0;
  return image.isNull() ? FALSE : TRUE;
}

extern "C" BOOL ZqDibDisplay(HDC dc, LPCRECT rect, HGLOBAL dib, int, int, DWORD) {
  if (!dc || !rect || !dib) return FALSE;
  quvex::PainterResolver resolver;
  {
    QMutexLocker locker(&g_resolverLock);
    resolver = g_resolver;
  }
  QPainter* painter = resolver ? resolver(dc) : nullptr;
  const QImage image = quvex::imageFromDib(dib);
  if (!painter || image.isNull()) return FALSE;
  const QRect target(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1));
  painter->drawImage(target, image);
  return TRUE;
}

namespace quvex {

void setPainterResolver(PainterResolver resolver) {
  QMutexLocker locker(&g_resolverLock);
  g_resolver = std::move(resolver);
}

}  // namespace quvex
