/*
 * Implements the shared photo-item helpers. Thumbnails are looked up by full path and decoded once
 * into the caller's cache, and an unset size maps to Mini. Tags come from splitting on commas.
 * People names take one lookup in the people table per face row.
 */
#include "core/PictureItems.h"

#include <QSqlQuery>
#include <QVariant>

#include "core/ModelSql.h"
#include "core/ModelThumbnails.h"

namespace pictureitems {

QByteArray storedThumbnail(SQLiteDatabase* table, const QString& fullPath, bool* found) {
  *found = false;
  if (!table) return QByteArray();
  QSqlQuery query = modelsql::run(
      table, modelsql::forTable(table, "select thumbnail from %1 where fullPath=?"), {fullPath});
  // Only the first matching row is read; a failed select also ends here with found false.
  if (!query.next()) return QByteArray();
  *found = true;
  return query.value(0).toByteArray();
}

QPixmap cachedThumbnail(QPixmap& cached, SQLiteDatabase* table, const QString& fullPath) {
  // A cached pixmap is returned without touching the table. When the row is missing or its bytes
  // do not decode, cached stays null and the next call reads again.
  if (!cached.isNull()) return cached;
  bool found = false;
  const QByteArray bytes = storedThumbnail(table, fullPath, &found);
  if (found) cached = modelthumbs::photoThumbnail(bytes);
  return cached;
}

// For example, NoSize (4) gives Mini (0), Medium (2) stays 2, and 7 gives -1.
int recentSize(int lastSize) {
  switch (lastSize) {
    case NoSize:
      return Mini;
    case Mini:
    case Small:
    case Medium:
    case Large:
      return lastSize;
    default:
      return -1;
  }
}

QStringList tagList(const QString& mediaTag) {
  // For example, "a,,b" gives a and b, and an empty text gives an empty list.
  return mediaTag.split(QLatin1Char(','), Qt::SkipEmptyParts, Qt::CaseSensitive);
}

QStringList peopleNames(const QString& fullPath) {
  QStringList names;
  DatabaseService* service = getDatabaseService();
  if (!service) return names;
  ImageFaceInfoDB* faces = service->getImageFaceInfoDB();
  PeopleInfoDB* people = service->getPeopleInfoDB();
  if (!faces || !people) return names;
  QSqlQuery faceRows = modelsql::run(
      faces, modelsql::forTable(faces, "select peopleGUID from %1 where fullPath=?"), {fullPath});
  const QString nameSql = modelsql::forTable(people, "select name from %1 where peopleGUID=?");
  // Each face row read adds exactly one entry, so names matches the face rows in order and length.
  while (faceRows.next()) {
    // The GUID is bound: spliced in, a quote or a non-numeric GUID breaks it.
    QSqlQuery nameRow = modelsql::run(people, nameSql, {faceRows.value(0).toString()});
    names << (nameRow.next() ? nameRow.value(0).toString() : QString());
  }
  return names;
}

}  // namespace pictureitems
