/*
 * Stores play list members in the VideoPlayListMapping table of VideoInfo.db. Rows are added with
 * the id taken from the insert, have their fileID updated by id, and are removed either singly by
 * id or all of a play list at once by albumGUID.
 */
#include "VideoPlayListMappingDB.h"

#include "CommonFunc.h"
#include "db/TableSchemas.h"

VideoPlayListMappingDB::VideoPlayListMappingDB() = default;

VideoPlayListMappingDB::~VideoPlayListMappingDB() = default;

bool VideoPlayListMappingDB::createTable() {
  return createTableIfMissing(QLatin1String(schema::VideoPlayListMapping::kCreate));
}

QString VideoPlayListMappingDB::getConnectionName() {
  return QStringLiteral("VideoPlayListMappingInfo");
}

QString VideoPlayListMappingDB::getDatabaseName() { return QStringLiteral("VideoInfo.db"); }

QString VideoPlayListMappingDB::getTableName() { return QStringLiteral("VideoPlayListMapping"); }

QString VideoPlayListMappingDB::getDataFolder() { return GetOrvVideoDataPath(); }

// The new row's id comes from the insert itself: looking it up again by its
// values would scan the table once per member of a play list being saved.
bool VideoPlayListMappingDB::insertRecord(DBVideoPlayListMappingInfo* entry) {
  qint64 id = 0;
  // On failure the entry, id included, is left unchanged.
  if (!execInsert(QStringLiteral("INSERT INTO VideoPlayListMapping(albumGUID, fullPath, fileID) "
                                 "VALUES(?, ?, ?)"),
                  {entry->albumGUID, entry->fullPath, entry->fileID}, &id))
    return false;
  // The 64-bit id is narrowed to the entry's int.
  entry->id = int(id);
  return true;
}

bool VideoPlayListMappingDB::updateRecord(DBVideoPlayListMappingInfo* entry) {
  // entry->id must hold the row's id, as insertRecord sets it; only fileID changes.
  return execBound(QStringLiteral("update VideoPlayListMapping set fileID=? where id=?"),
                   {entry->fileID, entry->id});
}

bool VideoPlayListMappingDB::deleteRecord(const QString& albumGUID) {
  // Removes every member of one play list.
  return execBound(QStringLiteral("DELETE FROM VideoPlayListMapping where albumGUID=?"),
                   {albumGUID});
}

bool VideoPlayListMappingDB::deleteRecord(int id) {
  return execBound(QStringLiteral("DELETE FROM VideoPlayListMapping where id=?"), {id});
}
