#include "OrvPhotoAlbum.h"

#include <QSet>
#include <QSqlQuery>
#include <QVariant>

#include "DatabaseService.h"
#include "core/ModelSql.h"
#include "db/TableSchemas.h"

using MemberColumns = schema::AlbumFileList;

OrvPhotoAlbum::OrvPhotoAlbum(OrvPhotoFiles* photoFiles)
  : m_members(0, this), m_photoFiles(photoFiles) {
  qRegisterMetaType<OrvPhotoAlbum*>("OrvPhotoAlbum*");
  if (!photoFiles) return;
  m_updatedConnection = connect(photoFiles, &OrvPhotoFiles::photoFileUpdated, &m_members,
                                &OrvPhotoFilesSort::updatePhotoFile);
  m_deletedConnection = connect(photoFiles, &OrvPhotoFiles::photoFileDeleted, &m_members,
                                &OrvPhotoFilesSort::deletePhotoFile);
}

OrvPhotoAlbum::~OrvPhotoAlbum() {
  disconnect(m_updatedConnection);
  disconnect(m_deletedConnection);
}

OrvPhotoAlbum& OrvPhotoAlbum::operator=(OrvPhotoAlbum& other) {
  if (this == &other) return *this;
  m_dbAlbumInfo = other.m_dbAlbumInfo;
  m_members = other.m_members;
  return *this;
}

int OrvPhotoAlbum::getPhotoFilesCount() { return m_members.photoFilesCount(); }

OrvPhotoFile* OrvPhotoAlbum::getPhotoFile(int n) {
  IEnumViewPhotoFiles* view = &m_members;
  return view->getOrvPhotoFile(n);
}

void OrvPhotoAlbum::loadAlbumInfoFromDatabase(OrvPhotoFiles* photoFiles, bool noRepair,
                                              CIsLoadCancled* cancel) {
  DatabaseService* service = getDatabaseService();
  AlbumFileListDB* table = service ? service->getAlbumFileListDB() : nullptr;
  if (!photoFiles || !table) return;
  QSqlQuery rows = modelsql::run(
      table, modelsql::forTable(table, schema::selectRows<MemberColumns>("where albumGUID=?")),
      {m_dbAlbumInfo.albumGUID});
  while (rows.next()) {
    const QString fullPath = rows.value(MemberColumns::fullPath).toString();
    OrvPhotoFile* photo = photoFiles->findPhotoFileByID(rows.value(MemberColumns::fileID).toInt());
    if (!photo && !noRepair) {
      photo = photoFiles->findPhotoFile(fullPath);
      if (photo) {
        DBAlbumFileList repaired;
        repaired.id = rows.value(MemberColumns::id).toInt();
        repaired.fileID = photo->m_dbImageInfo.id;
        table->updateRecord(&repaired);
      }
    }
    if (photo) m_members.addPhotoFile(-1, photo);
    if (cancel && cancel->isLoadCanceled()) break;
  }
}

void OrvPhotoAlbum::saveNewAlbumToDatabase() {
  DatabaseService* service = getDatabaseService();
  AlbumInfoDB* albums = service ? service->getAlbumInfoDB() : nullptr;
  AlbumFileListDB* members = service ? service->getAlbumFileListDB() : nullptr;
  if (!albums || !members) return;
  modelsql::beginTransaction(albums);
  albums->insertRecord(&m_dbAlbumInfo);
  modelsql::commit(albums);

  modelsql::beginTransaction(members);
  for (int i = 0; i < getPhotoFilesCount(); ++i) {
    OrvPhotoFile* photo = getPhotoFile(i);
    if (!photo) continue;
    DBAlbumFileList member;
    member.albumGUID = m_dbAlbumInfo.albumGUID;
    member.fullPath = photo->m_dbImageInfo.fullPath;
    member.fileID = photo->m_dbImageInfo.id;
    members->insertRecord(&member);
  }
  modelsql::commit(members);
}

namespace {

QString number(int value) { return QString::number(value); }

// Clauses of flags, in bit order, with their bound values.
void addClauses(modelsql::UpdateStatement& update, const DBAlbumInfo& row, QAlbumUpdateFlag flags) {
  using namespace AlbumUpdate;
  if (flags & Name) update.bound("name", row.name);
  if (flags & ModifyTime) update.bound("modifyTime", row.modifyTime.toString(Qt::ISODate));
  if (flags & Description) update.bound("description", row.description);
  if (flags & Thumbnail) update.bound("thumbnail", row.thumbnail);
  if (flags & Rating) update.literal("albumRating", number(row.albumRating));
  if (flags & SlideShow) {
    update.piece(QStringLiteral("category=? , ssDuration=%1 , ssColor=%2 , ssTransition=%3 , "
                                "ssFIsMusicOn=%4 , ssMusicCount=%5 , ssMusicFullPathList=? , "
                                "ssFIsRepeated=%6 , ssFIsShuffled=%7 ")
                     .arg(number(row.ssDuration), number(row.ssColor), number(row.ssTransition),
                          number(row.ssFIsMusicOn), number(row.ssMusicCount),
                          number(row.ssFIsRepeated), number(row.ssFIsShuffled)),
                 {row.category, row.ssMusicFullPathList});
  }
}

}  // namespace

bool OrvPhotoAlbum::updatePhotoAlbumToDatabase(OrvPhotoAlbum* source, QAlbumUpdateFlag flags) {
  DatabaseService* service = getDatabaseService();
  AlbumInfoDB* albums = service ? service->getAlbumInfoDB() : nullptr;
  if (!source || !albums) return false;
  bool ok = false;
  modelsql::UpdateStatement update(albums->getTableName());
  addClauses(update, source->m_dbAlbumInfo, flags);
  if (!update.isEmpty())
    ok = modelsql::exec(albums, update.sql(source->m_dbAlbumInfo.id), update.values());
  if (flags & AlbumUpdate::Members) syncMemberRows(source);
  return ok;
}

void OrvPhotoAlbum::syncMemberRows(OrvPhotoAlbum* source) {
  DatabaseService* service = getDatabaseService();
  AlbumFileListDB* table = service ? service->getAlbumFileListDB() : nullptr;
  if (!table) return;
  QSet<int> memberIds;
  for (int i = 0; i < source->getPhotoFilesCount(); ++i) {
    if (OrvPhotoFile* photo = source->getPhotoFile(i)) memberIds.insert(photo->m_dbImageInfo.id);
  }
  QVector<int> stale;
  QSqlQuery rows =
      modelsql::run(table, modelsql::forTable(table, "select id, fileID from %1 where albumGUID=?"),
                    {m_dbAlbumInfo.albumGUID});
  while (rows.next()) {
    if (!memberIds.contains(rows.value(1).toInt())) stale << rows.value(0).toInt();
  }
  const QString remove = modelsql::forTable(table, "delete from %1 where id=?");
  for (int id : stale) modelsql::exec(table, remove, {id});

  const QString find =
      modelsql::forTable(table, "select id from %1 where albumGUID=? and fullPath=?");
  for (int i = 0; i < source->getPhotoFilesCount(); ++i) {
    OrvPhotoFile* photo = source->getPhotoFile(i);
    if (!photo) continue;
    const QString guid = source->m_dbAlbumInfo.albumGUID;
    if (modelsql::run(table, find, {guid, photo->m_dbImageInfo.fullPath}).next()) continue;
    DBAlbumFileList member;
    member.albumGUID = guid;
    member.fullPath = photo->m_dbImageInfo.fullPath;
    member.fileID = photo->m_dbImageInfo.id;
    table->insertRecord(&member);
  }
}
