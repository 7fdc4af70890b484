// The rules that turn EXIF values into display texts, shared by both
// sources of CExifPropertyReader.
#pragma once

#include "ExifInformation.h"

#include <QString>

#include <functional>

// Gives a property's value: false when the source lacks it.
class ExifValueSource {
 public:
  virtual ~ExifValueSource() = default;
  virtual bool Text(int id, QString* out) = 0;
  virtual bool Comment(QString* out) = 0;
  virtual bool Rational(int id, _KELDIV* out) = 0;
  virtual bool Rationals(int id, _KELDIV out[3]) = 0;
  virtual bool Number(int id, int* out) = 0;  // 16-bit and 8-bit properties
  virtual bool Version(uint8_t out[4]) = 0;
};

struct ExifDisplayEntry {
  int id;
  int labelId;
};

// The 60 displayed properties in order.
const ExifDisplayEntry* ExifDisplayTable(int* count);

// The value text of a displayed property (null when it has none); label
// gives the string-table text of an id (null when missing). found tells
// whether the source had the property at all (a GPS coordinate counts only
// when it can be read: an unreadable one is no position).
QString FormatExifValue(int id, ExifValueSource& source, const std::function<QString(int)>& label,
                        bool* found);

// Exposed for tests: the date and time texts of the user's locale.
QString FormatExifDateTime(const QString& stored);
