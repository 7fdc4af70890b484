/*
 * Reads a picture file's EXIF properties through the imaging platform into a caller's
 * _EXIF_INFORMATION record. GetImageExif opens the file, lets kindCarriesExif decide whether to go
 * on, then asks for every id of kImageExifReadOrder into one reused ValueBuffer. Each value that
 * passes the emptiness test goes to storeField, which writes it at the address and in the form the
 * field table gives and then sets that field's presence bit. The audio-file attribute goes to
 * storeAudio instead. The record is only added to, so callers that want a fresh result call
 * ClearExifInfo first.
 */
#include "exif/ImageExif.h"

#include "exif/ExifRecordFields.h"
#include "core/KelCalls.h"

#include <QFile>
#include <QString>

#include <cstring>

using namespace kelcall;

// Each id is either an EXIF property that is looked up in the field table or KelAttrAudioFile,
// which GetImageExif routes to storeAudio; an id with no table entry is still asked for and then
// dropped.
const int kImageExifReadOrder[64] = {KelExifVersion,
                                     KelExifMake,
                                     KelExifModel,
                                     KelExifSoftware,
                                     KelExifColorSpace,
                                     KelExifDateTime,
                                     KelExifDateTimeDigitized,
                                     KelExifFileSource,
                                     KelExifArtist,
                                     KelExifDateTimeOriginal,
                                     KelExifSceneCaptureType,
                                     KelExifExposureMode,
                                     KelExifShutterSpeedValue,
                                     KelExifApertureValue,
                                     KelExifFlash,
                                     KelExifISOSpeedRatings,
                                     KelExifUserComment,
                                     KelExifCompressedBitsPerPixel,
                                     KelExifFNumber,
                                     KelExifFocalLength,
                                     KelExifLightSource,
                                     KelExifExposureProgram,
                                     KelExifExposureBiasValue,
                                     KelExifExposureIndex,
                                     KelExifExposureTime,
                                     KelExifCustomRendered,
                                     KelExifWhiteBalance,
                                     KelExifDigitalZoomRatio,
                                     KelExifGainControl,
                                     KelExifBrightnessValue,
                                     KelExifContrast,
                                     KelExifSaturation,
                                     KelExifSharpness,
                                     KelExifDeviceSettingDescription,
                                     KelExifFocalPlaneResolutionUnit,
                                     KelExifSubjectDistance,
                                     KelExifSubjectDistanceRange,
                                     KelExifImageUniqueID,
                                     KelExifMaxApertureValue,
                                     KelExifMeteringMode,
                                     KelExifFocalPlaneXResolution,
                                     KelExifSensingMethod,
                                     KelExifSceneType,
                                     KelAttrAudioFile,
                                     KelExifImageDescription,
                                     KelExifCopyright,
                                     KelExifDocumentName,
                                     KelExifPageName,
                                     KelExifHostComputer,
                                     KelExifTargetPrinter,
                                     KelExifSpectralSensitivity,
                                     KelExifCameraOwnerName,
                                     KelExifBodySerialNumber,
                                     KelExifLensMake,
                                     KelExifLensModel,
                                     KelExifLensSerialNumber,
                                     KelExifSubSecTimeOriginal,
                                     KelExifRelatedSoundFile,
                                     KelExifGPSLatitudeRef,
                                     KelExifGPSLatitude,
                                     KelExifGPSLongitudeRef,
                                     KelExifGPSLongitude,
                                     KelExifGPSAltitudeRef,
                                     KelExifGPSAltitude};

namespace {

// 520 bytes are offered to the platform; the extra unit keeps a full-length
// text terminated.
struct ValueBuffer {
  // Holds the platform's answer, read as UTF-16 text or, for the numeric kinds, as raw bytes at
  // its start.
  WCHAR units[261];
  void clear() { memset(units, 0, sizeof units); }
  // Only the first 8 bytes are tested, so any value whose leading 8 bytes are zero counts as
  // absent. A Word or Byte field of 0, or an empty text, leaves the record's field and its bit
  // untouched.
  bool looksEmpty() const {
    static const char zeros[8] = {};
    return memcmp(units, zeros, 8) == 0;
  }
  // The first byte alone; SignedWord fields take their value from it.
  uint8_t byte() const { return *reinterpret_cast<const uint8_t*>(units); }
};
// The platform is offered 520 of the 522 bytes, so the last unit keeps the zero that clear() put
// there.
constexpr int32_t kOfferedBytes = 520;

void storeAudio(const ValueBuffer& value, _EXIF_INFORMATION* record) {
  // The platform hands over the path of a file it extracted; an empty path means there is nothing
  // to record.
  const QString path = QString::fromUtf16(value.units);
  if (path.isEmpty()) return;
  QFile::remove(path);  // the extracted copy is not kept
  // Only the flag is kept; the path itself goes nowhere in the record.
  record->HasAudio = 1;
}

// Copies as many bytes as the field's kind takes into the field's address in the record, then sets
// the field's presence bit whatever the kind.
void storeField(const ExifRecordField& field, const ValueBuffer& value, _EXIF_INFORMATION* record) {
  void* target = ExifRecordFieldAddress(record, field);
  switch (field.kind) {
    case ExifFieldKind::Text:
      // Copies at most field.capacity units of the UTF-16 text as the platform gave it.
      kelStrCopyN(static_cast<WCHAR*>(target), value.units, field.capacity);
      break;
    // For this kind the buffer holds 8-bit UTF-8 bytes rather than UTF-16. strnlen stops at the
    // first zero byte or at the 520 bytes offered, and the converted text is copied capped at 260
    // units.
    case ExifFieldKind::Comment: {
      const char* text = reinterpret_cast<const char*>(value.units);
      const QString wide = QString::fromUtf8(text, int(strnlen(text, kOfferedBytes)));
      kelStrCopyN(static_cast<WCHAR*>(target), reinterpret_cast<const WCHAR*>(wide.utf16()), 260);
      break;
    }
    // Fixed sizes per kind: 4 bytes for a version, 8 for a rational, 24 for three rationals, 2 for
    // a word and 1 for a byte.
    case ExifFieldKind::Version:
      memcpy(target, value.units, 4);
      break;
    case ExifFieldKind::Rational:
      memcpy(target, value.units, 8);
      break;
    case ExifFieldKind::Rationals:
      memcpy(target, value.units, 24);
      break;
    case ExifFieldKind::Word:
      memcpy(target, value.units, 2);
      break;
    case ExifFieldKind::SignedWord: {
      // Only the first byte is read and sign-extended to 16 bits: a byte of 254 is stored as -2,
      // and a byte of 5 as 5.
      const SHORT extended = int8_t(value.byte());
      memcpy(target, &extended, 2);
      break;
    }
    case ExifFieldKind::Byte:
      memcpy(target, value.units, 1);
      break;
  }
  // Reached for every kind, including a Comment whose conversion yields no text.
  ExifRecordSetBit(record, field.bit);
}

// JPEG and TIFF files must also report the has-EXIF attribute as non-zero. PNG and WebP go on
// without that check, and every other kind stops the read.
bool kindCarriesExif(KelPicture* picture) {
  const intptr_t kind = kelcall::picture(picture, KelPicFileKind);
  if (kind == KelKindJpeg || kind == KelKindTiff) {
    // Stays 0 if the attribute call writes nothing, which reads as no EXIF data.
    uint32_t present = 0;
    getProperty(picture, KelPicGetAttribute, KelAttrHasExif, &present, 4);
    return present != 0;
  }
  return kind == KelKindPng || kind == KelKindWebp;
}

}  // namespace

extern "C" int GetImageExif(const WCHAR* path, _EXIF_INFORMATION* record) {
  WCHAR copied[MAX_PATH];
  // The path is copied into a MAX_PATH buffer; a path that copyPath rejects fails before any
  // platform object is made.
  if (!record || !copyPath(path, copied)) return 0;
  KelPicture* picture = Kel0CreateObj(KelTagPicture);
  if (!picture) return 0;
  KelLoadBlock open{};
  open.size = sizeof open;
  open.flags = 0x00FFFFFF;
  open.mode = KelLoadProperties;
  // A failed load and a kind without EXIF both release the picture and return 0, with the record
  // unchanged.
  if (kelcall::picture(picture, KelPicLoad, &open, copied) != 0 || !kindCarriesExif(picture)) {
    Kel0Release(picture);
    return 0;
  }
  ValueBuffer value;
  for (int id : kImageExifReadOrder) {
    // Cleared before each request so that bytes left from a longer earlier value cannot trail a
    // shorter one or make an absent value look present.
    value.clear();
    getProperty(picture, KelPicGetAttribute, id, value.units, kOfferedBytes);
    if (value.looksEmpty()) continue;
    if (id == KelAttrAudioFile) {
      storeAudio(value, record);
      continue;
    }
    // Ids that have no field table entry are skipped.
    if (const ExifRecordField* field = FindExifRecordField(id)) storeField(*field, value, record);
  }
  Kel0Release(picture);
  // Returns 1 even when no value was stored.
  return 1;
}

extern "C" void ClearExifInfo(_EXIF_INFORMATION* record) {
  // Zero-fills every field and presence bit at once.
  if (record) memset(record, 0, sizeof *record);
}
