#include "KelCodec.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>

namespace {

// Files larger than this are not read into memory.
constexpr qint64 kMaxFileBytes = qint64(1) << 30;

int kindOfFormat(const QByteArray& format) {
  if (format == "jpeg" || format == "jpg")
    return KelKindJpeg;
  if (format == "bmp")
    return KelKindBmp;
  if (format == "tiff" || format == "tif")
    return KelKindTiff;
  if (format == "gif")
    return KelKindGif;
  if (format == "png")
    return KelKindPng;
  if (format == "webp")
    return KelKindWebp;
  return KelKindUnknown;
}

bool mayCarryExif(int kind) {
  return kind == KelKindJpeg || kind == KelKindTiff || kind == KelKindPng || kind == KelKindWebp;
}

QByteArray formatOfPath(const QString& path) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix == "jpg" || suffix == "jpeg" || suffix == "jpe" || suffix == "jfif")
    return "jpeg";
  if (suffix == "tif" || suffix == "tiff")
    return "tiff";
  if (suffix == "bmp" || suffix == "png" || suffix == "gif" || suffix == "webp")
    return suffix.toLatin1();
  return QByteArray();
}

// Whether the JPEG's compressed data runs to its end marker. Qt's reader
// fills a cut-off picture with grey and reports success; we call it a
// failure. Header segments are skipped by their lengths, so an end marker
// inside an embedded thumbnail does not count.
bool jpegComplete(const QByteArray& bytes) {
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
  const int size = bytes.size();
  int at = 2;  // after the start marker
  while (at + 4 <= size) {
    if (data[at] != 0xFF)
      return false;
    const uint8_t marker = data[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    const int length = (data[at + 2] << 8) | data[at + 3];
    if (length < 2)
      return false;
    at += 2 + length;
    if (marker == 0xDA)
      return at <= size && bytes.indexOf("\xFF\xD9", at) >= 0;
  }
  return false;
}

QImage normalised(const QImage& image) {
  const QImage::Format format = image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
  return image.format() == format ? image : image.convertToFormat(format);
}

QSize fittedSize(const QSize& size, const KelLoadBlock& block) {
  if (block.mode != KelLoadFitted || block.width <= 0 || block.height <= 0 || !size.isValid())
    return size;
  if (size.width() <= block.width && size.height() <= block.height)
    return size;  // never enlarged
  QSize fitted = size.scaled(block.width, block.height, Qt::KeepAspectRatio);
  return fitted.expandedTo(QSize(1, 1));
}

int loadProperties(const QString& path, KelDecoded* out) {
  QImageReader reader(path);
  reader.setDecideFormatFromContent(true);
  if (!reader.canRead())
    return KelLoadUndecodable;
  out->size = reader.size();
  out->kind = kindOfFormat(reader.format());
  if (mayCarryExif(out->kind))
    kelReadExif(QByteArray(), path, &out->exif);
  return 0;
}

int loadPixels(const QString& path, const KelLoadBlock& block, KelDecoded* out) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileBytes)
    return KelLoadUnreadable;
  const QByteArray bytes = file.readAll();
  if (bytes.isEmpty())
    return KelLoadUndecodable;
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setAutoTransform(false);
  if (!reader.canRead())
    return KelLoadUndecodable;
  out->kind = kindOfFormat(reader.format());
  if (out->kind == KelKindJpeg && !jpegComplete(bytes))
    return KelLoadUndecodable;
  out->size = reader.size();
  const QSize wanted = fittedSize(out->size, block);
  if (wanted.isValid() && wanted != out->size)
    reader.setScaledSize(wanted);
  QImage image = reader.read();
  if (image.isNull())
    return KelLoadUndecodable;
  if (!out->size.isValid()) {
    out->size = image.size();
    const QSize late = fittedSize(out->size, block);
    if (late != image.size())
      image = image.scaled(late, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  out->image = normalised(image);
  if (mayCarryExif(out->kind))
    kelReadExif(bytes, path, &out->exif);
  return 0;
}

}  // namespace

int kelLoadFile(const QString& path, const KelLoadBlock& block, KelDecoded* out) {
  if (path.isEmpty() || !out)
    return KelLoadBadArguments;
  if (block.mode == KelLoadProperties)
    return loadProperties(path, out);
  if (block.mode != KelLoadWhole && block.mode != KelLoadFitted)
    return KelLoadBadArguments;
  return loadPixels(path, block, out);
}

int kelSaveFile(const QString& path, const KelEncodeRequest& request) {
  if (path.isEmpty() || request.image.isNull())
    return KelSaveBadArguments;
  const QByteArray format = formatOfPath(path);
  if (format.isEmpty())
    return KelSaveUnknownFormat;
  QByteArray encoded;
  {
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (format == "jpeg")
      writer.setQuality(qBound(1, request.quality, 100));
    if (!writer.write(request.image))
      return KelSaveEncodeFailed;
  }
  if ((format == "jpeg" || format == "tiff") &&
      !kelEmbedExif(&encoded, request.properties, request.thumbnailJpeg))
    return KelSaveExifFailed;
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(encoded) != encoded.size() || !file.commit())
    return KelSaveWriteFailed;
  return 0;
}

QByteArray kelEncodeThumbnail(const QImage& image) {
  QByteArray encoded;
  QBuffer buffer(&encoded);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  writer.setQuality(90);
  if (!writer.write(image))
    return QByteArray();
  return encoded;
}
