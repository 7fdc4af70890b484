#include "exif/ImageExif.h"

#include "exif/ExifRecordFields.h"
#include "KelCalls.h"

#include <QFile>
#include <QString>

#include <cstring>

using namespace kelcall;

const int kImageExifReadOrder[64] = {
    11507, 11007, 11008, 11019, 11528, 11020, 11509, 11541, 11021, 11508, 11550, 11546, 11512,
    11513, 11520, 11505, 11523, 11511, 11502, 11521, 11519, 11503, 11515, 11539, 11501, 11545,
    11547, 11548, 11551, 11514, 11552, 11553, 11554, 11555, 11544, 11517, 11556, 11557, 11516,
    11518, 11533, 11540, 11542, 10002, 11901, 11902, 11903, 11904, 11905, 11906, 11907, 11908,
    11909, 11921, 11933, 11946, 11949, 11958, 11702, 11703, 11704, 11705, 11706, 11707};

namespace {

// 520 bytes are offered to the platform; the extra unit keeps a full-length
// text terminated.
struct ValueBuffer {
  WCHAR units[261];
  void clear() { memset(units, 0, sizeof units); }
  bool looksEmpty() const {
    static const char zeros[8] = {};
    return memcmp(units, zeros, 8) == 0;
  }
  uint8_t byte() const { return *reinterpret_cast<const uint8_t*>(units); }
};
constexpr int32_t kOfferedBytes = 520;

void storeAudio(const ValueBuffer& value, _EXIF_INFORMATION* record) {
  const QString path = QString::fromUtf16(value.units);
  if (path.isEmpty()) return;
  QFile::remove(path);  // the extracted copy is not kept
  record->HasAudio = 1;
}

void storeField(const ExifRecordField& field, const ValueBuffer& value, _EXIF_INFORMATION* record) {
  void* target = ExifRecordFieldAddress(record, field);
  switch (field.kind) {
    case ExifFieldKind::Text:
      kelStrCopyN(static_cast<WCHAR*>(target), value.units, field.capacity);
      break;
    case ExifFieldKind::Comment: {
      const char* text = reinterpret_cast<const char*>(value.units);
      const QString wide = QString::fromUtf8(text, int(strnlen(text, kOfferedBytes)));
      kelStrCopyN(static_cast<WCHAR*>(target), reinterpret_cast<const WCHAR*>(wide.utf16()), 260);
      break;
    }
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
      const SHORT extended = int8_t(value.byte());
      memcpy(target, &extended, 2);
      break;
    }
    case ExifFieldKind::Byte:
      memcpy(target, value.units, 1);
      break;
  }
  ExifRecordSetBit(record, field.bit);
}

bool kindCarriesExif(KelPicture* picture) {
  const intptr_t kind = kelcall::picture(picture, KelPicFileKind);
  if (kind == KelKindJpeg || kind == KelKindTiff) {
    uint32_t present = 0;
    getProperty(picture, KelPicGetAttribute, KelAttrHasExif, &present, 4);
    return present != 0;
  }
  return kind == KelKindPng || kind == KelKindWebp;
}

}  // namespace

extern "C" int GetImageExif(const WCHAR* path, _EXIF_INFORMATION* record) {
  WCHAR copied[MAX_PATH];
  if (!record || !copyPath(path, copied)) return 0;
  KelPicture* picture = Kel0CreateObj(KelTagPicture);
  if (!picture) return 0;
  KelLoadBlock open{};
  open.size = sizeof open;
  open.flags = 0x00FFFFFF;
  open.mode = KelLoadProperties;
  if (kelcall::picture(picture, KelPicLoad, &open, copied) != 0 || !kindCarriesExif(picture)) {
    Kel0Release(picture);
    return 0;
  }
  ValueBuffer value;
  for (int id : kImageExifReadOrder) {
    value.clear();
    getProperty(picture, KelPicGetAttribute, id, value.units, kOfferedBytes);
    if (value.looksEmpty()) continue;
    if (id == KelAttrAudioFile) {
      storeAudio(value, record);
      continue;
    }
    if (const ExifRecordField* field = FindExifRecordField(id)) storeField(*field, value, record);
  }
  Kel0Release(picture);
  return 1;
}

extern "C" void ClearExifInfo(_EXIF_INFORMATION* record) {
  if (record) memset(record, 0, sizeof *record);
}
