#include "OrvPhotoOnlineAlbum.h"

#include <QSet>
#include <QSqlQuery>
#include <QVariant>

#include "DatabaseService.h"
#include "core/ModelSql.h"
#include "db/TableSchemas.h"

using MemberColumns = schema::OnlineAlbumFileList;

OrvPhotoOnlineAlbum::OrvPhotoOnlineAlbum(OrvPhotoOnlineFiles* photoFiles)
  : m_members(this), m_photoFiles(photoFiles) {
  qRegisterMetaType<OrvPhotoOnlineAlbum*>("OrvPhotoOnlineAlbum*");
  if (!photoFiles) return;
  m_updatedConnection = connect(photoFiles, &OrvPhotoOnlineFiles::photoOnlineFileUpdated,
                                &m_members, &OrvPhotoOnlineFilesSort::updatePhotoOnlineFile);
  m_deletedConnection = connect(photoFiles, &OrvPhotoOnlineFiles::photoOnlineFileDeleted,
                                &m_members, &OrvPhotoOnlineFilesSort::deletePhotoOnlineFile);
}

OrvPhotoOnlineAlbum::~OrvPhotoOnlineAlbum() {
  disconnect(m_updatedConnection);
  disconnect(m_deletedConnection);
}

OrvPhotoOnlineAlbum& OrvPhotoOnlineAlbum::operator=(OrvPhotoOnlineAlbum& other) {
  if (this == &other) return *this;
  m_dbOnlineAlbumInfo = other.m_dbOnlineAlbumInfo;
  m_members = other.m_members;
  return *this;
}

int OrvPhotoOnlineAlbum::getPhotoOnlineFilesCount() { return m_members.photoOnlineFilesCount(); }

OrvPhotoOnlineFile* OrvPhotoOnlineAlbum::getPhotoOnlineFile(int n) {
  IEnumViewPhotoOnlineFiles* view = &m_members;
  return view->getOrvPhotoOnlineFile(n);
}

void OrvPhotoOnlineAlbum::loadOnlineAlbumInfoFromDatabase(OrvPhotoOnlineFiles* photoFiles,
                                                          bool noRepair, CIsLoadCancled* cancel) {
  DatabaseService* service = getDatabaseService();
  OnlineAlbumFileListDB* table = service ? service->getOnlineAlbumFileListDB() : nullptr;
  if (!photoFiles || !table) return;
  QSqlQuery rows = modelsql::run(
      table, modelsql::forTable(table, schema::selectRows<MemberColumns>("where albumGUID=?")),
      {m_dbOnlineAlbumInfo.albumGUID});
  while (rows.next()) {
    QString fullPath = rows.value(MemberColumns::fullPath).toString();
    OrvPhotoOnlineFile* photo =
        photoFiles->findPhotoOnlineFileByID(rows.value(MemberColumns::fileID).toInt());
    if (!photo && !noRepair) {
      photo = photoFiles->findPhotoOnlineFile(fullPath);
      if (photo) {
        DBOnlineAlbumFileList repaired;
        repaired.id = rows.value(MemberColumns::id).toInt();
        repaired.fileID = photo->m_dbOnlineImageInfo.id;
        table->updateRecord(&repaired);
      }
    }
    if (photo) m_members.addPhotoOnlineFile(-1, photo);
    if (cancel && cancel->isLoadCanceled()) break;
  }
}

void OrvPhotoOnlineAlbum::saveNewOnlineAlbumToDatabase() {
  DatabaseService* service = getDatabaseService();
  OnlineAlbumInfoDB* albums = service ? service->getOnlineAlbumInfoDB() : nullptr;
  OnlineAlbumFileListDB* members = service ? service->getOnlineAlbumFileListDB() : nullptr;
  if (!albums || !members) return;
  modelsql::beginTransaction(albums);
  albums->insertRecord(&m_dbOnlineAlbumInfo);
  modelsql::commit(albums);

  modelsql::beginTransaction(members);
  for (int i = 0; i < getPhotoOnlineFilesCount(); ++i) {
    OrvPhotoOnlineFile* photo = getPhotoOnlineFile(i);
    if (!photo) continue;
    DBOnlineAlbumFileList member;
    member.albumGUID = m_dbOnlineAlbumInfo.albumGUID;
    member.fullPath = photo->m_dbOnlineImageInfo.fullPath;
    member.fileID = photo->m_dbOnlineImageInfo.id;
    members->insertRecord(&member);
  }
  modelsql::commit(members);
}

namespace {

QString number(int value) { return QString::number(value); }

// Clauses of flags, in bit order, with their bound values.
void addClauses(modelsql::UpdateStatement& update, const DBOnlineAlbumInfo& row,
                QOnlineAlbumUpdateFlag flags) {
  using namespace OnlineAlbumUpdate;
  if (flags & Name) update.bound("name", row.name);
  if (flags & ModifyTime) update.bound("modifyTime", row.modifyTime.toString(Qt::ISODate));
  if (flags & Description) update.bound("description", row.description);
  if (flags & Rating) update.literal("albumRating", number(row.albumRating));
}

}  // namespace

bool OrvPhotoOnlineAlbum::updatePhotoOnlineAlbumToDatabase(OrvPhotoOnlineAlbum* source,
                                                           QOnlineAlbumUpdateFlag flags) {
  DatabaseService* service = getDatabaseService();
  OnlineAlbumInfoDB* albums = service ? service->getOnlineAlbumInfoDB() : nullptr;
  if (!source || !albums) return false;
  bool ok = false;
  modelsql::UpdateStatement update(albums->getTableName());
  addClauses(update, source->m_dbOnlineAlbumInfo, flags);
  if (!update.isEmpty())
    ok = modelsql::exec(albums, update.sql(source->m_dbOnlineAlbumInfo.id), update.values());
  if (flags & OnlineAlbumUpdate::Members) syncMemberRows(source);
  return ok;
}

void OrvPhotoOnlineAlbum::syncMemberRows(OrvPhotoOnlineAlbum* source) {
  DatabaseService* service = getDatabaseService();
  OnlineAlbumFileListDB* table = service ? service->getOnlineAlbumFileListDB() : nullptr;
  if (!table) return;
  QSet<int> memberIds;
  for (int i = 0; i < source->getPhotoOnlineFilesCount(); ++i) {
    if (OrvPhotoOnlineFile* photo = source->getPhotoOnlineFile(i))
      memberIds.insert(photo->m_dbOnlineImageInfo.id);
  }
  QVector<int> stale;
  QSqlQuery rows = modelsql::run(
      table, modelsql::forTable(table, "select id, fileID, fullPath from %1 where albumGUID=?"),
      {m_dbOnlineAlbumInfo.albumGUID});
  while (rows.next()) {
    if (!memberIds.contains(rows.value(1).toInt())) stale << rows.value(0).toInt();
  }
  const QString remove = modelsql::forTable(table, "delete from %1 where id=?");
  for (int id : stale) modelsql::exec(table, remove, {id});

  const QString find =
      modelsql::forTable(table, "select id from %1 where albumGUID=? and fullPath=?");
  for (int i = 0; i < source->getPhotoOnlineFilesCount(); ++i) {
    OrvPhotoOnlineFile* photo = source->getPhotoOnlineFile(i);
    if (!photo) continue;
    const QString guid = source->m_dbOnlineAlbumInfo.albumGUID;
    if (modelsql::run(table, find, {guid, photo->m_dbOnlineImageInfo.fullPath}).next()) continue;
    DBOnlineAlbumFileList member;
    member.albumGUID = guid;
    member.fullPath = photo->m_dbOnlineImageInfo.fullPath;
    member.fileID = photo->m_dbOnlineImageInfo.id;
    table->insertRecord(&member);
  }
}
