/*
 * Album membership rows, each linking an albumGUID to a file's fullPath and fileID. They are kept
 * in PhotoAlbumInfo.db beside the album table, so both can share one transaction.
 */
#include "AlbumFileListDB.h"

#include "CommonFunc.h"
#include "db/TableSchemas.h"

AlbumFileListDB::AlbumFileListDB() = default;

AlbumFileListDB::~AlbumFileListDB() = default;

bool AlbumFileListDB::createTable() {
  return createTableIfMissing(QLatin1String(schema::AlbumFileList::kCreate));
}

QString AlbumFileListDB::getConnectionName() { return QStringLiteral("AlbumFileList"); }

QString AlbumFileListDB::getDatabaseName() { return QStringLiteral("PhotoAlbumInfo.db"); }

QString AlbumFileListDB::getTableName() { return QStringLiteral("AlbumFileList"); }

QString AlbumFileListDB::getDataFolder() { return GetOrvPhotoDataPath(); }

bool AlbumFileListDB::insertRecord(DBAlbumFileList* entry) {
  // id is not written here, and fileID is the only column updateRecord changes later, finding the
  // row by id.
  return execBound(
      QStringLiteral("INSERT INTO AlbumFileList(albumGUID, fullPath, fileID) VALUES(?, ?, ?)"),
      {entry->albumGUID, entry->fullPath, entry->fileID});
}

bool AlbumFileListDB::updateRecord(DBAlbumFileList* entry) {
  return execBound(QStringLiteral("update AlbumFileList set fileID=? where id=?"),
                   {entry->fileID, entry->id});
}

bool AlbumFileListDB::deleteRecord(const QString& albumGUID) {
  // Removes every member row of the album at once, whatever files they name.
  return execBound(QStringLiteral("DELETE FROM AlbumFileList where albumGUID=?"), {albumGUID});
}
