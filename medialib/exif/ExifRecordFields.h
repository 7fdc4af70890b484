// Where each EXIF property lives in _EXIF_INFORMATION: its field, the form
// of its value and its presence bit.
#pragma once

#include "ExifInformation.h"

#include <cstddef>

enum class ExifFieldKind {
  Text,        // WCHAR[capacity]
  Comment,     // WCHAR[260], from the file's 8-bit text
  Version,     // 4 bytes
  Rational,    // _KELDIV
  Rationals,   // _KELDIV[3]
  Word,        // 16-bit
  SignedWord,  // 16-bit, from a byte sign-extended
  Byte,        // 8-bit
};

struct ExifRecordField {
  int id;
  int bit;
  size_t offset;
  ExifFieldKind kind;
  int capacity;  // characters of a text field
};

// The field of a property id, or null (orientation and the audio flag
// have no presence bit and are not listed).
const ExifRecordField* FindExifRecordField(int id);

bool ExifRecordHasBit(const _EXIF_INFORMATION& record, int bit);
void ExifRecordSetBit(_EXIF_INFORMATION* record, int bit);

// The field's bytes inside record.
inline void* ExifRecordFieldAddress(_EXIF_INFORMATION* record, const ExifRecordField& field) {
  return reinterpret_cast<char*>(record) + field.offset;
}
inline const void* ExifRecordFieldAddress(const _EXIF_INFORMATION* record,
                                          const ExifRecordField& field) {
  return reinterpret_cast<const char*>(record) + field.offset;
}
