/*
 * Stores video play lists in the VideoPlayList table of VideoInfo.db. insertRecord writes a
 * DBVideoPlayListInfo and then takes its id from the row with the same albumGUID.
 */
#include "VideoPlayListDB.h"

#include <QVector>
#include "CommonFunc.h"
#include "db/TableSchemas.h"

VideoPlayListDB::VideoPlayListDB() = default;

VideoPlayListDB::~VideoPlayListDB() = default;

bool VideoPlayListDB::createTable() {
  return createTableIfMissing(QLatin1String(schema::VideoPlayList::kCreate));
}

QString VideoPlayListDB::getConnectionName() { return QStringLiteral("VideoPlayList"); }

QString VideoPlayListDB::getDatabaseName() { return QStringLiteral("VideoInfo.db"); }

QString VideoPlayListDB::getTableName() { return QStringLiteral("VideoPlayList"); }

QString VideoPlayListDB::getDataFolder() { return GetOrvVideoDataPath(); }

bool VideoPlayListDB::insertRecord(DBVideoPlayListInfo* playList) {
  const bool inserted = execBound(
      QStringLiteral("INSERT INTO VideoPlayList(name, description, createTime, "
                     "thumbnail, albumGUID,modifyTime, fIsDeleted, rating) VALUES(?, "
                     "?, ?, ?, ?, ?, ?, ?)"),
      {playList->name, playList->description, playList->createTime, playList->thumbnail,
       playList->albumGUID, playList->modifyTime, int(playList->fIsDeleted), playList->rating});

  // The lookup runs whatever the insert returned, and only the insert's result is returned. Among
  // rows sharing albumGUID the first id is taken; with none, the id is left as it was.
  QVector<int> ids;
  selectIds(QStringLiteral("select id from %1 where albumGUID=?").arg(getTableName()),
            {playList->albumGUID}, &ids);
  if (!ids.isEmpty()) playList->id = ids.first();
  return inserted;
}
