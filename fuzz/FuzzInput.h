// Shared by the fuzz targets: files made from the input in a private folder,
// and an input cut into the parts a target feeds to different readers.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace fuzzinput {

// A folder that lives as long as the process.
inline QString folder() {
  static QTemporaryDir dir;
  return dir.path();
}

inline QString pathOf(const QString& name) { return QDir(folder()).filePath(name); }

inline bool writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

inline QByteArray bytesOf(const uint8_t* data, size_t size) {
  return QByteArray(reinterpret_cast<const char*>(data), int(size));
}

// The input cut at the separator line into at most count parts; the seeds
// keep the separator so each part stays readable on its own.
inline QList<QByteArray> parts(const uint8_t* data, size_t size, int count) {
  static const QByteArray separator("\n--part--\n");
  const QByteArray all = bytesOf(data, size);
  QList<QByteArray> result;
  int from = 0;
  while (result.size() < count - 1) {
    const int at = all.indexOf(separator, from);
    if (at < 0) break;
    result << all.mid(from, at - from);
    from = at + separator.size();
  }
  result << all.mid(from);
  while (result.size() < count) result << QByteArray();
  return result;
}

}  // namespace fuzzinput
