#include "OrvVideoPlaylist.h"

#include <QUuid>

#include "DatabaseService.h"
#include "core/ModelSql.h"
#include "db/TableSchemas.h"
#include "core/ModelThumbnails.h"

namespace {

struct PlaylistTables {
  VideoPlayListDB* lists = nullptr;
  VideoPlayListMappingDB* members = nullptr;

  bool fetch() {
    DatabaseService* service = getDatabaseService();
    if (!service) return false;
    lists = service->getVideoPlayListDB();
    members = service->getVideoPlayListMappingDB();
    return lists && members;
  }
};

}  // namespace

using MemberColumns = schema::VideoPlayListMapping;

OrvVideoPlaylist::OrvVideoPlaylist(OrvVideoFiles* videos)
  : QObject(nullptr), m_members(new OrvVideoFilesSort(nullptr, 11)), m_videos(videos) {
  qRegisterMetaType<OrvVideoPlaylist*>("OrvVideoPlaylist*");
  if (!videos) return;
  m_updatedConnection = connect(videos, &OrvVideoFiles::photoFileUpdated, m_members,
                                &OrvVideoFilesSort::updatePhotoFile);
  m_deletedConnection = connect(videos, &OrvVideoFiles::photoFileDeleted, m_members,
                                &OrvVideoFilesSort::deletePhotoFile);
}

OrvVideoPlaylist::~OrvVideoPlaylist() {
  disconnect(m_updatedConnection);
  disconnect(m_deletedConnection);
  delete m_members;
}

OrvVideoPlaylist& OrvVideoPlaylist::operator=(OrvVideoPlaylist& other) {
  if (this == &other) return *this;
  m_dbPlaylistInfo = other.m_dbPlaylistInfo;
  *m_members = *other.m_members;
  m_cover = other.m_cover;
  m_coverCount = other.m_coverCount;
  for (int i = 0; i < 4; ++i)
    m_coverMembers[i] = i < m_coverCount ? other.m_coverMembers[i] : nullptr;
  return *this;
}

int OrvVideoPlaylist::getPhotoFilesCount() { return m_members->photoFilesCount(); }

OrvVideoFile* OrvVideoPlaylist::getPhotoFile(int i) { return m_members->getOrvPhotoFile(i); }

qint64 OrvVideoPlaylist::getDuration() {
  qint64 total = 0;
  for (int i = 0; i < getPhotoFilesCount(); ++i) {
    if (OrvVideoFile* video = getPhotoFile(i)) total += video->m_dbVideoInfo.duration;
  }
  return total;
}

QPixmap OrvVideoPlaylist::getThumbnail() {
  if (!m_dbPlaylistInfo.thumbnail.isNull()) return modelthumbs::decoded(m_dbPlaylistInfo.thumbnail);
  const int n = qMin(getPhotoFilesCount(), 4);
  bool same = n == m_coverCount;
  for (int i = 0; same && i < n; ++i) same = getPhotoFile(i) == m_coverMembers[i];
  if (same) return m_cover;

  m_coverCount = n;
  QVector<QPixmap> pictures;
  for (int i = 0; i < 4; ++i) {
    m_coverMembers[i] = i < n ? getPhotoFile(i) : nullptr;
    if (m_coverMembers[i])
      pictures << modelthumbs::decoded(m_coverMembers[i]->m_dbVideoInfo.thumbnail);
    else if (i < n)
      pictures << QPixmap();
  }
  if (n == 0)
    m_cover = QPixmap();
  else if (n == 1)
    m_cover = pictures.first();
  else
    m_cover = modelthumbs::playlistMosaic(modelthumbs::playlistBackground(), pictures);
  return m_cover;
}

void OrvVideoPlaylist::loadAlbumInfoFromDatabase(OrvVideoFiles* videos) {
  PlaylistTables tables;
  if (!videos || !tables.fetch()) return;
  for (const modelsql::Row& row :
       modelsql::rows(tables.members,
                      modelsql::forTable(tables.members,
                                         schema::selectRows<MemberColumns>("where albumGUID=?")),
                      {m_dbPlaylistInfo.albumGUID})) {
    if (OrvVideoFile* video = videos->findPhotoFileByID(row.value(MemberColumns::fileID).toInt()))
      m_members->addPhotoFilePlusID(-1, video, row.value(MemberColumns::id).toInt());
  }
}

bool OrvVideoPlaylist::insertMembership(OrvViewVideoFile* entry, const QString& albumGUID) {
  PlaylistTables tables;
  OrvVideoFile* video = entry->getOrvPhotoFile();
  if (!video || !tables.fetch()) return false;
  DBVideoPlayListMappingInfo membership;
  membership.albumGUID = albumGUID;
  membership.fullPath = video->m_dbVideoInfo.fullPath;
  membership.fileID = video->m_dbVideoInfo.id;
  tables.members->insertRecord(&membership);
  entry->SetID(membership.id);
  return true;
}

void OrvVideoPlaylist::saveNewAlbumToDatabase() {
  PlaylistTables tables;
  if (!tables.fetch()) return;
  if (m_dbPlaylistInfo.albumGUID.isNull()) {
    m_dbPlaylistInfo.albumGUID = QUuid::createUuid().toString();
    m_dbPlaylistInfo.createTime = QDateTime::currentDateTime();
  }
  tables.lists->insertRecord(&m_dbPlaylistInfo);
  for (int i = 0; i < m_members->photoFilesCount(); ++i)
    insertMembership(m_members->getOrvViewPhotoFile(i), m_dbPlaylistInfo.albumGUID);
}

bool OrvVideoPlaylist::updatePhotoAlbumToDatabase(OrvVideoPlaylist* source,
                                                  QVPlaylistUpdateFlag mask) {
  PlaylistTables tables;
  if (!source || !tables.fetch()) return false;
  bool ok = false;
  const DBVideoPlayListInfo& row = source->m_dbPlaylistInfo;
  modelsql::UpdateStatement update(tables.lists->getTableName());
  if (mask & PlaylistUpdate::Name) update.bound("name", row.name);
  if (mask & PlaylistUpdate::ModifyTime)
    update.bound("modifyTime", row.modifyTime.toString(Qt::ISODate));
  if (mask & PlaylistUpdate::Description) update.bound("description", row.description);
  if (mask & PlaylistUpdate::Thumbnail) update.bound("thumbnail", row.thumbnail);
  if (!update.isEmpty()) ok = modelsql::exec(tables.lists, update.sql(row.id), update.values());
  if (mask & PlaylistUpdate::Members) {
    modelsql::exec(tables.members,
                   modelsql::forTable(tables.members, "delete from %1 where albumGUID=?"),
                   {m_dbPlaylistInfo.albumGUID});
    OrvVideoFilesSort* members = source->m_members;
    for (int i = 0; i < members->photoFilesCount(); ++i)
      insertMembership(members->getOrvViewPhotoFile(i), row.albumGUID);
  }
  return ok;
}

bool OrvVideoPlaylist::clearPhotoAlbumToDatabase() {
  PlaylistTables tables;
  if (!tables.fetch()) return false;
  const bool ok = modelsql::exec(
      tables.members, modelsql::forTable(tables.members, "delete from %1 where albumGUID=?"),
      {m_dbPlaylistInfo.albumGUID});
  if (ok) m_members->clearPhotoFiles();
  return ok;
}

bool OrvVideoPlaylist::RemovePhotoFile(OrvViewVideoFile* entry) {
  PlaylistTables tables;
  if (!entry || !tables.fetch()) return false;
  const int id = entry->GetID();
  modelsql::exec(tables.members,
                 modelsql::forTable(tables.members, "delete from %1 where id=%2 ").arg(id));
  for (int i = 0; i < m_members->photoFilesCount(); ++i) {
    if (m_members->getOrvViewPhotoFile(i)->GetID() == id) {
      m_members->deletePhotoFileByIndex(i);
      break;
    }
  }
  return true;
}
