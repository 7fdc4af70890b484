/*
 * Turns stored Exif values into display text. ExifDisplayTable lists each tag with a label id.
 * FormatExifValue reads a tag from an ExifValueSource according to its kind (text, date, comment,
 * version, GPS position, integer, enumeration or rational) and formats it, asking the label
 * callback for words and units by id. found reports whether the source had the value; it can be
 * true while the text is empty, for example for an enumeration value with no label. Dates use the
 * system locale's short date and long time without the zone.
 */
#include "exif/ExifDisplayFormat.h"

#include <QDate>
#include <QLocale>
#include <QTime>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <map>

namespace {

// Tag and label-id pairs, handed out in this order by ExifDisplayTable.
const ExifDisplayEntry kTable[] = {
    {KelExifVersion, 39},
    {KelExifMake, 1},
    {KelExifModel, 2},
    {KelExifSoftware, 20},
    {KelExifDateTime, 21},
    {KelExifExposureTime, 22},
    {KelExifFNumber, 23},
    {KelExifExposureProgram, 24},
    {KelExifISOSpeedRatings, 3},
    {KelExifDateTimeOriginal, 25},
    {KelExifDateTimeDigitized, 26},
    {KelExifShutterSpeedValue, 4},
    {KelExifApertureValue, 5},
    {KelExifExposureBiasValue, 6},
    {KelExifMeteringMode, 27},
    {KelExifFlash, 7},
    {KelExifFocalLength, 8},
    {KelExifImageUniqueID, 9},
    {KelExifColorSpace, 36},
    {KelExifFileSource, 40},
    {KelExifArtist, 44},
    {KelExifSceneCaptureType, 49},
    {KelExifExposureMode, 50},
    {KelExifUserComment, 54},
    {KelExifCompressedBitsPerPixel, 56},
    {KelExifLightSource, 57},
    {KelExifExposureIndex, 63},
    {KelExifCustomRendered, 64},
    {KelExifWhiteBalance, 67},
    {KelExifDigitalZoomRatio, 70},
    {KelExifGainControl, 71},
    {KelExifBrightnessValue, 77},
    {KelExifContrast, 78},
    {KelExifSaturation, 82},
    {KelExifSharpness, 86},
    {KelExifDeviceSettingDescription, 90},
    {KelExifFocalPlaneResolutionUnit, 91},
    {KelExifSubjectDistance, 95},
    {KelExifSubjectDistanceRange, 96},
    {KelExifMaxApertureValue, 101},
    {KelExifFocalPlaneXResolution, 102},
    {KelExifSensingMethod, 105},
    {KelExifSceneType, 103},
    {KelExifImageDescription, 28},
    {KelExifCopyright, 29},
    {KelExifDocumentName, 10},
    {KelExifPageName, 11},
    {KelExifHostComputer, 30},
    {KelExifTargetPrinter, 31},
    {KelExifSpectralSensitivity, 12},
    {KelExifCameraOwnerName, 27},
    {KelExifBodySerialNumber, 14},
    {KelExifLensMake, 15},
    {KelExifLensModel, 32},
    {KelExifLensSerialNumber, 33},
    {KelExifSubSecTimeOriginal, 34},
    {KelExifRelatedSoundFile, 35},
    {KelExifGPSLatitude, 173},
    {KelExifGPSLongitude, 174},
    {KelExifGPSAltitude, 175},
};

typedef std::map<int, int> Labels;  // value -> label id

// Label ids per value for each enumerated tag, built on first use. A value missing from its tag's
// map formats as empty text.
const std::map<int, Labels>& enumerations() {
  static const std::map<int, Labels> table = {
      {KelExifMeteringMode,
       {{0, 113}, {1, 114}, {2, 115}, {3, 116}, {4, 117}, {5, 118}, {6, 119}, {255, 120}}},
      {KelExifLightSource, {{0, 58}, {1, 59}, {2, 61}, {3, 62}, {10, 60}}},
      {KelExifColorSpace, {{1, 37}, {65535, 38}}},
      {KelExifSensingMethod,
       {{1, 106}, {2, 107}, {3, 108}, {4, 109}, {5, 110}, {6, 111}, {7, 112}}},
      {KelExifFileSource, {{1, 41}, {2, 42}, {3, 43}}},
      {KelExifSceneType, {{1, 104}}},
      {KelExifFocalPlaneResolutionUnit, {{2, 92}, {3, 93}, {4, 94}}},
      {KelExifCustomRendered, {{0, 65}, {1, 66}}},
      {KelExifExposureMode, {{0, 51}, {1, 52}, {2, 53}}},
      {KelExifWhiteBalance, {{0, 68}, {1, 69}}},
      {KelExifSceneCaptureType, {{0, 45}, {1, 46}, {2, 47}, {3, 48}}},
      {KelExifGainControl, {{0, 72}, {1, 73}, {2, 74}, {3, 75}, {4, 76}}},
      {KelExifContrast, {{0, 79}, {1, 80}, {2, 81}}},
      {KelExifSaturation, {{0, 83}, {1, 84}, {2, 85}}},
      {KelExifSharpness, {{0, 87}, {1, 88}, {2, 89}}},
      {KelExifSubjectDistanceRange, {{0, 97}, {1, 98}, {2, 99}, {3, 100}}},
  };
  return table;
}

bool isText(int id) {
  // Covers every id from ImageDescription to RelatedSoundFile inclusive, in the enumeration's
  // order.
  return id == KelExifMake || id == KelExifModel || id == KelExifSoftware || id == KelExifArtist ||
         id == KelExifDeviceSettingDescription || id == KelExifImageUniqueID ||
         (id >= KelExifImageDescription && id <= KelExifRelatedSoundFile);
}

bool isPlainRational(int id) {
  // Rationals shown by plainRational. A rational tag neither listed here nor handled in
  // FormatExifValue's switch formats as empty text.
  return id == KelExifApertureValue || id == KelExifBrightnessValue ||
         id == KelExifMaxApertureValue || id == KelExifSubjectDistance ||
         id == KelExifFocalPlaneXResolution || id == KelExifExposureIndex ||
         id == KelExifDigitalZoomRatio;
}

double fraction(const _KELDIV& r) {
  // A zero denominator gives 0.0 instead of dividing by zero.
  return r.denominator ? double(r.numerator) / r.denominator : 0.0;
}

// Rounded half up and held within int: 2 to the power of a huge shutter value
// is infinite.
int roundHalfUp(double v) {
  const double rounded = std::floor(v + 0.5);
  // Also catches NaN, which fails every comparison. Example: 2.5 rounds to 3 and -2.5 to -2.
  if (!(rounded > double(INT_MIN))) return INT_MIN;
  return rounded < double(INT_MAX) ? int(rounded) : INT_MAX;
}

// Quotient and remainder in 64 bits: INT_MIN / -1 does not fit 32 bits and
// traps the processor.
qint64 quotient(const _KELDIV& r) { return qint64(r.numerator) / r.denominator; }

// Callers rule out a zero denominator first.
bool divides(const _KELDIV& r) { return qint64(r.numerator) % r.denominator == 0; }

// Joins with one space, so an empty unit still leaves a trailing space.
QString withUnit(const QString& number, const QString& unit) { return number + ' ' + unit; }

// A negative time (a damaged tag) reads as its size with a minus sign; taken
// as it is, its reciprocal would read "1/0" or "1/-4".
QString exposureTime(const _KELDIV& r, const QString& unit) {
  if (r.numerator == 0 || r.denominator == 0) return QString();
  const bool negative = (r.numerator < 0) != (r.denominator < 0);
  const qint64 numerator = std::llabs(r.numerator);
  const qint64 denominator = std::llabs(r.denominator);
  const double t = double(numerator) / double(denominator);
  QString number;
  // Example: 10/1 gives "10", 1/2 gives "0.5" and 120/1 gives "120.0".
  if (t > 60 || (t >= 0.28 && t < 4))
    number = QString::asprintf("%.1f", t);
  else if (t < 0.28)
    number = QString::asprintf("1/%lld", denominator / numerator);
  else
    number = QString::number(roundHalfUp(t));
  return withUnit(negative ? '-' + number : number, unit);
}

QString fNumber(const _KELDIV& r) {
  if (r.denominator == 0) return QString();
  // Example: 40/10 gives "F/4", 28/10 gives "F/2.8" and 1/3 gives "F/0.33".
  if (divides(r)) return QString::asprintf("F/%lld", quotient(r));
  return QString::asprintf(r.denominator == 10 ? "F/%.1f" : "F/%.2f", fraction(r));
}

QString plainRational(const _KELDIV& r) {
  // A zero denominator shows the bare numerator. Example: 5/2 gives "2.50" and 15/10 gives "1.5".
  if (r.denominator == 0) return QString::number(r.numerator);
  if (divides(r)) return QString::number(quotient(r));
  return QString::asprintf(r.denominator == 10 ? "%.1f" : "%.2f", fraction(r));
}

QString shutterSpeed(const _KELDIV& r, const QString& unit) {
  if (r.denominator == 0) return QString();
  // Two raised to the stored rational. Example: 8/1 gives 256, shown as "1/256"; -1/1 gives 0.5,
  // shown as 1/0.5, "2.00".
  const double v = std::pow(2.0, fraction(r));
  if (v > 1) return withUnit(QString::asprintf("1/%d", roundHalfUp(v)), unit);
  return withUnit(QString::asprintf("%.2f", 1.0 / v), unit);
}

QString exposureBias(const _KELDIV& r) {
  if (r.denominator == 0) return QString();
  const double f = fraction(r);
  const QString text = QString::asprintf(f > 0 ? "+%.1f" : "%.1f", f);
  // Example: 2/3 stays "+0.7", while 1/1 ("+1.0") becomes "+1" and 0/1 ("0.0") becomes "0".
  if (!text.contains(".0")) return text;
  return QString::asprintf(f > 0 ? "+%.0f" : "%.0f", f);
}

QString position(ExifValueSource& source, int id) {
  _KELDIV parts[3];
  // Needs all three parts with non-zero denominators and a readable reference tag, otherwise the
  // text is empty.
  if (!source.Rationals(id, parts)) return QString();
  for (const _KELDIV& part : parts) {
    if (part.denominator == 0) return QString();
  }
  const QString degree = QString(QChar(0x00B0));
  QString text;
  // Minutes with denominator 100 are shown as decimal minutes and seconds are left out; otherwise
  // whole minutes and seconds to two places. Example: 35/1 and 4050/100 give 35°40.5000'.
  if (parts[1].denominator == 100)
    text = QString::asprintf("%.0f", fraction(parts[0])) + degree +
           QString::asprintf("%.4f'", fraction(parts[1]));
  else
    text = QString::asprintf("%.0f", fraction(parts[0])) + degree +
           QString::asprintf("%.0f'%.2f\"", fraction(parts[1]), fraction(parts[2]));
  const bool latitude = id == KelExifGPSLatitude;
  QString reference;
  if (!source.Text(latitude ? KelExifGPSLatitudeRef : KelExifGPSLongitudeRef, &reference))
    return QString();
  const QString allowed = latitude ? "NS" : "EW";
  // Only the first character is appended, and only when it is N or S for latitude, or E or W for
  // longitude.
  if (reference.size() >= 1 && allowed.contains(reference.at(0))) text += ' ' + reference.left(1);
  return text;
}

QString altitude(const _KELDIV& r) {
  const double a = fraction(r);
  // Example: 1500/1 gives "1.500 km", 850/2 gives "425 m", and a zero denominator gives "0 m".
  if (a > 1000) return QString::asprintf("%.3f km", a / 1000.0);
  return QString::asprintf("%d m", int(std::floor(a)));
}

QString enumerated(int id, int value, const std::function<QString(int)>& label) {
  // Exposure programs 1 to 8 map to label ids 121 to 128, and any other value maps to 19.
  if (id == KelExifExposureProgram) return label(value >= 1 && value <= 8 ? 120 + value : 19);
  // Only bit 0 of the flash value is read.
  if (id == KelExifFlash) return label(value & 1 ? 16 : 17);
  const auto table = enumerations().find(id);
  if (table == enumerations().end()) return QString();
  const auto entry = table->second.find(value);
  return entry == table->second.end() ? QString() : label(entry->second);
}

bool isEnumerated(int id) {
  return id == KelExifExposureProgram || id == KelExifFlash || enumerations().count(id) != 0;
}

}  // namespace

const ExifDisplayEntry* ExifDisplayTable(int* count) {
  *count = int(sizeof kTable / sizeof kTable[0]);
  return kTable;
}

QString FormatExifDateTime(const QString& stored) {
  // Expects "YYYY:MM:DD HH:MM:SS". Any other shape, a year 0, or an invalid date or time gives
  // empty text.
  const QStringList dateAndTime = stored.trimmed().split(' ');
  if (dateAndTime.size() != 2) return QString();
  const QStringList d = dateAndTime[0].split(':'), t = dateAndTime[1].split(':');
  // trimmed only clears the ends, so extra inner spaces make more parts and fail the size check.
  if (d.size() != 3 || t.size() != 3 || d[0].toInt() == 0) return QString();
  const QDate date(d[0].toInt(), d[1].toInt(), d[2].toInt());
  const QTime time(t[0].toInt(), t[1].toInt(), t[2].toInt());
  if (!date.isValid() || !time.isValid()) return QString();
  const QLocale locale = QLocale::system();
  // The long time pattern shows seconds; a time alone has no zone to show.
  QString timePattern = locale.timeFormat(QLocale::LongFormat);
  // Every 't' is removed from the pattern, and trimmed then drops the space this leaves at an end.
  timePattern.remove('t');
  return locale.toString(date, QLocale::ShortFormat) + ' ' +
         locale.toString(time, timePattern.trimmed());
}

QString FormatExifValue(int id, ExifValueSource& source, const std::function<QString(int)>& label,
                        bool* found) {
  *found = false;
  QString text;
  _KELDIV r{0, 0};
  int number = 0;
  if (isText(id)) {
    *found = source.Text(id, &text);
    // Text is cut to 259 characters.
    return text.left(259);
  }
  if (id == KelExifDateTime || id == KelExifDateTimeOriginal || id == KelExifDateTimeDigitized) {
    *found = source.Text(id, &text);
    // found stays true when the stored text is not a valid date, while the returned text is empty.
    return *found ? FormatExifDateTime(text) : QString();
  }
  if (id == KelExifUserComment) {
    *found = source.Comment(&text);
    return text.left(259);
  }
  if (id == KelExifVersion) {
    uint8_t version[4];
    *found = source.Version(version);
    // The four version bytes are printed as characters.
    return *found ? QString::asprintf("%c%c%c%c", version[0], version[1], version[2], version[3])
                  : QString();
  }
  if (id == KelExifGPSLatitude || id == KelExifGPSLongitude) {
    // A coordinate that cannot be read (a zero denominator, no reference)
    // is no position at all, never 0 degrees.
    const QString text = position(source, id);
    *found = !text.isEmpty();
    return text;
  }
  if (id == KelExifISOSpeedRatings || isEnumerated(id)) {
    *found = source.Number(id, &number);
    if (!*found) return QString();
    // ISO speed is the plain integer; an enumerated value without a label gives empty text with
    // found still true.
    return id == KelExifISOSpeedRatings ? QString::number(number) : enumerated(id, number, label);
  }
  *found = source.Rational(id, &r);
  if (!*found) return QString();
  switch (id) {
    case KelExifExposureTime:
      return exposureTime(r, label(129));
    case KelExifFNumber:
      return fNumber(r);
    case KelExifCompressedBitsPerPixel:
      // A zero denominator gives empty text even though found is true.
      return r.denominator ? withUnit(QString::asprintf("%.1f", fraction(r)), label(55))
                           : QString();
    case KelExifShutterSpeedValue:
      return shutterSpeed(r, label(129));
    case KelExifExposureBiasValue:
      return exposureBias(r);
    case KelExifFocalLength:
      // Rounded through float before printing with one decimal place.
      return withUnit(QString::asprintf("%.1f", double(float(fraction(r)))), label(130));
    case KelExifGPSAltitude:
      return altitude(r);
    default:
      return isPlainRational(id) ? plainRational(r) : QString();
  }
}
