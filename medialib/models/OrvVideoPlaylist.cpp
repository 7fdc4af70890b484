/*
 * Holds one video play list: its database row in m_dbPlaylistInfo and its member videos in an
 * OrvVideoFilesSort, where each entry's id is the row id of its membership in the mapping table.
 * Member rows are read by albumGUID, written for a new list, rewritten when members change and
 * deleted on clear or removal, with m_storedRowIds tracking which mapping rows are taken as
 * stored. The save paths run inside modelsql::allOrNothing and put the in-memory row and ids back
 * when it reports failure.
 */
#include "OrvVideoPlaylist.h"

#include <QUuid>

#include <algorithm>

#include "DatabaseService.h"
#include "core/ModelSql.h"
#include "db/TableSchemas.h"
#include "core/ModelThumbnails.h"

namespace {

// fetch succeeds only when the database service and both the play-list and mapping tables are
// available.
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

// Mask 11 admits videos in any capture state that are not deleted; the connections are kept so
// letGoOfMembers and the destructor can cut them.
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

// Members are copied through OrvVideoFilesSort assignment, so they pass this list's filter again,
// and cover slots past the copied count are cleared. When other had let go of its members, they
// are read again from the database under the copied albumGUID.
OrvVideoPlaylist& OrvVideoPlaylist::operator=(OrvVideoPlaylist& other) {
  if (this == &other) return *this;
  m_dbPlaylistInfo = other.m_dbPlaylistInfo;
  *m_members = *other.m_members;
  m_storedRowIds = other.m_storedRowIds;
  m_readInPart = other.m_readInPart;
  m_cover = other.m_cover;
  m_coverCount = other.m_coverCount;
  for (int i = 0; i < 4; ++i)
    m_coverMembers[i] = i < m_coverCount ? other.m_coverMembers[i] : nullptr;
  if (other.m_membersLetGo) loadAlbumInfoFromDatabase(m_videos);
  return *this;
}

// After this, rewriteMembers returns true without touching the mapping table.
void OrvVideoPlaylist::letGoOfMembers() {
  disconnect(m_updatedConnection);
  disconnect(m_deletedConnection);
  m_members->releaseStorage();
  m_storedRowIds.clear();
  m_readInPart = false;
  m_cover = QPixmap();
  m_coverCount = 0;
  for (OrvVideoFile*& member : m_coverMembers) member = nullptr;
  m_membersLetGo = true;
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

// A stored thumbnail wins; otherwise the cached cover is reused while the first up to four members
// are the same pointers in the same order. Three members give a mosaic of three pictures on the
// play-list background, one gives its own thumbnail, and none gives a null pixmap.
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

// Mapping rows whose fileID the library cannot find are skipped. Each row id is recorded in
// m_storedRowIds even if the member view's filter turns the video away, and m_readInPart is set
// when rows leaves whole false.
void OrvVideoPlaylist::loadAlbumInfoFromDatabase(OrvVideoFiles* videos) {
  PlaylistTables tables;
  if (!videos || !tables.fetch()) return;
  bool whole = false;
  for (const modelsql::Row& row :
       modelsql::rows(tables.members,
                      modelsql::forTable(tables.members,
                                         schema::selectRows<MemberColumns>("where albumGUID=?")),
                      {m_dbPlaylistInfo.albumGUID}, &whole)) {
    OrvVideoFile* video = videos->findPhotoFileByID(row.value(MemberColumns::fileID).toInt());
    if (!video) continue;
    const int rowId = row.value(MemberColumns::id).toInt();
    m_members->addPhotoFilePlusID(-1, video, rowId);
    m_storedRowIds.insert(rowId);
  }
  if (!whole) m_readInPart = true;
}

// On success the entry takes the id the insert left in membership, so it names the new mapping
// row.
bool OrvVideoPlaylist::insertMembership(OrvViewVideoFile* entry, const QString& albumGUID) {
  PlaylistTables tables;
  OrvVideoFile* video = entry->getOrvPhotoFile();
  if (!video || !tables.fetch()) return false;
  DBVideoPlayListMappingInfo membership;
  membership.albumGUID = albumGUID;
  membership.fullPath = video->m_dbVideoInfo.fullPath;
  membership.fileID = video->m_dbVideoInfo.id;
  if (!tables.members->insertRecord(&membership)) return false;
  entry->SetID(membership.id);
  return true;
}

// What a save changes in memory: the members' membership ids and the ids
// of the rows known to be stored, kept to be put back when it fails.
struct OrvVideoPlaylist::SavedIds {
  QVector<QPair<OrvViewVideoFile*, int>> entryIds;
  QSet<int> stored;

  explicit SavedIds(OrvVideoPlaylist* playlist) : stored(playlist->m_storedRowIds) {
    for (int i = 0; i < playlist->m_members->photoFilesCount(); ++i) {
      OrvViewVideoFile* entry = playlist->m_members->getOrvViewPhotoFile(i);
      if (entry) entryIds.append({entry, entry->GetID()});
    }
  }

  void restore(OrvVideoPlaylist* playlist) const {
    for (const auto& entry : entryIds) entry.first->SetID(entry.second);
    playlist->m_storedRowIds = stored;
  }
};

void OrvVideoPlaylist::saveNewAlbumToDatabase() { saveNew(); }

// A GUID and create time are made only for a list without a GUID. m_storedRowIds is rebuilt from
// the new membership ids; if anything fails, the row, including any new GUID, and every entry id
// are put back.
bool OrvVideoPlaylist::saveNew() {
  PlaylistTables tables;
  if (!tables.fetch()) return false;
  const DBVideoPlayListInfo rowBefore = m_dbPlaylistInfo;
  const SavedIds idsBefore(this);
  if (m_dbPlaylistInfo.albumGUID.isNull()) {
    m_dbPlaylistInfo.albumGUID = QUuid::createUuid().toString();
    m_dbPlaylistInfo.createTime = QDateTime::currentDateTime();
  }
  const bool saved = modelsql::allOrNothing(tables.members, [&] {
    if (!tables.lists->insertRecord(&m_dbPlaylistInfo)) return false;
    m_storedRowIds.clear();
    for (int i = 0; i < m_members->photoFilesCount(); ++i) {
      OrvViewVideoFile* entry = m_members->getOrvViewPhotoFile(i);
      if (!entry->getOrvPhotoFile()) continue;
      if (!insertMembership(entry, m_dbPlaylistInfo.albumGUID)) return false;
      m_storedRowIds.insert(entry->GetID());
    }
    return true;
  });
  if (!saved) {
    m_dbPlaylistInfo = rowBefore;
    idsBefore.restore(this);
  }
  return saved;
}

// True only when the save succeeds and the mask names a column; a mask of Members alone returns
// false even after a successful save.
bool OrvVideoPlaylist::updatePhotoAlbumToDatabase(OrvVideoPlaylist* source,
                                                  QVPlaylistUpdateFlag mask) {
  using namespace PlaylistUpdate;
  const bool columns = mask & (Name | ModifyTime | Description | Thumbnail);
  return saveChanges(source, mask) && columns;
}

// Reads columns and members from source but records the result here: on success this list takes
// source's stored ids, on failure source's entry ids and stored ids are restored. Only columns
// flagged in the mask go into the update, and an empty update runs no statement.
bool OrvVideoPlaylist::saveChanges(OrvVideoPlaylist* source, QVPlaylistUpdateFlag mask) {
  PlaylistTables tables;
  if (!source || !tables.fetch()) return false;
  const DBVideoPlayListInfo& row = source->m_dbPlaylistInfo;
  modelsql::UpdateStatement update(tables.lists->getTableName());
  if (mask & PlaylistUpdate::Name) update.bound("name", row.name);
  if (mask & PlaylistUpdate::ModifyTime)
    update.bound("modifyTime", row.modifyTime.toString(Qt::ISODate));
  if (mask & PlaylistUpdate::Description) update.bound("description", row.description);
  if (mask & PlaylistUpdate::Thumbnail) update.bound("thumbnail", row.thumbnail);
  const SavedIds idsBefore(source);
  const bool saved = modelsql::allOrNothing(tables.members, [&] {
    if (!update.isEmpty() && !modelsql::exec(tables.lists, update.sql(row.id), update.values()))
      return false;
    return !(mask & PlaylistUpdate::Members) || rewriteMembers(source);
  });
  if (saved)
    m_storedRowIds = source->m_storedRowIds;
  else
    idsBefore.restore(source);
  return saved;
}

// Reuses the stored mapping rows in ascending id order for the members in view order, rewriting a
// row only when its entry holds another id. With stored rows 4 and 9 and members whose ids are 9,
// 4 and -1, the first takes row 4, the second row 9, and the third gets a new row; leftover rows
// are deleted.
bool OrvVideoPlaylist::rewriteMembers(OrvVideoPlaylist* source) {
  PlaylistTables tables;
  if (!tables.fetch()) return false;
  if (source->m_membersLetGo) return true;
  QVector<int> rowIds = source->m_storedRowIds.values().toVector();
  std::sort(rowIds.begin(), rowIds.end());
  const QString guid = source->m_dbPlaylistInfo.albumGUID;
  const QString rewrite = modelsql::forTable(
      tables.members, "update %1 set albumGUID=?, fullPath=?, fileID=? where id=?");
  QSet<int> stored;
  int next = 0;
  OrvVideoFilesSort* members = source->m_members;
  for (int i = 0; i < members->photoFilesCount(); ++i) {
    OrvViewVideoFile* entry = members->getOrvViewPhotoFile(i);
    const OrvVideoFile* video = entry ? entry->getOrvPhotoFile() : nullptr;
    if (!video) continue;
    if (next == rowIds.size()) {
      if (!insertMembership(entry, guid)) return false;
      stored.insert(entry->GetID());
      continue;
    }
    const int rowId = rowIds[next++];
    const DBVideoInfo& info = video->m_dbVideoInfo;
    if (entry->GetID() != rowId &&
        !modelsql::exec(tables.members, rewrite, {guid, info.fullPath, info.id, rowId}))
      return false;
    entry->SetID(rowId);
    stored.insert(rowId);
  }
  const QString remove = modelsql::forTable(tables.members, "delete from %1 where id=?");
  for (; next < rowIds.size(); ++next) {
    if (!modelsql::exec(tables.members, remove, {rowIds[next]})) return false;
  }
  // Stored ids are replaced only after every statement has succeeded.
  source->m_storedRowIds = stored;
  return true;
}

// Memory is emptied only after the delete succeeds.
bool OrvVideoPlaylist::clearPhotoAlbumToDatabase() {
  PlaylistTables tables;
  if (!tables.fetch()) return false;
  const bool ok = modelsql::exec(
      tables.members, modelsql::forTable(tables.members, "delete from %1 where albumGUID=?"),
      {m_dbPlaylistInfo.albumGUID});
  if (ok) {
    m_members->clearPhotoFiles();
    m_storedRowIds.clear();
  }
  return ok;
}

// Drops the id from m_storedRowIds only when the row delete succeeds, but removes the first member
// with that id from the view either way, and returns true whenever the tables are available.
bool OrvVideoPlaylist::RemovePhotoFile(OrvViewVideoFile* entry) {
  PlaylistTables tables;
  if (!entry || !tables.fetch()) return false;
  const int id = entry->GetID();
  if (modelsql::exec(tables.members,
                     modelsql::forTable(tables.members, "delete from %1 where id=%2 ").arg(id)))
    m_storedRowIds.remove(id);
  for (int i = 0; i < m_members->photoFilesCount(); ++i) {
    if (m_members->getOrvViewPhotoFile(i)->GetID() == id) {
      m_members->deletePhotoFileByIndex(i);
      break;
    }
  }
  return true;
}
