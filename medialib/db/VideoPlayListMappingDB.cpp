#include "VideoPlayListMappingDB.h"

#include <QVector>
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

bool VideoPlayListMappingDB::insertRecord(DBVideoPlayListMappingInfo* entry) {
  const bool inserted =
      execBound(QStringLiteral("INSERT INTO VideoPlayListMapping(albumGUID, fullPath, fileID) "
                               "VALUES(?, ?, ?)"),
                {entry->albumGUID, entry->fullPath, entry->fileID});
  // An older identical membership must not pass for the new row.
  if (!inserted) return false;

  QVector<int> ids;
  const bool selected =
      selectIds(QStringLiteral("select id from %1 where albumGUID=? and fileID=%2 and fullPath=? ")
                    .arg(getTableName())
                    .arg(entry->fileID),
                {entry->albumGUID, entry->fullPath}, &ids);
  if (!ids.isEmpty()) entry->id = ids.last();
  return selected;
}

bool VideoPlayListMappingDB::updateRecord(DBVideoPlayListMappingInfo* entry) {
  return execBound(QStringLiteral("update VideoPlayListMapping set fileID=? where id=?"),
                   {entry->fileID, entry->id});
}

bool VideoPlayListMappingDB::deleteRecord(const QString& albumGUID) {
  return execBound(QStringLiteral("DELETE FROM VideoPlayListMapping where albumGUID=?"),
                   {albumGUID});
}

bool VideoPlayListMappingDB::deleteRecord(int id) {
  return execBound(QStringLiteral("DELETE FROM VideoPlayListMapping where id=?"), {id});
}
