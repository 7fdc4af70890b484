#include "exif/ExifDisplayFormat.h"

#include <QDate>
#include <QLocale>
#include <QTime>

#include <climits>
#include <cmath>
#include <map>

namespace {

const ExifDisplayEntry kTable[] = {
    {11507, 39},  {11007, 1},  {11008, 2},  {11019, 20},  {11020, 21},  {11501, 22},
    {11502, 23},  {11503, 24}, {11505, 3},  {11508, 25},  {11509, 26},  {11512, 4},
    {11513, 5},   {11515, 6},  {11518, 27}, {11520, 7},   {11521, 8},   {11557, 9},
    {11528, 36},  {11541, 40}, {11021, 44}, {11550, 49},  {11546, 50},  {11523, 54},
    {11511, 56},  {11519, 57}, {11539, 63}, {11545, 64},  {11547, 67},  {11548, 70},
    {11551, 71},  {11514, 77}, {11552, 78}, {11553, 82},  {11554, 86},  {11555, 90},
    {11544, 91},  {11517, 95}, {11556, 96}, {11516, 101}, {11533, 102}, {11540, 105},
    {11542, 103}, {11901, 28}, {11902, 29}, {11903, 10},  {11904, 11},  {11905, 30},
    {11906, 31},  {11907, 12}, {11908, 27}, {11909, 14},  {11921, 15},  {11933, 32},
    {11946, 33},  {11949, 34}, {11958, 35}, {11703, 173}, {11705, 174}, {11707, 175},
};

typedef std::map<int, int> Labels;  // value -> label id

const std::map<int, Labels>& enumerations() {
  static const std::map<int, Labels> table = {
      {11518, {{0, 113}, {1, 114}, {2, 115}, {3, 116}, {4, 117}, {5, 118}, {6, 119}, {255, 120}}},
      {11519, {{0, 58}, {1, 59}, {2, 61}, {3, 62}, {10, 60}}},
      {11528, {{1, 37}, {65535, 38}}},
      {11540, {{1, 106}, {2, 107}, {3, 108}, {4, 109}, {5, 110}, {6, 111}, {7, 112}}},
      {11541, {{1, 41}, {2, 42}, {3, 43}}},
      {11542, {{1, 104}}},
      {11544, {{2, 92}, {3, 93}, {4, 94}}},
      {11545, {{0, 65}, {1, 66}}},
      {11546, {{0, 51}, {1, 52}, {2, 53}}},
      {11547, {{0, 68}, {1, 69}}},
      {11550, {{0, 45}, {1, 46}, {2, 47}, {3, 48}}},
      {11551, {{0, 72}, {1, 73}, {2, 74}, {3, 75}, {4, 76}}},
      {11552, {{0, 79}, {1, 80}, {2, 81}}},
      {11553, {{0, 83}, {1, 84}, {2, 85}}},
      {11554, {{0, 87}, {1, 88}, {2, 89}}},
      {11556, {{0, 97}, {1, 98}, {2, 99}, {3, 100}}},
  };
  return table;
}

bool isText(int id) {
  return id == 11007 || id == 11008 || id == 11019 || id == 11021 || id == 11555 || id == 11557 ||
         (id >= 11901 && id <= 11958);
}

bool isPlainRational(int id) {
  return id == 11513 || id == 11514 || id == 11516 || id == 11517 || id == 11533 || id == 11539 ||
         id == 11548;
}

double fraction(const _KELDIV& r) {
  return r.denominator ? double(r.numerator) / r.denominator : 0.0;
}

// Rounded half up and held within int: 2 to the power of a huge shutter value
// is infinite.
int roundHalfUp(double v) {
  const double rounded = std::floor(v + 0.5);
  if (!(rounded > double(INT_MIN))) return INT_MIN;
  return rounded < double(INT_MAX) ? int(rounded) : INT_MAX;
}

// Quotient and remainder in 64 bits: INT_MIN / -1 does not fit 32 bits and
// traps the processor.
qint64 quotient(const _KELDIV& r) { return qint64(r.numerator) / r.denominator; }

bool divides(const _KELDIV& r) { return qint64(r.numerator) % r.denominator == 0; }

QString withUnit(const QString& number, const QString& unit) { return number + ' ' + unit; }

QString exposureTime(const _KELDIV& r, const QString& unit) {
  if (r.numerator == 0 || r.denominator == 0) return QString();
  const double t = fraction(r);
  if (t > 60 || (t >= 0.28 && t < 4)) return withUnit(QString::asprintf("%.1f", t), unit);
  if (t < 0.28)
    return withUnit(QString::asprintf("1/%lld", qint64(r.denominator) / r.numerator), unit);
  return withUnit(QString::number(roundHalfUp(t)), unit);
}

QString fNumber(const _KELDIV& r) {
  if (r.denominator == 0) return QString();
  if (divides(r)) return QString::asprintf("F/%lld", quotient(r));
  return QString::asprintf(r.denominator == 10 ? "F/%.1f" : "F/%.2f", fraction(r));
}

QString plainRational(const _KELDIV& r) {
  if (r.denominator == 0) return QString::number(r.numerator);
  if (divides(r)) return QString::number(quotient(r));
  return QString::asprintf(r.denominator == 10 ? "%.1f" : "%.2f", fraction(r));
}

QString shutterSpeed(const _KELDIV& r, const QString& unit) {
  if (r.denominator == 0) return QString();
  const double v = std::pow(2.0, fraction(r));
  if (v > 1) return withUnit(QString::asprintf("1/%d", roundHalfUp(v)), unit);
  return withUnit(QString::asprintf("%.2f", 1.0 / v), unit);
}

QString exposureBias(const _KELDIV& r) {
  if (r.denominator == 0) return QString();
  const double f = fraction(r);
  const QString text = QString::asprintf(f > 0 ? "+%.1f" : "%.1f", f);
  if (!text.contains(".0")) return text;
  return QString::asprintf(f > 0 ? "+%.0f" : "%.0f", f);
}

QString position(ExifValueSource& source, int id) {
  _KELDIV parts[3];
  if (!source.Rationals(id, parts)) return QString();
  for (const _KELDIV& part : parts) {
    if (part.denominator == 0) return QString();
  }
  const QString degree = QString(QChar(0x00B0));
  QString text;
  if (parts[1].denominator == 100)
    text = QString::asprintf("%.0f", fraction(parts[0])) + degree +
           QString::asprintf("%.4f'", fraction(parts[1]));
  else
    text = QString::asprintf("%.0f", fraction(parts[0])) + degree +
           QString::asprintf("%.0f'%.2f\"", fraction(parts[1]), fraction(parts[2]));
  QString reference;
  if (!source.Text(id - 1, &reference)) return QString();
  const QString allowed = id == 11703 ? "NS" : "EW";
  if (reference.size() >= 1 && allowed.contains(reference.at(0))) text += ' ' + reference.left(1);
  return text;
}

QString altitude(const _KELDIV& r) {
  const double a = fraction(r);
  if (a > 1000) return QString::asprintf("%.3f km", a / 1000.0);
  return QString::asprintf("%d m", int(std::floor(a)));
}

QString enumerated(int id, int value, const std::function<QString(int)>& label) {
  if (id == 11503) return label(value >= 1 && value <= 8 ? 120 + value : 19);
  if (id == 11520) return label(value & 1 ? 16 : 17);
  const auto table = enumerations().find(id);
  if (table == enumerations().end()) return QString();
  const auto entry = table->second.find(value);
  return entry == table->second.end() ? QString() : label(entry->second);
}

bool isEnumerated(int id) { return id == 11503 || id == 11520 || enumerations().count(id) != 0; }

}  // namespace

const ExifDisplayEntry* ExifDisplayTable(int* count) {
  *count = int(sizeof kTable / sizeof kTable[0]);
  return kTable;
}

QString FormatExifDateTime(const QString& stored) {
  const QStringList dateAndTime = stored.trimmed().split(' ');
  if (dateAndTime.size() != 2) return QString();
  const QStringList d = dateAndTime[0].split(':'), t = dateAndTime[1].split(':');
  if (d.size() != 3 || t.size() != 3 || d[0].toInt() == 0) return QString();
  const QDate date(d[0].toInt(), d[1].toInt(), d[2].toInt());
  const QTime time(t[0].toInt(), t[1].toInt(), t[2].toInt());
  if (!date.isValid() || !time.isValid()) return QString();
  const QLocale locale = QLocale::system();
  // The long time pattern shows seconds; a time alone has no zone to show.
  QString timePattern = locale.timeFormat(QLocale::LongFormat);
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
    return text.left(259);
  }
  if (id == 11020 || id == 11508 || id == 11509) {
    *found = source.Text(id, &text);
    return *found ? FormatExifDateTime(text) : QString();
  }
  if (id == 11523) {
    *found = source.Comment(&text);
    return text.left(259);
  }
  if (id == 11507) {
    uint8_t version[4];
    *found = source.Version(version);
    return *found ? QString::asprintf("%c%c%c%c", version[0], version[1], version[2], version[3])
                  : QString();
  }
  if (id == 11703 || id == 11705) {
    // A coordinate that cannot be read (a zero denominator, no reference)
    // is no position at all, never 0 degrees.
    const QString text = position(source, id);
    *found = !text.isEmpty();
    return text;
  }
  if (id == 11505 || isEnumerated(id)) {
    *found = source.Number(id, &number);
    if (!*found) return QString();
    return id == 11505 ? QString::number(number) : enumerated(id, number, label);
  }
  *found = source.Rational(id, &r);
  if (!*found) return QString();
  switch (id) {
    case 11501:
      return exposureTime(r, label(129));
    case 11502:
      return fNumber(r);
    case 11511:
      return r.denominator ? withUnit(QString::asprintf("%.1f", fraction(r)), label(55))
                           : QString();
    case 11512:
      return shutterSpeed(r, label(129));
    case 11515:
      return exposureBias(r);
    case 11521:
      return withUnit(QString::asprintf("%.1f", double(float(fraction(r)))), label(130));
    case 11707:
      return altitude(r);
    default:
      return isPlainRational(id) ? plainRational(r) : QString();
  }
}
