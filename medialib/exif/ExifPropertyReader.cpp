/*
 * Builds the display texts for EXIF properties and hands out pointers to them. A picture file or a
 * filled record is wrapped in a PictureSource or RecordSource, and formatAll runs it through the
 * display table into one map shared by the whole process. Each reader is counted so that the
 * string table exists while any reader does. The map is cleared on every import and on any
 * reader's destruction, so a returned pointer lasts only until one of those happens. Importing
 * from a file also keeps the path of the sound file extracted from the picture.
 */
#include "exif/ExifPropertyReader.h"

#include "StringTable.h"
#include "exif/ExifDisplayFormat.h"
#include "exif/ExifRecordFields.h"
#include "core/KelCalls.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <cstring>
#include <map>

using namespace kelcall;

namespace {

// The value is null, not empty, when it has no text, so textPointer gives callers a null pointer.
struct DisplayTexts {
  QString label;  // null when absent
  QString value;
};

// State shared by every reader of the process.
struct SharedState {
  QMutex lock;
  CStringTable* table = nullptr;      // guarded by lock; lives while readers do
  int readers = 0;                    // guarded by lock
  std::map<int, DisplayTexts> texts;  // guarded by lock
};

// A function-local static, so it is built on first use by any reader.
SharedState& shared() {
  static SharedState state;
  return state;
}

// The first reader creates and loads the string table; the others only raise the count.
void attachReader() {
  SharedState& s = shared();
  QMutexLocker locker(&s.lock);
  if (s.readers++ == 0) {
    s.table = new CStringTable;
    s.table->LoadStringFile(u"TolvaneRes.xml", nullptr);
  }
}

// Every detach clears the map, which frees the texts behind every pointer handed out. Only the
// last reader deletes the table.
void detachReader() {
  SharedState& s = shared();
  QMutexLocker locker(&s.lock);
  s.texts.clear();
  if (--s.readers == 0) {
    delete s.table;
    s.table = nullptr;
  }
}

// Called with the lock held.
QString labelText(int id) {
  // A null table or an empty string both give a null text.
  const CStringTable* table = shared().table;
  if (!table) return QString();
  const QString text = table->GetString(id);
  return text.isEmpty() ? QString() : text;
}

// The pointer points into the QString's own buffer, so it is valid only while that map entry
// lives.
const WCHAR* textPointer(const QString& text) {
  return text.isEmpty() ? nullptr : reinterpret_cast<const WCHAR*>(text.utf16());
}

class PictureSource : public ExifValueSource {
 public:
  explicit PictureSource(KelPicture* picture) : m_picture(picture) {}
  bool Text(int id, QString* out) override {
    // Reading 520 bytes fills at most 260 units, so the 261st stays zero and ends the string.
    WCHAR buffer[261] = {};
    if (!read(id, buffer, 520)) return false;
    *out = QString::fromUtf16(buffer);
    return true;
  }
  bool Comment(QString* out) override {
    // At most 520 bytes are read, so the last byte stays zero.
    char buffer[521] = {};
    if (!read(KelExifUserComment, buffer, 520)) return false;
    *out = QString::fromUtf8(buffer);
    return true;
  }
  bool Rational(int id, _KELDIV* out) override { return read(id, out, sizeof *out); }
  bool Rationals(int id, _KELDIV out[3]) override { return read(id, out, 3 * sizeof *out); }
  bool Number(int id, int* out) override {
    // These two properties are stored as one byte. SceneType is sign-extended, so byte 255 becomes
    // -1. Every other id is read as an unsigned 16-bit word.
    if (id == KelExifFileSource || id == KelExifSceneType) {
      uint8_t byte = 0;
      if (!read(id, &byte, 1)) return false;
      *out = id == KelExifSceneType ? int(int8_t(byte)) : byte;
      return true;
    }
    uint16_t word = 0;
    if (!read(id, &word, 2)) return false;
    *out = word;
    return true;
  }
  bool Version(uint8_t out[4]) override { return read(KelExifVersion, out, 4); }

 private:
  template <typename T>
  bool read(int id, T* buffer, int32_t length) {
    // The platform call reports success with a nonzero result.
    return getProperty(m_picture, KelPicGetAttribute, id, buffer, length) != 0;
  }
  KelPicture* m_picture;
};

class RecordSource : public ExifValueSource {
 public:
  explicit RecordSource(const _EXIF_INFORMATION* record) : m_record(record) {}
  bool Text(int id, QString* out) override {
    const ExifRecordField* f = field(id);
    if (!f) return false;
    // The length stops at the first zero within the field's capacity, so a full 260-unit field
    // without a zero still gives 260 characters.
    const auto* units = static_cast<const WCHAR*>(ExifRecordFieldAddress(m_record, *f));
    *out = QString::fromUtf16(units, int(std::find(units, units + f->capacity, 0) - units));
    return true;
  }
  // The record keeps the comment as WCHAR text, so it reads like any other text field.
  bool Comment(QString* out) override { return Text(KelExifUserComment, out); }
  bool Rational(int id, _KELDIV* out) override { return copy(id, out, sizeof *out); }
  bool Rationals(int id, _KELDIV out[3]) override { return copy(id, out, 3 * sizeof *out); }
  bool Number(int id, int* out) override {
    const ExifRecordField* f = field(id);
    if (!f) return false;
    const void* at = ExifRecordFieldAddress(m_record, *f);
    // Any kind other than Byte or SignedWord is read as an unsigned 16-bit word.
    if (f->kind == ExifFieldKind::Byte)
      *out = *static_cast<const uint8_t*>(at);
    else if (f->kind == ExifFieldKind::SignedWord)
      *out = *static_cast<const int16_t*>(at);
    else
      *out = *static_cast<const uint16_t*>(at);
    return true;
  }
  bool Version(uint8_t out[4]) override { return copy(KelExifVersion, out, 4); }

 private:
  // Null both for an id the field table does not list and for a listed field whose presence bit is
  // clear.
  const ExifRecordField* field(int id) const {
    const ExifRecordField* f = FindExifRecordField(id);
    return f && ExifRecordHasBit(*m_record, f->bit) ? f : nullptr;
  }
  bool copy(int id, void* out, size_t bytes) {
    const ExifRecordField* f = field(id);
    if (!f) return false;
    // Copies the number of bytes the caller asks for, whatever the field's kind.
    memcpy(out, ExifRecordFieldAddress(m_record, *f), bytes);
    return true;
  }
  const _EXIF_INFORMATION* m_record;
};

// Fills the shared map from source; called with the lock held.
void formatAll(ExifValueSource& source) {
  // Properties the source lacks get no entry, so both lookups return null for them. An empty value
  // is stored as a null text.
  int count = 0;
  const ExifDisplayEntry* table = ExifDisplayTable(&count);
  for (int i = 0; i < count; ++i) {
    bool found = false;
    const QString value = FormatExifValue(table[i].id, source, labelText, &found);
    if (!found) continue;
    shared().texts[table[i].id] =
        DisplayTexts{labelText(table[i].labelId), value.isEmpty() ? QString() : value};
  }
}

KelPicture* openProperties(const WCHAR* path) {
  WCHAR copied[MAX_PATH];
  // Fails when the path cannot be copied into a MAX_PATH buffer.
  if (!copyPath(path, copied)) return nullptr;
  KelPicture* picture = Kel0CreateObj(KelTagPicture);
  if (!picture) return nullptr;
  KelLoadBlock open{};
  open.size = sizeof open;
  open.flags = 0x00FFFFFF;
  open.mode = KelLoadProperties;
  // Only properties are loaded. When the load fails the object is released; on success the caller
  // owns it and must call Kel0Release.
  if (kelcall::picture(picture, KelPicLoad, &open, copied) != 0) {
    Kel0Release(picture);
    return nullptr;
  }
  return picture;
}

// The extracted sound's path, read into a 520-byte buffer.
bool readSoundPath(KelPicture* picture, WCHAR (&path)[261]) {
  // Zeroing first keeps the 261st unit a terminator after the 520-byte read.
  memset(path, 0, sizeof path);
  return getProperty(picture, KelPicGetAttribute, KelAttrAudioFile, path, 520) != 0;
}

}  // namespace

CExifPropertyReader::CExifPropertyReader() {
  m_audioPath[0] = 0;
  attachReader();
}

// The copy is counted as a reader of its own. Both objects then hold the same sound path, so the
// next import by either one deletes that file.
CExifPropertyReader::CExifPropertyReader(const CExifPropertyReader& other) {
  memcpy(m_audioPath, other.m_audioPath, sizeof m_audioPath);
  attachReader();
}

// The reader count is unchanged, because both objects are already counted.
CExifPropertyReader& CExifPropertyReader::operator=(const CExifPropertyReader& other) {
  memcpy(m_audioPath, other.m_audioPath, sizeof m_audioPath);
  return *this;
}

// Only detaches; the extracted sound file stays on disk.
CExifPropertyReader::~CExifPropertyReader() { detachReader(); }

void CExifPropertyReader::ForgetAudioFile() {
  // Deletes the sound file kept by the previous import, if it still exists.
  const QString path = QString::fromUtf16(m_audioPath);
  if (!path.isEmpty() && QFile::exists(path)) QFile::remove(path);
  m_audioPath[0] = 0;
}

int CExifPropertyReader::ImportExifInfo(const WCHAR* path) {
  // The map is cleared before the file is opened, so a failed open or an unsupported kind returns
  // 0 with no texts left. The lock is held across the load.
  ForgetAudioFile();
  QMutexLocker locker(&shared().lock);
  shared().texts.clear();
  KelPicture* picture = openProperties(path);
  if (!picture) return 0;
  int result = 0;
  const intptr_t kind = kelcall::picture(picture, KelPicFileKind);
  // JPEG and TIFF need the EXIF-present attribute to be nonzero, and only they supply a sound
  // path. PNG and WebP are formatted without that check.
  if (kind == KelKindJpeg || kind == KelKindTiff) {
    uint32_t present = 0;
    if (getProperty(picture, KelPicGetAttribute, KelAttrHasExif, &present, 4) && present) {
      PictureSource source(picture);
      formatAll(source);
      WCHAR sound[261];
      if (readSoundPath(picture, sound)) kelStrCopyN(m_audioPath, sound, 260);
      result = 1;
    }
  } else if (kind == KelKindPng || kind == KelKindWebp) {
    PictureSource source(picture);
    formatAll(source);
    result = 1;
  }
  Kel0Release(picture);
  return result;
}

int CExifPropertyReader::ImportExifInfo(_EXIF_INFORMATION* record) {
  // A null record, or one with no presence bit set, returns 0 before anything is cleared, so
  // earlier texts and the sound file remain.
  if (!record || (record->PresenceLow == 0 && record->PresenceHigh == 0)) return 0;
  ForgetAudioFile();
  QMutexLocker locker(&shared().lock);
  shared().texts.clear();
  RecordSource source(record);
  formatAll(source);
  return 1;
}

// Leaves the reader's own sound path and the shared map untouched.
int CExifPropertyReader::GetAudioFile(const WCHAR* picturePath, WCHAR* out) {
  if (!picturePath || !out) return 0;
  KelPicture* picture = openProperties(picturePath);
  if (!picture) return 0;
  WCHAR sound[261];
  if (readSoundPath(picture, sound)) kelStrCopyN(out, sound, 260);
  Kel0Release(picture);
  return out[0] == 0 ? 1 : 0;
}

// The id is narrowed to int. The pointer is valid until the next import or any reader's
// destruction.
const WCHAR* CExifPropertyReader::GetPropNameByID(long id) {
  QMutexLocker locker(&shared().lock);
  const auto it = shared().texts.find(int(id));
  return it == shared().texts.end() ? nullptr : textPointer(it->second.label);
}

const WCHAR* CExifPropertyReader::GetPropValueByID(long id) {
  QMutexLocker locker(&shared().lock);
  const auto it = shared().texts.find(int(id));
  return it == shared().texts.end() ? nullptr : textPointer(it->second.value);
}
