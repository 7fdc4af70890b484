// The member rows of the photo albums, local and online alike: a member
// table (AlbumFileList, OnlineAlbumFileList) holds one row {albumGUID,
// fullPath, fileID} per member photo of an album. Statements run on the
// calling thread's connections of the tables.
#pragma once

#include <QSet>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVector>

#include "CIsLoadCancled.h"
#include "core/ModelSql.h"
#include "db/TableSchemas.h"

namespace albummembers {

// A member photo as its member row names it.
struct Photo {
  int rowId = 0;
  QString fullPath;
};

// For each member row of the album guid (a whole row of Columns), in table
// order: the photo byId(fileID), or else, unless noRepair, byPath(fullPath),
// whose row id then replaces the row's fileID (MemberRow, the table's
// updateRecord). add(photo) takes every photo found; rows without one are
// skipped and stay. A given cancel is asked after each row.
template <class Columns, class MemberRow, class Table, class ById, class ByPath, class RowIdOf,
          class Add>
void load(Table* table, const QString& guid, bool noRepair, CIsLoadCancled* cancel, ById byId,
          ByPath byPath, RowIdOf rowIdOf, Add add) {
  QSqlQuery rows = modelsql::run(
      table, modelsql::forTable(table, schema::selectRows<Columns>("where albumGUID=?")), {guid});
  while (rows.next()) {
    QString fullPath = rows.value(Columns::fullPath).toString();
    auto* photo = byId(rows.value(Columns::fileID).toInt());
    if (!photo && !noRepair) {
      photo = byPath(fullPath);
      if (photo) {
        MemberRow repaired;
        repaired.id = rows.value(Columns::id).toInt();
        repaired.fileID = rowIdOf(photo);
        table->updateRecord(&repaired);
      }
    }
    if (photo) add(photo);
    if (cancel && cancel->isLoadCanceled()) break;
  }
}

// A new album: its row, then one member row per photo, each table in a
// transaction of its own. The album's row id is not read back.
template <class MemberRow, class AlbumTable, class AlbumRow, class MemberTable>
void saveNew(AlbumTable* albums, AlbumRow& album, MemberTable* members,
             const QVector<Photo>& photos) {
  modelsql::beginTransaction(albums);
  albums->insertRecord(&album);
  modelsql::commit(albums);

  modelsql::beginTransaction(members);
  for (const Photo& photo : photos) {
    MemberRow member;
    member.albumGUID = album.albumGUID;
    member.fullPath = photo.fullPath;
    member.fileID = photo.rowId;
    members->insertRecord(&member);
  }
  modelsql::commit(members);
}

// Brings the member rows of the album ownGuid in line with photos, the
// members of the album sourceGuid: rows whose fileID is no member's row id
// go, and each member without a row of its path under sourceGuid gets one.
template <class MemberRow, class MemberTable>
void sync(MemberTable* table, const QString& ownGuid, const QString& sourceGuid,
          const QVector<Photo>& photos) {
  QSet<int> memberIds;
  for (const Photo& photo : photos) memberIds.insert(photo.rowId);
  QVector<int> stale;
  for (const modelsql::Row& row : modelsql::rows(
           table, modelsql::forTable(table, "select id, fileID from %1 where albumGUID=?"),
           {ownGuid})) {
    if (!memberIds.contains(row.value("fileID").toInt())) stale << row.value("id").toInt();
  }
  const QString remove = modelsql::forTable(table, "delete from %1 where id=?");
  for (int id : stale) modelsql::exec(table, remove, {id});

  const QString find =
      modelsql::forTable(table, "select id from %1 where albumGUID=? and fullPath=?");
  for (const Photo& photo : photos) {
    if (modelsql::run(table, find, {sourceGuid, photo.fullPath}).next()) continue;
    MemberRow member;
    member.albumGUID = sourceGuid;
    member.fullPath = photo.fullPath;
    member.fileID = photo.rowId;
    table->insertRecord(&member);
  }
}

}  // namespace albummembers
