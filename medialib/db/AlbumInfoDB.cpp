/*
 * Album rows in PhotoAlbumInfo.db, the file shared with the membership table: creating the schema,
 * inserting a whole album with its slideshow settings, and deleting by albumGUID.
 */
#include "AlbumInfoDB.h"

#include "CommonFunc.h"
#include "db/TableSchemas.h"

AlbumInfoDB::AlbumInfoDB() = default;

AlbumInfoDB::~AlbumInfoDB() = default;

bool AlbumInfoDB::createTable() {
  return createTableIfMissing(QLatin1String(schema::AlbumInfo::kCreate));
}

QString AlbumInfoDB::getConnectionName() { return QStringLiteral("AlbumInfo"); }

QString AlbumInfoDB::getDatabaseName() { return QStringLiteral("PhotoAlbumInfo.db"); }

QString AlbumInfoDB::getTableName() { return QStringLiteral("AlbumInfo"); }

QString AlbumInfoDB::getDataFolder() { return GetOrvPhotoDataPath(); }

bool AlbumInfoDB::insertRecord(DBAlbumInfo* album) {
  // Seventeen columns are written and id is left out. The four flags go in as int, so they are
  // stored as 0 or 1, and the values fill the ? marks in the listed column order.
  return execBound(
      QStringLiteral("INSERT INTO AlbumInfo(name, description, createTime, thumbnail, "
                     "albumGUID, modifyTime, fIsDeleted, albumRating, category, ssDuration, "
                     "ssColor, ssTransition, ssFIsMusicOn, ssMusicCount, ssMusicFullPathList, "
                     "ssFIsRepeated, ssFIsShuffled) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                     "?, ?, ?, ?, ?, ?)"),
      {album->name, album->description, album->createTime, album->thumbnail, album->albumGUID,
       album->modifyTime, int(album->fIsDeleted), album->albumRating, album->category,
       album->ssDuration, album->ssColor, album->ssTransition, int(album->ssFIsMusicOn),
       album->ssMusicCount, album->ssMusicFullPathList, int(album->ssFIsRepeated),
       int(album->ssFIsShuffled)});
}

bool AlbumInfoDB::updateRecord(DBAlbumInfo*) { return false; }

bool AlbumInfoDB::deleteRecord(const QString& albumGUID) {
  // Deletes by albumGUID, not id, so every row sharing that GUID goes; member rows are left for
  // the caller.
  return execBound(QStringLiteral("DELETE FROM AlbumInfo where albumGUID=?"), {albumGUID});
}
