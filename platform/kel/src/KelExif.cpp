#include "KelExif.h"

#include "KelCore.h"
#include "KelJpegHeader.h"

#include <PictureWeight.h>

// exiv2 0.27 still hands out std::auto_ptr.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

#include <QBuffer>
#include <QDebug>
#include <QFile>
#include <QStringList>
#include <QVector>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <mutex>

namespace {

enum class Kind {
  Text,       // ASCII tag, UTF-16 text with terminator
  Comment,    // UserComment, 8-bit (UTF-8) text with terminator
  Version,    // 4 undefined bytes
  URational,  // _KELDIV
  SRational,  // _KELDIV
  Triple,     // three _KELDIV (GPS latitude and longitude)
  Short,      // 16-bit
  Long,       // 32-bit
  Byte,       // 8-bit unsigned byte tag
  Undefined,  // 8-bit undefined tag
  Reference,  // one letter: UTF-16 letter and terminator
  ByteQuad,   // four 8-bit unsigned bytes (GPSVersionID)
};

struct ExifProperty {
  int id;
  const char* key;
  Kind kind;
};

// The one table from platform ids to tags.
const ExifProperty kProperties[] = {
    {KelExifMake, "Exif.Image.Make", Kind::Text},
    {KelExifModel, "Exif.Image.Model", Kind::Text},
    {KelExifOrientation, "Exif.Image.Orientation", Kind::Short},
    {KelExifXResolution, "Exif.Image.XResolution", Kind::URational},
    {KelExifYResolution, "Exif.Image.YResolution", Kind::URational},
    {KelExifResolutionUnit, "Exif.Image.ResolutionUnit", Kind::Short},
    {KelExifSoftware, "Exif.Image.Software", Kind::Text},
    {KelExifDateTime, "Exif.Image.DateTime", Kind::Text},
    {KelExifArtist, "Exif.Image.Artist", Kind::Text},
    {KelExifYCbCrPositioning, "Exif.Image.YCbCrPositioning", Kind::Short},
    {KelExifExposureTime, "Exif.Photo.ExposureTime", Kind::URational},
    {KelExifFNumber, "Exif.Photo.FNumber", Kind::URational},
    {KelExifExposureProgram, "Exif.Photo.ExposureProgram", Kind::Short},
    {KelExifISOSpeedRatings, "Exif.Photo.ISOSpeedRatings", Kind::Short},
    {KelExifVersion, "Exif.Photo.ExifVersion", Kind::Version},
    {KelExifDateTimeOriginal, "Exif.Photo.DateTimeOriginal", Kind::Text},
    {KelExifDateTimeDigitized, "Exif.Photo.DateTimeDigitized", Kind::Text},
    {KelExifComponentsConfiguration, "Exif.Photo.ComponentsConfiguration", Kind::Version},
    {KelExifCompressedBitsPerPixel, "Exif.Photo.CompressedBitsPerPixel", Kind::URational},
    {KelExifShutterSpeedValue, "Exif.Photo.ShutterSpeedValue", Kind::SRational},
    {KelExifApertureValue, "Exif.Photo.ApertureValue", Kind::URational},
    {KelExifBrightnessValue, "Exif.Photo.BrightnessValue", Kind::SRational},
    {KelExifExposureBiasValue, "Exif.Photo.ExposureBiasValue", Kind::SRational},
    {KelExifMaxApertureValue, "Exif.Photo.MaxApertureValue", Kind::URational},
    {KelExifSubjectDistance, "Exif.Photo.SubjectDistance", Kind::URational},
    {KelExifMeteringMode, "Exif.Photo.MeteringMode", Kind::Short},
    {KelExifLightSource, "Exif.Photo.LightSource", Kind::Short},
    {KelExifFlash, "Exif.Photo.Flash", Kind::Short},
    {KelExifFocalLength, "Exif.Photo.FocalLength", Kind::URational},
    {KelExifUserComment, "Exif.Photo.UserComment", Kind::Comment},
    {KelExifFlashpixVersion, "Exif.Photo.FlashpixVersion", Kind::Version},
    {KelExifColorSpace, "Exif.Photo.ColorSpace", Kind::Short},
    {KelExifPixelXDimension, "Exif.Photo.PixelXDimension", Kind::Long},
    {KelExifPixelYDimension, "Exif.Photo.PixelYDimension", Kind::Long},
    {KelExifFocalPlaneXResolution, "Exif.Photo.FocalPlaneXResolution", Kind::URational},
    {KelExifExposureIndex, "Exif.Photo.ExposureIndex", Kind::URational},
    {KelExifSensingMethod, "Exif.Photo.SensingMethod", Kind::Short},
    {KelExifFileSource, "Exif.Photo.FileSource", Kind::Undefined},
    {KelExifSceneType, "Exif.Photo.SceneType", Kind::Undefined},
    {KelExifFocalPlaneResolutionUnit, "Exif.Photo.FocalPlaneResolutionUnit", Kind::Short},
    {KelExifCustomRendered, "Exif.Photo.CustomRendered", Kind::Short},
    {KelExifExposureMode, "Exif.Photo.ExposureMode", Kind::Short},
    {KelExifWhiteBalance, "Exif.Photo.WhiteBalance", Kind::Short},
    {KelExifDigitalZoomRatio, "Exif.Photo.DigitalZoomRatio", Kind::URational},
    {KelExifSceneCaptureType, "Exif.Photo.SceneCaptureType", Kind::Short},
    {KelExifGainControl, "Exif.Photo.GainControl", Kind::Short},
    {KelExifContrast, "Exif.Photo.Contrast", Kind::Short},
    {KelExifSaturation, "Exif.Photo.Saturation", Kind::Short},
    {KelExifSharpness, "Exif.Photo.Sharpness", Kind::Short},
    {KelExifDeviceSettingDescription, "Exif.Photo.DeviceSettingDescription", Kind::Text},
    {KelExifSubjectDistanceRange, "Exif.Photo.SubjectDistanceRange", Kind::Short},
    {KelExifImageUniqueID, "Exif.Photo.ImageUniqueID", Kind::Text},
    {KelExifGPSVersionID, "Exif.GPSInfo.GPSVersionID", Kind::ByteQuad},
    {KelExifGPSLatitudeRef, "Exif.GPSInfo.GPSLatitudeRef", Kind::Reference},
    {KelExifGPSLatitude, "Exif.GPSInfo.GPSLatitude", Kind::Triple},
    {KelExifGPSLongitudeRef, "Exif.GPSInfo.GPSLongitudeRef", Kind::Reference},
    {KelExifGPSLongitude, "Exif.GPSInfo.GPSLongitude", Kind::Triple},
    {KelExifGPSAltitudeRef, "Exif.GPSInfo.GPSAltitudeRef", Kind::Byte},
    {KelExifGPSAltitude, "Exif.GPSInfo.GPSAltitude", Kind::URational},
    {KelExifImageDescription, "Exif.Image.ImageDescription", Kind::Text},
    {KelExifCopyright, "Exif.Image.Copyright", Kind::Text},
    {KelExifDocumentName, "Exif.Image.DocumentName", Kind::Text},
    {KelExifPageName, "Exif.Image.PageName", Kind::Text},
    {KelExifHostComputer, "Exif.Image.HostComputer", Kind::Text},
    {KelExifTargetPrinter, "Exif.Image.TargetPrinter", Kind::Text},
    {KelExifSpectralSensitivity, "Exif.Photo.SpectralSensitivity", Kind::Text},
    {KelExifCameraOwnerName, "Exif.Photo.CameraOwnerName", Kind::Text},
    {KelExifBodySerialNumber, "Exif.Photo.BodySerialNumber", Kind::Text},
    {KelExifLensMake, "Exif.Photo.LensMake", Kind::Text},
    {KelExifLensModel, "Exif.Photo.LensModel", Kind::Text},
    {KelExifLensSerialNumber, "Exif.Photo.LensSerialNumber", Kind::Text},
    {KelExifSubSecTimeOriginal, "Exif.Photo.SubSecTimeOriginal", Kind::Text},
    {KelExifRelatedSoundFile, "Exif.Photo.RelatedSoundFile", Kind::Text},
};

const char kSoundFileKey[] = "Exif.Photo.RelatedSoundFile";

QByteArray wideText(const QString& text) {
  QByteArray bytes(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
  bytes.append(2, '\0');
  return bytes;
}

QString textOf(const QByteArray& wide) {
  const auto* units = reinterpret_cast<const char16_t*>(wide.constData());
  int length = 0;
  while (length < wide.size() / 2 && units[length]) ++length;
  return QString::fromUtf16(units, length);
}

template <typename T>
QByteArray bytesOf(const T& value) {
  return QByteArray(reinterpret_cast<const char*>(&value), sizeof value);
}

template <typename T>
T valueOf(const QByteArray& bytes, int index = 0) {
  T value{};
  const size_t offset = size_t(index) * sizeof value;
  if (size_t(bytes.size()) >= offset + sizeof value)
    std::memcpy(&value, bytes.constData() + offset, sizeof value);
  return value;
}

QString trimmedTag(const QString& text) {
  QString s = text;
  while (s.endsWith(QChar(0)) || s.endsWith(QLatin1Char(' '))) s.chop(1);
  return s;
}

QString textValue(const Exiv2::Value& value) {
  if (value.typeId() == Exiv2::undefined) {
    QByteArray raw(int(value.size()), '\0');
    value.copy(reinterpret_cast<Exiv2::byte*>(raw.data()), Exiv2::littleEndian);
    return trimmedTag(QString::fromLatin1(raw));
  }
  return trimmedTag(QString::fromUtf8(value.toString().c_str()));
}

QByteArray rationals(const Exiv2::Value& value, int count) {
  QByteArray bytes;
  for (int i = 0; i < count; ++i) {
    const Exiv2::Rational r = i < value.count() ? value.toRational(i) : Exiv2::Rational(0, 0);
    bytes += bytesOf(_KELDIV{r.first, r.second});
  }
  return bytes;
}

QByteArray propertyBytes(Kind kind, const Exiv2::Value& value) {
  switch (kind) {
    case Kind::Text:
      return wideText(textValue(value));
    case Kind::Comment: {
      const auto* comment = dynamic_cast<const Exiv2::CommentValue*>(&value);
      QByteArray text(comment ? comment->comment().c_str() : value.toString().c_str());
      return text.append('\0');
    }
    case Kind::Version:
    case Kind::ByteQuad: {
      QByteArray bytes(4, '\0');
      for (int i = 0; i < 4 && i < value.count(); ++i) bytes[i] = char(value.toLong(i));
      return bytes;
    }
    case Kind::URational:
    case Kind::SRational:
      return rationals(value, 1);
    case Kind::Triple:
      return rationals(value, 3);
    case Kind::Short:
      return bytesOf(uint16_t(value.toLong(0)));
    case Kind::Long:
      return bytesOf(uint32_t(value.toLong(0)));
    case Kind::Byte:
    case Kind::Undefined:
      return bytesOf(uint8_t(value.toLong(0)));
    case Kind::Reference: {
      const QString letter = trimmedTag(QString::fromUtf8(value.toString().c_str())).left(1);
      return wideText(letter);
    }
  }
  return QByteArray();
}

Exiv2::URationalValue unsignedRationals(const QByteArray& bytes, int count) {
  Exiv2::URationalValue value;
  for (int i = 0; i < count; ++i) {
    const auto r = valueOf<_KELDIV>(bytes, i);
    value.value_.push_back(Exiv2::URational(uint32_t(r.numerator), uint32_t(r.denominator)));
  }
  return value;
}

void setBytes(Exiv2::ExifData& exif, const char* key, const QByteArray& bytes, Exiv2::TypeId type) {
  Exiv2::DataValue value(reinterpret_cast<const Exiv2::byte*>(bytes.constData()),
                         long(bytes.size()), Exiv2::invalidByteOrder, type);
  exif[key].setValue(&value);
}

void setUndefined(Exiv2::ExifData& exif, const char* key, const QByteArray& bytes) {
  setBytes(exif, key, bytes, Exiv2::undefined);
}

void setProperty(Exiv2::ExifData& exif, const ExifProperty& property, const QByteArray& bytes) {
  switch (property.kind) {
    case Kind::Text:
    case Kind::Reference: {
      const QString text = textOf(bytes);
      if (!text.isEmpty()) exif[property.key] = std::string(text.toUtf8().constData());
      return;
    }
    case Kind::Comment: {
      const QByteArray text(bytes.constData());  // up to the terminator
      bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return uchar(c) < 0x80; });
      Exiv2::CommentValue value;
      value.read(std::string(ascii ? "charset=Ascii " : "charset=Unicode ") + text.constData());
      exif[property.key].setValue(&value);
      return;
    }
    case Kind::Version:
      setUndefined(exif, property.key, bytes.left(4));
      return;
    case Kind::URational: {
      Exiv2::URationalValue value = unsignedRationals(bytes, 1);
      exif[property.key].setValue(&value);
      return;
    }
    case Kind::SRational: {
      const auto r = valueOf<_KELDIV>(bytes);
      exif[property.key] = Exiv2::Rational(r.numerator, r.denominator);
      return;
    }
    case Kind::Triple: {
      Exiv2::URationalValue value = unsignedRationals(bytes, 3);
      exif[property.key].setValue(&value);
      return;
    }
    case Kind::Short:
      exif[property.key] = valueOf<uint16_t>(bytes);
      return;
    case Kind::Long:
      exif[property.key] = valueOf<uint32_t>(bytes);
      return;
    case Kind::Byte:
      setBytes(exif, property.key, bytes.left(1), Exiv2::unsignedByte);
      return;
    case Kind::ByteQuad:
      setBytes(exif, property.key, bytes.left(4), Exiv2::unsignedByte);
      return;
    case Kind::Undefined:
      setUndefined(exif, property.key, bytes.left(1));
      return;
  }
}

void readProperties(const Exiv2::ExifData& exif, KelExifContents* out) {
  for (const ExifProperty& property : kProperties) {
    const auto it = exif.findKey(Exiv2::ExifKey(property.key));
    if (it == exif.end() || it->count() == 0) continue;
    out->properties.insert(property.id, propertyBytes(property.kind, it->value()));
  }
  const auto sound = exif.findKey(Exiv2::ExifKey(kSoundFileKey));
  if (sound != exif.end()) out->soundFile = textValue(sound->value());
}

// IFD0 tags that describe how the old file stored its picture; a saved
// file describes its own.
const char* const kEncodingKeys[] = {
    "Exif.Image.NewSubfileType",
    "Exif.Image.ImageWidth",
    "Exif.Image.ImageLength",
    "Exif.Image.BitsPerSample",
    "Exif.Image.Compression",
    "Exif.Image.PhotometricInterpretation",
    "Exif.Image.StripOffsets",
    "Exif.Image.SamplesPerPixel",
    "Exif.Image.RowsPerStrip",
    "Exif.Image.StripByteCounts",
    "Exif.Image.PlanarConfiguration",
    "Exif.Image.YCbCrSubSampling",
    "Exif.Image.TileWidth",
    "Exif.Image.TileLength",
    "Exif.Image.TileOffsets",
    "Exif.Image.TileByteCounts",
    "Exif.Image.JPEGInterchangeFormat",
    "Exif.Image.JPEGInterchangeFormatLength",
    "Exif.Image.SubIFDs",
};

// The original's tags without its thumbnail and encoding tags.
Exiv2::ExifData keptOriginal(const KelExifContents& contents) {
  Exiv2::ExifData exif;
  if (!contents.original) return exif;
  for (const Exiv2::Exifdatum& datum : *contents.original) {
    if (datum.groupName() == "Thumbnail" ||
        std::any_of(std::begin(kEncodingKeys), std::end(kEncodingKeys),
                    [&](const char* key) { return datum.key() == key; }))
      continue;
    exif.add(datum);
  }
  return exif;
}

// Writes the properties over the kept tags; a property that reads back
// the same as the kept tag leaves it as the original stored it.
void applyProperties(Exiv2::ExifData& exif, const KelProperties& properties) {
  for (const ExifProperty& property : kProperties) {
    const auto value = properties.constFind(property.id);
    if (value == properties.constEnd()) continue;
    const auto kept = exif.findKey(Exiv2::ExifKey(property.key));
    if (kept != exif.end() && kept->count() > 0 &&
        propertyBytes(property.kind, kept->value()) == *value)
      continue;
    setProperty(exif, property, *value);
  }
}

bool hasKey(const Exiv2::ExifData& exif, const char* key) {
  return exif.findKey(Exiv2::ExifKey(key)) != exif.end();
}

bool hasGps(const Exiv2::ExifData& exif) {
  return std::any_of(exif.begin(), exif.end(),
                     [](const Exiv2::Exifdatum& datum) { return datum.groupName() == "GPSInfo"; });
}

// Whether an ICC profile describes sRGB, by its description tag (ASCII
// in a 'desc' element, UTF-16 in an 'mluc' one).
bool isSrgbProfile(const QByteArray& profile) {
  if (profile.size() < 132) return false;
  const auto word = [&](int at) {  // big-endian
    quint32 value = 0;
    for (int i = 0; i < 4 && at + i < profile.size(); ++i)
      value = value << 8 | uchar(profile[at + i]);
    return value;
  };
  const quint32 tags = word(128);
  for (quint32 i = 0; i < tags && 132 + i * 12 + 12 <= quint32(profile.size()); ++i) {
    const int entry = int(132 + i * 12);
    if (profile.mid(entry, 4) != "desc") continue;
    const QByteArray text = profile.mid(int(word(entry + 4)), int(word(entry + 8)));
    return text.contains("sRGB") || text.contains(QByteArray("\0s\0R\0G\0B", 8));
  }
  return false;
}

// What EXIF data says of the colour space: sRGB unless the file embeds a
// profile of another space (0xFFFF, uncalibrated).
uint16_t colourSpaceOf(const QByteArray& iccProfile) {
  return iccProfile.isEmpty() || isSrgbProfile(iccProfile) ? 1 : 0xFFFF;
}

// The tags a camera writes into every photo, where EXIF data lacks them:
// versions, colour space, the YCbCr layout of a JPEG (4:2:0 with centred
// chroma), and the GPS version beside GPS tags.
void addCameraTags(Exiv2::ExifData& exif, bool jpeg, const QByteArray& iccProfile) {
  if (!hasKey(exif, "Exif.Photo.ExifVersion"))
    setUndefined(exif, "Exif.Photo.ExifVersion", QByteArray("0230"));
  if (!hasKey(exif, "Exif.Photo.FlashpixVersion"))
    setUndefined(exif, "Exif.Photo.FlashpixVersion", QByteArray("0100"));
  if (!hasKey(exif, "Exif.Photo.ColorSpace"))
    exif["Exif.Photo.ColorSpace"] = colourSpaceOf(iccProfile);
  if (jpeg && !hasKey(exif, "Exif.Photo.ComponentsConfiguration"))
    setUndefined(exif, "Exif.Photo.ComponentsConfiguration", QByteArray("\x01\x02\x03\x00", 4));
  if (jpeg && !hasKey(exif, "Exif.Image.YCbCrPositioning"))
    exif["Exif.Image.YCbCrPositioning"] = uint16_t(1);  // centred
  if (hasGps(exif) && !hasKey(exif, "Exif.GPSInfo.GPSVersionID"))
    setBytes(exif, "Exif.GPSInfo.GPSVersionID", QByteArray("\x02\x03\x00\x00", 4),
             Exiv2::unsignedByte);
}

void addThumbnail(Exiv2::ExifData& exif, const QByteArray& thumbnailJpeg) {
  if (thumbnailJpeg.isEmpty()) return;
  Exiv2::ExifThumb thumb(exif);
  thumb.setJpegThumbnail(reinterpret_cast<const Exiv2::byte*>(thumbnailJpeg.constData()),
                         long(thumbnailJpeg.size()), Exiv2::URational(72, 1),
                         Exiv2::URational(72, 1), 2);
}

Exiv2::ExifData savedExif(const KelExifContents& contents, const QByteArray& thumbnailJpeg,
                          bool jpeg) {
  Exiv2::ExifData exif = keptOriginal(contents);
  applyProperties(exif, contents.properties);
  if (!exif.empty()) addCameraTags(exif, jpeg, contents.iccProfile);
  addThumbnail(exif, thumbnailJpeg);
  return exif;
}

// exiv2 leaves tags larger than 4 kB out of a block that would not fit a
// JPEG segment; those are the ones to look for.
constexpr long kLargeTag = 4096;

// The keys of exif's large tags that encoded (read back) lacks.
QStringList largeTagsLeftOut(const Exiv2::ExifData& exif, const Exiv2::Blob& encoded) {
  QStringList leftOut;
  const auto large = [](const Exiv2::Exifdatum& datum) { return datum.size() > kLargeTag; };
  if (std::none_of(exif.begin(), exif.end(), large))
    return leftOut;  // nothing exiv2 would leave out: no need to read the block back
  Exiv2::ExifData decoded;
  if (!encoded.empty())
    Exiv2::ExifParser::decode(decoded, encoded.data(), uint32_t(encoded.size()));
  for (const Exiv2::Exifdatum& datum : exif) {
    if (large(datum) && decoded.findKey(Exiv2::ExifKey(datum.key())) == decoded.end())
      leftOut << QString::fromStdString(datum.key());
  }
  return leftOut;
}

// Encodes exif as a JPEG's block; true when every tag is in it and it
// takes at most maxBytes. leftOut (when given) receives what exiv2 left out.
bool encodedWhole(const Exiv2::ExifData& exif, int maxBytes, QByteArray* block,
                  QStringList* leftOut = nullptr) {
  Exiv2::Blob blob;
  if (!exif.empty()) Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, exif);
  *block = QByteArray(reinterpret_cast<const char*>(blob.data()), int(blob.size()));
  const QStringList missing = largeTagsLeftOut(exif, blob);
  if (leftOut) *leftOut = missing;
  return missing.isEmpty() && block->size() <= maxBytes;
}

// The original's tags, then each change that still fits beside them; the
// names of the changes that do not go to notKept.
Exiv2::ExifData originalFirst(const KelExifContents& contents, int maxBytes, QStringList* notKept) {
  Exiv2::ExifData exif = keptOriginal(contents);
  QByteArray block;
  for (const ExifProperty& property : kProperties) {
    if (!contents.properties.contains(property.id)) continue;
    Exiv2::ExifData trial = exif;
    KelProperties one;
    one.insert(property.id, contents.properties.value(property.id));
    applyProperties(trial, one);
    if (encodedWhole(trial, maxBytes, &block))
      exif = trial;
    else
      *notKept << QString::fromLatin1(property.key);
  }
  Exiv2::ExifData trial = exif;
  addCameraTags(trial, true, contents.iccProfile);
  if (encodedWhole(trial, maxBytes, &block))
    exif = trial;
  else
    *notKept << QStringLiteral("the tags every camera file carries");
  return exif;
}

// 'RGB ' at offset 16 of an ICC profile's header.
bool describesRgb(const QByteArray& profile) {
  return profile.size() >= 128 && profile.mid(16, 4) == "RGB ";
}

void readProfileAndXmp(Exiv2::Image& image, KelExifContents* out) {
  if (image.iccProfileDefined()) {
    const Exiv2::DataBuf* icc = image.iccProfile();
    const QByteArray profile(reinterpret_cast<const char*>(icc->pData_), int(icc->size_));
    if (describesRgb(profile)) out->iccProfile = profile;
  }
  const std::string& xmp = image.xmpPacket();
  out->xmpPacket = QByteArray(xmp.data(), int(xmp.size()));
}

// The header of the JPEG held in bytes, or of the file at path; false
// for any other file.
bool scanJpegHeader(const QByteArray& bytes, const QString& path, KelJpegHeader* header) {
  if (!bytes.isEmpty()) {
    QBuffer buffer;
    buffer.setData(bytes);
    return buffer.open(QIODevice::ReadOnly) && kelScanJpegHeader(&buffer, header);
  }
  QFile file(path);
  return file.open(QIODevice::ReadOnly) && kelScanJpegHeader(&file, header);
}

Exiv2::Image::AutoPtr openImage(const uchar* data, qint64 size) {
  return Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(data), long(size));
}

Exiv2::Image::AutoPtr openImage(const QByteArray& bytes, const QString& path) {
  if (bytes.isEmpty())
    return Exiv2::ImageFactory::open(std::string(path.toLocal8Bit().constData()));
  return openImage(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size());
}

// exiv2 parses a file's XMP packet as it reads the file, at a cost of
// about a fifth of a second of CPU time and 30 bytes of memory per byte of
// the packet; a larger packet is not read.
constexpr quint32 kMaxXmpBytes = 1 << 20;

// The XMP exiv2 may parse of one file: a file may hold several packets
// (fields of a TIFF's directory, WebP chunks), each parsed, and several
// TIFF fields may name the same bytes. Packets are kept in the order they
// are offered while together they stay within kMaxXmpBytes; from the
// first that goes beyond, none.
class XmpBudget {
 public:
  bool keeps(quint64 bytes) {
    m_full = m_full || bytes > kMaxXmpBytes - m_used;
    if (!m_full) m_used += bytes;
    return !m_full;
  }

 private:
  quint64 m_used = 0;
  bool m_full = false;
};

// What a change of exiv2's copy leaves out of its sight.
enum LeftOut : int { XmpLeftOut = 1, TextLeftOut = 2 };

// Bytes of a file written over, in exiv2's copy only.
struct Patch {
  qint64 at;
  QByteArray bytes;
  LeftOut leftOut;
};

// The bytes one value of a TIFF field type takes (1 for a type exiv2 does
// not know, as exiv2 reads it).
quint32 tiffTypeBytes(quint16 type) {
  switch (type) {
    case 3:
    case 8:
      return 2;
    case 4:
    case 9:
    case 11:
      return 4;
    case 5:
    case 10:
    case 12:
      return 8;
    default:
      return 1;
  }
}

// A TIFF keeps its packet in a field of its first directory; set to count
// no values, a field beyond the XMP budget holds nothing for exiv2 to
// parse. exiv2 parses each field in turn and keeps what the last one
// holds, an emptied one's nothing too: so the fields are weighed from the
// last back, and those kept come after those emptied.
void tiffXmpPatches(QIODevice* file, const char* head, QVector<Patch>* patches) {
  const bool big = head[0] == 'M';
  const auto u16 = [big](const char* p) {
    return big ? qFromBigEndian<quint16>(p) : qFromLittleEndian<quint16>(p);
  };
  const auto u32 = [big](const char* p) {
    return big ? qFromBigEndian<quint32>(p) : qFromLittleEndian<quint32>(p);
  };
  const qint64 directory = u32(head + 4);
  char count[2];
  if (!file->seek(directory) || file->read(count, 2) != 2) return;
  const QByteArray fields = file->read(qint64(u16(count)) * 12);
  XmpBudget xmp;
  for (int at = fields.size() / 12 * 12 - 12; at >= 0; at -= 12) {
    const char* field = fields.constData() + at;
    if (u16(field) != 700) continue;  // the XMP packet
    if (!xmp.keeps(quint64(u32(field + 4)) * tiffTypeBytes(u16(field + 2))))
      *patches << Patch{directory + 2 + at + 4, QByteArray(4, '\0'), XmpLeftOut};
  }
}

// Moves the file to at: forward by skipping, which stays inside the
// device's read buffer where it can (a PNG may have many small chunks).
bool skipTo(QIODevice* file, qint64 at) {
  const qint64 ahead = at - file->pos();
  return ahead >= 0 ? file->skip(ahead) == ahead : file->seek(at);
}

// Whether exiv2 takes a PNG text chunk of keyword (its first bytes) for
// the XMP packet: it compares the keyword's first letters only.
bool exiv2TakesForXmp(const QByteArray& keyword) {
  return keyword.startsWith("XML:com.adobe.xmp") || keyword.startsWith("Raw profile type xmp");
}

// A PNG keeps its packet, and any text, in text chunks. exiv2 gets the text
// Qt's reader gets (see PngTextBudget), so a packet or other text beyond
// that limit is out of its sight too: the chunk is renamed to a private
// kind, which exiv2 passes over.
void pngTextPatches(QIODevice* file, QVector<Patch>* patches) {
  pictureweight::PngTextBudget text;
  char head[8];
  for (qint64 at = 8; skipTo(file, at) && file->read(head, 8) == 8;) {
    const quint32 length = qFromBigEndian<quint32>(head);
    const auto* type = reinterpret_cast<const uchar*>(head + 4);
    if (std::memcmp(type, "IEND", 4) == 0) return;
    if (pictureweight::isPngText(type)) {
      const QByteArray body =
          file->read(text.full() ? 24 : qMin<qint64>(length, file->bytesAvailable()));
      if (!text.keeps(type, reinterpret_cast<const uchar*>(body.constData()), body.size())) {
        const QByteArray keyword = body.left(int(qMin<quint32>(length, 24)));
        const LeftOut what = exiv2TakesForXmp(keyword) ? XmpLeftOut : TextLeftOut;
        *patches << Patch{at + 4, QByteArray("txLt"), what};
      }
    }
    at += 12 + qint64(length);
  }
}

// A WebP file keeps its packet in a chunk of its own; renamed, a chunk
// beyond the XMP budget is passed over.
void webpXmpPatches(QIODevice* file, QVector<Patch>* patches) {
  char head[8];
  XmpBudget xmp;
  for (qint64 at = 12; skipTo(file, at) && file->read(head, 8) == 8;) {
    const quint32 length = qFromLittleEndian<quint32>(head + 4);
    if (std::memcmp(head, "XMP ", 4) == 0 && !xmp.keeps(length))
      *patches << Patch{at, QByteArray("xmpX"), XmpLeftOut};
    at += 8 + qint64(length) + (length & 1);
  }
}

// What must change for exiv2 to pass over an XMP packet of file that is
// larger than it may read, or a PNG's text beyond what it may read;
// nothing for a file without either.
QVector<Patch> oversizePatches(QIODevice* file) {
  QVector<Patch> patches;
  char head[16];
  if (!file->seek(0) || file->read(head, 16) != 16) return patches;
  if (std::memcmp(head, "II*\0", 4) == 0 || std::memcmp(head, "MM\0*", 4) == 0)
    tiffXmpPatches(file, head, &patches);
  else if (std::memcmp(head, "\x89PNG\r\n\x1A\n", 8) == 0)
    pngTextPatches(file, &patches);
  else if (std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WEBP", 4) == 0)
    webpXmpPatches(file, &patches);
  return patches;
}

// A file as exiv2 may read it: when its XMP packet or a PNG's text is too
// large, a private copy with it out of exiv2's sight (the file's pages are
// mapped copy-on-write, so only those changed are copied).
class BoundedCopy {
 public:
  // False when the file or bytes hold nothing too large.
  bool hold(const QByteArray& bytes, const QString& path) {
    QBuffer buffer;
    buffer.setData(bytes);
    QIODevice* device = &buffer;
    if (bytes.isEmpty()) {
      m_file.setFileName(path);
      device = &m_file;
    }
    if (!device->open(QIODevice::ReadOnly)) return false;
    const QVector<Patch> patches = oversizePatches(device);
    if (patches.isEmpty()) return false;
    if (bytes.isEmpty()) {
      m_size = m_file.size();
      m_data = m_file.map(0, m_size, QFileDevice::MapPrivateOption);
    } else {
      m_copy = bytes;
      m_size = m_copy.size();
      m_data = reinterpret_cast<uchar*>(m_copy.data());
    }
    if (!m_data) return false;
    for (const Patch& patch : patches) {
      if (patch.at + patch.bytes.size() > m_size) return false;  // the file was cut meanwhile
      std::memcpy(m_data + patch.at, patch.bytes.constData(), size_t(patch.bytes.size()));
      m_leftOut |= patch.leftOut;
    }
    return true;
  }

  Exiv2::Image::AutoPtr open() const { return openImage(m_data, m_size); }

  // What the copy leaves out: LeftOut values.
  int leftOut() const { return m_leftOut; }

 private:
  int m_leftOut = 0;
  QFile m_file;
  QByteArray m_copy;
  uchar* m_data = nullptr;
  qint64 m_size = 0;
};

// A JPEG's profile as joined from its chunks; a profile that cannot be
// trusted costs only itself.
void takeJpegProfile(const KelJpegHeader& header, const QString& path, KelExifContents* out) {
  if (!header.iccFault.isEmpty())
    qWarning("kel: the colour profile of %s is left out: %s", qPrintable(path),
             qPrintable(header.iccFault));
  out->iccProfile = describesRgb(header.iccProfile) ? header.iccProfile : QByteArray();
}

// What the copy left out, with a warning; the emptied fields of packets
// beyond the XMP budget go.
void leaveOut(int leftOut, Exiv2::ExifData* exif, const QString& path) {
  if (leftOut & XmpLeftOut)
    qWarning("kel: an XMP packet of %s is left out: the file's XMP would be larger than %u bytes",
             qPrintable(path), kMaxXmpBytes);
  if (leftOut & TextLeftOut)
    qWarning("kel: the text of %s beyond %lld bytes is left out", qPrintable(path),
             pictureweight::kMaxPngTextBytes);
  for (auto field = exif->begin(); field != exif->end();) {
    const bool emptied = field->key() == "Exif.Image.XMLPacket" && field->count() == 0;
    field = emptied ? exif->erase(field) : std::next(field);
  }
}

// Runs work with exiv2; any exiv2 failure becomes false and a message of
// the given kind.
template <typename Work>
bool exiv2Guarded(const char* failure, QtMsgType kind, Work work) {
  kelQuietExiv2();
  const auto say = [&](const char* why) {
    if (kind == QtDebugMsg)
      qDebug("kel: %s%s", failure, why);
    else
      qWarning("kel: %s%s", failure, why);
  };
  try {
    return work();
  } catch (const std::exception& e) {
    say((std::string(": ") + e.what()).c_str());
  } catch (...) {
    say("");
  }
  return false;
}

}  // namespace

void kelQuietExiv2() {
  static std::once_flag once;
  std::call_once(once, [] {
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    Exiv2::XmpParser::initialize();
  });
}

bool kelIsExifProperty(int id) {
  return std::any_of(std::begin(kProperties), std::end(kProperties),
                     [id](const ExifProperty& p) { return p.id == id; });
}

bool kelReadExif(const QByteArray& bytes, const QString& path, KelExifContents* out) {
  return exiv2Guarded("no EXIF data read", QtDebugMsg, [&] {
    KelJpegHeader header;
    const bool profileApart = scanJpegHeader(bytes, path, &header) && !header.forExiv2.isEmpty();
    BoundedCopy bounded;  // outlives the image that reads it
    const bool bound = !profileApart && bounded.hold(bytes, path);
    Exiv2::Image::AutoPtr image = profileApart ? openImage(header.forExiv2, QString())
                                  : bound      ? bounded.open()
                                               : openImage(bytes, path);
    if (!image.get()) return false;
    image->readMetadata();
    Exiv2::ExifData& exif = image->exifData();
    if (bound) leaveOut(bounded.leftOut(), &exif, path);
    out->present = !exif.empty();
    readProperties(exif, out);
    if (out->present) out->original = std::make_shared<const Exiv2::ExifData>(exif);
    readProfileAndXmp(*image, out);
    if (profileApart) takeJpegProfile(header, path, out);
    return true;
  });
}

bool kelExifBlock(const KelExifContents& contents, const QByteArray& thumbnailJpeg, int maxBytes,
                  QByteArray* block) {
  return exiv2Guarded("EXIF data not made", QtWarningMsg, [&] {
    if (encodedWhole(savedExif(contents, thumbnailJpeg, true), maxBytes, block)) return true;
    if (!thumbnailJpeg.isEmpty() &&
        encodedWhole(savedExif(contents, QByteArray(), true), maxBytes, block)) {
      qDebug("kel: EXIF thumbnail left out: the EXIF block would not fit its segment with it");
      return true;
    }
    QStringList notKept;
    const Exiv2::ExifData exif = originalFirst(contents, maxBytes, &notKept);
    QStringList leftOut;
    encodedWhole(exif, maxBytes, block, &leftOut);
    notKept += leftOut;
    qWarning("kel: the EXIF block is too large for its segment; not kept: %s",
             qPrintable(notKept.join(QStringLiteral(", "))));
    return true;
  });
}

QByteArray kelXmpPacket(const KelExifContents& contents) {
  if (contents.xmpPacket.isEmpty()) return QByteArray();
  static const char* const kStale[] = {"Xmp.tiff.Orientation", "Xmp.tiff.ImageWidth",
                                       "Xmp.tiff.ImageLength", "Xmp.exif.PixelXDimension",
                                       "Xmp.exif.PixelYDimension"};
  QByteArray packet = contents.xmpPacket;
  exiv2Guarded("XMP packet kept as it was", QtDebugMsg, [&] {
    Exiv2::XmpData xmp;
    const std::string original(contents.xmpPacket.constData(), size_t(contents.xmpPacket.size()));
    if (Exiv2::XmpParser::decode(xmp, original) != 0) return false;
    bool changed = false;
    for (const char* key : kStale) {
      const auto it = xmp.findKey(Exiv2::XmpKey(key));
      if (it != xmp.end()) {
        xmp.erase(it);
        changed = true;
      }
    }
    std::string encoded;
    if (!changed || Exiv2::XmpParser::encode(encoded, xmp, Exiv2::XmpParser::useCompactFormat) != 0)
      return false;
    packet = QByteArray(encoded.data(), int(encoded.size()));
    return true;
  });
  return packet;
}

bool kelEmbedExif(QByteArray* encoded, const KelExifContents& contents,
                  const QByteArray& thumbnailJpeg) {
  return exiv2Guarded("EXIF data not written", QtWarningMsg, [&] {
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(
        reinterpret_cast<const Exiv2::byte*>(encoded->constData()), long(encoded->size()));
    if (!image.get()) return false;
    image->setExifData(savedExif(contents, thumbnailJpeg, false));
    if (!contents.iccProfile.isEmpty()) {
      Exiv2::DataBuf profile(reinterpret_cast<const Exiv2::byte*>(contents.iccProfile.constData()),
                             long(contents.iccProfile.size()));
      image->setIccProfile(profile);
    }
    const QByteArray xmp = kelXmpPacket(contents);
    if (!xmp.isEmpty()) {
      image->setXmpPacket(std::string(xmp.constData(), size_t(xmp.size())));
      image->writeXmpFromPacket(true);
    }
    image->writeMetadata();
    Exiv2::BasicIo& io = image->io();
    io.seek(0, Exiv2::BasicIo::beg);
    Exiv2::DataBuf data = io.read(long(io.size()));
    if (data.size_ <= 0) return false;
    *encoded = QByteArray(reinterpret_cast<const char*>(data.pData_), int(data.size_));
    return true;
  });
}

bool kelExifDensity(const KelProperties& properties, int* unit, int* x, int* y) {
  const auto xs = properties.constFind(KelExifXResolution),
             ys = properties.constFind(KelExifYResolution);
  if (xs == properties.constEnd() || ys == properties.constEnd()) return false;
  const uint16_t exifUnit = properties.contains(KelExifResolutionUnit)
                                ? valueOf<uint16_t>(properties[KelExifResolutionUnit])
                                : 2;
  const auto density = [](const QByteArray& bytes) {
    const auto r = valueOf<_KELDIV>(bytes);
    return r.denominator > 0 && r.numerator > 0
               ? (int64_t(r.numerator) + r.denominator / 2) / r.denominator
               : int64_t(0);
  };
  const int64_t dx = density(*xs), dy = density(*ys);
  if (dx < 1 || dy < 1 || dx > 65535 || dy > 65535 || exifUnit < 1 || exifUnit > 3) return false;
  *unit = exifUnit - 1;  // EXIF 1 none, 2 inch, 3 cm; JFIF 0 aspect, 1 inch, 2 cm
  *x = int(dx);
  *y = int(dy);
  return true;
}

#pragma GCC diagnostic pop
