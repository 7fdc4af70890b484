#include "VideoPlayListDB.h"

#include <QVector>
#include "CommonFunc.h"

VideoPlayListDB::VideoPlayListDB() = default;

VideoPlayListDB::~VideoPlayListDB() = default;

bool VideoPlayListDB::createTable() {
  return createTableIfMissing(QStringLiteral(
      "CREATE TABLE [VideoPlayList] ([id] INTEGER PRIMARY KEY NOT NULL,[name] TEXT NULL,[description] TEXT NULL,[createTime] TEXT NULL,[thumbnail] BLOB NULL,[albumGUID] TEXT NULL,[modifyTime] TEXT NULL,[fIsDeleted] INTEGER NULL,[rating] INTEGER NULL)"));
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

  QVector<int> ids;
  selectIds(QStringLiteral("select id from %1 where albumGUID=?").arg(getTableName()),
            {playList->albumGUID}, &ids);
  if (!ids.isEmpty()) playList->id = ids.first();
  return inserted;
}
