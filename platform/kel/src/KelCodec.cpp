#include "KelCodec.h"

#include <JpegIO.h>
#include <PictureWeight.h>

#include "WholeFileWrite.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>

#include <new>

namespace {

// Files larger than this are not read into memory.
constexpr qint64 kMaxFileBytes = qint64(1) << 30;
// Nor JPEG headers larger than this for the stored size alone.
constexpr qint64 kMaxHeaderBytes = qint64(64) << 20;

int kelKindOf(pictureweight::Kind kind) {
  switch (kind) {
    case pictureweight::Kind::Jpeg:
      return KelKindJpeg;
    case pictureweight::Kind::Bmp:
      return KelKindBmp;
    case pictureweight::Kind::Tiff:
      return KelKindTiff;
    case pictureweight::Kind::Gif:
      return KelKindGif;
    case pictureweight::Kind::Png:
      return KelKindPng;
    case pictureweight::Kind::Webp:
      return KelKindWebp;
    default:
      return KelKindUnknown;
  }
}

bool mayCarryExif(int kind) {
  return kind == KelKindJpeg || kind == KelKindTiff || kind == KelKindPng || kind == KelKindWebp;
}

QByteArray formatOfPath(const QString& path) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix == "jpg" || suffix == "jpeg" || suffix == "jpe" || suffix == "jfif") return "jpeg";
  if (suffix == "tif" || suffix == "tiff") return "tiff";
  if (suffix == "bmp" || suffix == "png" || suffix == "gif" || suffix == "webp")
    return suffix.toLatin1();
  return QByteArray();
}

QImage normalised(const QImage& image) {
  const QImage::Format format =
      image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
  return pictureweight::converted(image, format);
}

QSize fittedSize(const QSize& size, const KelLoadBlock& block) {
  if (block.mode != KelLoadFitted || block.width <= 0 || block.height <= 0 || !size.isValid())
    return size;
  if (size.width() <= block.width && size.height() <= block.height) return size;  // never enlarged
  QSize fitted = size.scaled(block.width, block.height, Qt::KeepAspectRatio);
  return fitted.expandedTo(QSize(1, 1));
}

// The stored size of a JPEG file from its header, read in growing parts
// until the header is whole rather than the whole photo. Qt's reader is
// not asked: it keeps every APP2 segment, in a list the codec walks from
// its start for each one it adds, so a header of tens of thousands of
// profile chunks cost it seconds.
QSize jpegStoredSize(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return QSize();
  QByteArray head;
  for (qint64 part = 64 * 1024; head.size() < kMaxHeaderBytes; part *= 4) {
    head += file.read(qMin(part, kMaxHeaderBytes - head.size()));
    const QSize size = jpegio::storedSize(head);
    if (size.isValid() || file.atEnd()) return size;
  }
  return QSize();
}

// The size of a picture of another kind, as the pixel load weighs it (a
// picture too large to load still has its size); invalid for one the
// pixel load refuses otherwise.
QSize weighedSize(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileBytes) return QSize();
  const pictureweight::Weighed weighed = pictureweight::weigh(file.readAll());
  const bool sized = weighed.verdict == pictureweight::Verdict::Fits ||
                     weighed.verdict == pictureweight::Verdict::TooLarge;
  return sized ? weighed.size : QSize();
}

int loadProperties(const QString& path, KelDecoded* out) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return KelLoadUndecodable;
  out->kind = kelKindOf(pictureweight::kindOf(file.peek(16)));
  file.close();
  if (out->kind == KelKindJpeg) {
    out->size = jpegStoredSize(path);
  } else {
    out->size = weighedSize(path);
    if (!out->size.isValid()) return KelLoadUndecodable;
  }
  if (mayCarryExif(out->kind)) kelReadExif(QByteArray(), path, &out->exif);
  return 0;
}

// JPEG pictures are decoded here, reduced by the codec for fitted loads.
int decodeJpeg(const QByteArray& bytes, const KelLoadBlock& block, KelDecoded* out) {
  const QSize stored = jpegio::storedSize(bytes);
  const QSize wanted = fittedSize(stored, block);
  jpegio::DecodeResult decoded = jpegio::decode(bytes, wanted);
  if (decoded.status == jpegio::Decoded::TooLarge) return KelLoadTooLarge;
  if (decoded.status != jpegio::Decoded::Done) return KelLoadUndecodable;
  out->size = decoded.storedSize;
  out->image = decoded.image;
  return 0;
}

// Pictures of other kinds go to Qt's readers only when weighed from their
// own headers and found whole. The readers decode the whole picture; a
// fitted load scales it afterwards.
int decodeOther(const pictureweight::Weighed& weighed, const KelLoadBlock& block, KelDecoded* out) {
  if (weighed.verdict == pictureweight::Verdict::TooLarge) return KelLoadTooLarge;
  if (weighed.verdict != pictureweight::Verdict::Fits) return KelLoadUndecodable;
  QBuffer buffer;
  buffer.setData(weighed.bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, weighed.format);
  reader.setAutoTransform(false);
  const QImage image = reader.read();
  if (image.isNull()) return KelLoadUndecodable;
  out->size = image.size();
  const QSize wanted = fittedSize(image.size(), block);
  out->image =
      wanted == image.size() ? normalised(image) : pictureweight::scaledDown(image, wanted);
  return out->image.isNull() ? KelLoadTooLarge : 0;  // no memory left for the conversion
}

int loadPixels(const QString& path, const KelLoadBlock& block, KelDecoded* out) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileBytes) return KelLoadUnreadable;
  const QByteArray bytes = file.readAll();
  if (bytes.isEmpty()) return KelLoadUndecodable;
  const pictureweight::Weighed weighed = pictureweight::weigh(bytes);
  out->kind = kelKindOf(weighed.kind);
  const int result =
      out->kind == KelKindJpeg ? decodeJpeg(bytes, block, out) : decodeOther(weighed, block, out);
  if (result == 0 && mayCarryExif(out->kind)) kelReadExif(bytes, path, &out->exif);
  return result;
}

// The JPEG of the request: pixels straight from the picture's rows, the
// EXIF segment written by the encoder (fitted to it, see kelExifBlock), a
// JFIF density that agrees with the EXIF resolution, and the original's
// colour profile and XMP packet.
int encodeJpeg(const KelEncodeRequest& request, QByteArray* encoded) {
  jpegio::EncodeOptions options;
  options.quality = request.quality;
  int unit = 0, x = 1, y = 1;
  if (kelExifDensity(request.exif.properties, &unit, &x, &y)) {
    options.densityUnit = jpegio::DensityUnit(unit);
    options.xDensity = uint16_t(x);
    options.yDensity = uint16_t(y);
  }
  if (!kelExifBlock(request.exif, request.thumbnailJpeg, jpegio::kMaxExifBytes, &options.exif) ||
      options.exif.size() > jpegio::kMaxExifBytes)
    return KelSaveExifFailed;
  options.iccProfile = request.exif.iccProfile;
  options.xmp = kelXmpPacket(request.exif);
  if (options.xmp.size() > jpegio::kMaxXmpBytes) {
    qWarning("kel: the XMP packet (%d bytes) is too large for its segment; not kept",
             int(options.xmp.size()));
    options.xmp.clear();
  }
  *encoded = jpegio::encode(request.image, options);
  return encoded->isEmpty() ? KelSaveEncodeFailed : 0;
}

// The image with the resolution of the EXIF data, which Qt's TIFF writer
// states (exiv2 keeps what the writer wrote there).
QImage withExifResolution(const QImage& image, const KelProperties& properties) {
  int unit = 0, x = 1, y = 1;
  if (!kelExifDensity(properties, &unit, &x, &y) || unit == jpegio::AspectOnly) return image;
  const double metresPerUnit = unit == jpegio::PerInch ? 0.0254 : 0.01;
  QImage stated = image;
  stated.setDotsPerMeterX(qRound(x / metresPerUnit));
  stated.setDotsPerMeterY(qRound(y / metresPerUnit));
  return stated;
}

int encodeOther(const QByteArray& format, const KelEncodeRequest& request, QByteArray* encoded) {
  QBuffer buffer(encoded);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  const QImage image =
      format == "tiff" ? withExifResolution(request.image, request.exif.properties) : request.image;
  if (!writer.write(image)) return KelSaveEncodeFailed;
  if (format == "tiff" && !kelEmbedExif(encoded, request.exif, request.thumbnailJpeg))
    return KelSaveExifFailed;
  return 0;
}

}  // namespace

int kelLoadFile(const QString& path, const KelLoadBlock& block, KelDecoded* out) {
  if (path.isEmpty() || !out) return KelLoadBadArguments;
  if (block.mode != KelLoadProperties && block.mode != KelLoadWhole && block.mode != KelLoadFitted)
    return KelLoadBadArguments;
  // Qt's containers throw when memory runs out; the load fails instead.
  try {
    return block.mode == KelLoadProperties ? loadProperties(path, out)
                                           : loadPixels(path, block, out);
  } catch (const std::bad_alloc&) {
    *out = KelDecoded();
    return KelLoadTooLarge;
  }
}

int kelSaveFile(const QString& path, const KelEncodeRequest& request) {
  if (path.isEmpty() || request.image.isNull()) return KelSaveBadArguments;
  const QByteArray format = formatOfPath(path);
  if (format.isEmpty()) return KelSaveUnknownFormat;
  QByteArray encoded;
  const int encodeResult =
      format == "jpeg" ? encodeJpeg(request, &encoded) : encodeOther(format, request, &encoded);
  if (encodeResult != 0) return encodeResult;
  return writeWholeFile(path, encoded) ? 0 : KelSaveWriteFailed;
}

QByteArray kelEncodeThumbnail(const QImage& image) {
  jpegio::EncodeOptions options;
  options.quality = 90;
  return jpegio::encode(image, options);
}
