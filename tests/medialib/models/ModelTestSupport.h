// Helpers for the model tests: rows, thumbnails and a look at database files
// from outside the table classes.
#pragma once

#include <QAtomicInt>
#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <QVector>

#include "CommonFunc.h"
#include "DBImageInfo.h"
#include "DBImageThumbnail.h"
#include "TimeZoneScope.h"

namespace modeltest {

using Row = QVector<QVariant>;

// Every row of sql run on the database file at path, through a private connection.
inline QVector<Row> rows(const QString& path, const QString& sql, const QVariantList& values = {}) {
  static QAtomicInt serial;
  const QString name = QStringLiteral("inspect%1").arg(serial.fetchAndAddRelaxed(1));
  QVector<Row> result;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(path);
    if (db.open()) {
      QSqlQuery query(db);
      query.prepare(sql);
      for (const QVariant& value : values) query.addBindValue(value);
      if (query.exec()) {
        while (query.next()) {
          Row row;
          for (int i = 0; i < query.record().count(); ++i) row.append(query.value(i));
          result.append(row);
        }
      }
    }
  }
  QSqlDatabase::removeDatabase(name);
  return result;
}

inline QVariant scalar(const QString& path, const QString& sql, const QVariantList& values = {}) {
  const QVector<Row> all = rows(path, sql, values);
  return all.isEmpty() || all.first().isEmpty() ? QVariant() : all.first().first();
}

inline QString photoDb(const QString& name) {
  return GetOrvPhotoDataPath() + QLatin1Char('/') + name;
}

inline QString videoDb(const QString& name) {
  return GetOrvVideoDataPath() + QLatin1Char('/') + name;
}

// BMP file bytes of a plain picture of the given size and colour.
inline QByteArray bmpBytes(int width, int height, Qt::GlobalColor colour = Qt::red) {
  QImage image(width, height, QImage::Format_RGB888);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "BMP");
  return bytes;
}

inline DBImageInfo photoRow(const QString& path, const QDateTime& date = QDateTime(),
                            qint64 size = 1000) {
  DBImageInfo info;
  info.fullPath = path;
  info.name = QFileInfo(path).fileName();
  info.fileSize = size;
  info.mediaModifyDate = date.isValid() ? date : QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5));
  return info;
}

inline DBImageThumbnail thumbnailRow(const QString& path, int box) {
  DBImageThumbnail thumbnail;
  thumbnail.fullPath = path;
  thumbnail.mediaModifyDate = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5));
  thumbnail.thumbnail = bmpBytes(box, box / 2);
  thumbnail.recordTimestamp = thumbnail.mediaModifyDate;
  return thumbnail;
}

// Empties every table of a database file.
inline void clearTables(const QString& path, const QStringList& tables) {
  for (const QString& table : tables) rows(path, QStringLiteral("delete from %1").arg(table));
}

inline void clearPhotoTables() {
  clearTables(photoDb("ImageInfo.db"), {"ImageInfo", "TagList", "AddrList"});
  clearTables(photoDb("ImageThumbnail_Mini.db"), {"ImageThumbnail"});
  clearTables(photoDb("ImageThumbnail_Small.db"), {"ImageThumbnail"});
  clearTables(photoDb("ImageThumbnail_Medium.db"), {"ImageThumbnail"});
  clearTables(photoDb("ImageThumbnail_Large.db"), {"ImageThumbnail"});
  clearTables(photoDb("ImageFaceInfo.db"), {"ImageFaceInfo"});
  clearTables(photoDb("MediaInfo.db"), {"PeopleInfo", "PeopleFace"});
}

}  // namespace modeltest
