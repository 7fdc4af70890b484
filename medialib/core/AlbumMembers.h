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
// skipped and stay. A given cancel is asked after each row. False, logged,
// when a step failed and the rows after it were never read.
template <class Columns, class MemberRow, class Table, class ById, class ByPath, class RowIdOf,
          class Add>
bool load(Table* table, const QString& guid, bool noRepair, CIsLoadCancled* cancel, ById byId,
          ByPath byPath, RowIdOf rowIdOf, Add add) {
  const QString sql = modelsql::forTable(table, schema::selectRows<Columns>("where albumGUID=?"));
  bool ran = false;
  QSqlQuery rows = modelsql::run(table, sql, {guid}, &ran);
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
  return ran && modelsql::readToEnd(rows, sql);
}

// A new album: its row and one member row per photo, in one transaction.
// True when all of it was written; then album.id is the new row's id, read
// in the save's own transaction (inside a caller's batch no other
// connection sees the row yet), and stored holds the row ids of the
// photos. Nothing is written, album.id is as it was and stored is empty,
// otherwise.
template <class MemberRow, class AlbumTable, class AlbumRow, class MemberTable>
bool saveNew(AlbumTable* albums, AlbumRow& album, MemberTable* members,
             const QVector<Photo>& photos, QSet<int>& stored) {
  stored.clear();
  const int idBefore = album.id;
  const bool saved = modelsql::allOrNothing(members, [&] {
    if (!albums->insertRecord(&album)) return false;
    album.id = int(modelsql::lastInsertedId(albums));
    if (album.id <= 0) return false;
    for (const Photo& photo : photos) {
      MemberRow member;
      member.albumGUID = album.albumGUID;
      member.fullPath = photo.fullPath;
      member.fileID = photo.rowId;
      if (!members->insertRecord(&member)) return false;
      stored.insert(photo.rowId);
    }
    return true;
  });
  if (!saved) {
    stored.clear();
    album.id = idBefore;
  }
  return saved;
}

// Writes what changed in the members of an album since its member rows were
// read: stored holds the row ids of the photos whose member rows the album
// read or wrote, photos its members now. The rows of photos that left go
// (from ownGuid); each photo that joined gets a row under sourceGuid unless
// one of its path is there already. Rows the album never read (a photo the
// collection did not hold, a read that stopped on a failed step) are not
// touched. stored follows what was written; false at the first statement
// that failed. Runs inside the caller's transaction.
template <class MemberRow, class MemberTable>
bool saveChanges(MemberTable* table, const QString& ownGuid, const QString& sourceGuid,
                 QSet<int>& stored, const QVector<Photo>& photos) {
  QSet<int> memberIds;
  for (const Photo& photo : photos) memberIds.insert(photo.rowId);
  const QString remove = modelsql::forTable(table, "delete from %1 where albumGUID=? and fileID=?");
  const QSet<int> left = QSet<int>(stored).subtract(memberIds);
  for (int id : left) {
    if (!modelsql::exec(table, remove, {ownGuid, QString::number(id)})) return false;
    stored.remove(id);
  }
  const QString find =
      modelsql::forTable(table, "select id from %1 where albumGUID=? and fullPath=?");
  for (const Photo& photo : photos) {
    if (stored.contains(photo.rowId)) continue;
    bool looked = false;
    const bool hasRow =
        !modelsql::rows(table, find, {sourceGuid, photo.fullPath}, &looked).isEmpty();
    if (!looked) return false;
    MemberRow member;
    member.albumGUID = sourceGuid;
    member.fullPath = photo.fullPath;
    member.fileID = photo.rowId;
    if (!hasRow && !table->insertRecord(&member)) return false;
    stored.insert(photo.rowId);
  }
  return true;
}

// An album's update: the row's chosen columns (none when columns is empty)
// and, when photos is given, the changes of its members (saveChanges), in
// one transaction on the file of both tables. True when all of it was
// written; nothing is written, and stored is as it was, otherwise.
template <class MemberRow, class MemberTable>
bool saveUpdate(SQLiteDatabase* albums, const modelsql::UpdateStatement& columns, int albumId,
                MemberTable* table, const QString& ownGuid, const QString& sourceGuid,
                QSet<int>& stored, const QVector<Photo>* photos) {
  const QSet<int> before = stored;
  const bool saved = modelsql::allOrNothing(table, [&] {
    if (!columns.isEmpty() && !modelsql::exec(albums, columns.sql(albumId), columns.values()))
      return false;
    return !photos || saveChanges<MemberRow>(table, ownGuid, sourceGuid, stored, *photos);
  });
  if (!saved) stored = before;
  return saved;
}

}  // namespace albummembers
