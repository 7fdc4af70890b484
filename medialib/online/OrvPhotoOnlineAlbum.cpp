/*
 * Keeps an online album's record and a sorted view of its member photos, and moves both to and
 * from the album tables. loadOnlineAlbumInfoFromDatabase fills the view from the member table. Two
 * signal connections then keep the view in step with the online photo collection.
 * m_storedMemberIds goes to the save helpers, and saveChanges takes over the source's set after a
 * successful save. letGoOfMembers drops the view and the connections, and assigning from such an
 * album reloads its members from the tables.
 */
#include "OrvPhotoOnlineAlbum.h"

#include "DatabaseService.h"
#include "core/AlbumMembers.h"
#include "core/ModelSql.h"

namespace {

// The album's member photos in view order.
QVector<albummembers::Photo> memberPhotos(OrvPhotoOnlineAlbum* album) {
  QVector<albummembers::Photo> photos;
  for (int i = 0; i < album->getPhotoOnlineFilesCount(); ++i) {
    // Null entries are skipped, so the result may be shorter than the member count.
    if (OrvPhotoOnlineFile* photo = album->getPhotoOnlineFile(i))
      photos.append({photo->m_dbOnlineImageInfo.id, photo->m_dbOnlineImageInfo.fullPath});
  }
  return photos;
}

}  // namespace

OrvPhotoOnlineAlbum::OrvPhotoOnlineAlbum(OrvPhotoOnlineFiles* photoFiles)
  : m_members(this), m_photoFiles(photoFiles) {
  qRegisterMetaType<OrvPhotoOnlineAlbum*>("OrvPhotoOnlineAlbum*");
  // Without a photo collection, the album gets no connections and later loads add no members.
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
  m_storedMemberIds = other.m_storedMemberIds;
  m_readInPart = other.m_readInPart;
  // An album that let go of its members has an empty view, so the members are reloaded from the
  // tables, without repair, into this one. m_membersLetGo itself is not copied.
  if (other.m_membersLetGo) loadOnlineAlbumInfoFromDatabase(m_photoFiles, true, nullptr);
  return *this;
}

void OrvPhotoOnlineAlbum::letGoOfMembers() {
  disconnect(m_updatedConnection);
  disconnect(m_deletedConnection);
  OrvPhotoOnlineFilesSort none;
  // Assigning an empty view and then releasing storage leaves the album holding no member data.
  m_members = none;
  m_members.releaseStorage();
  m_storedMemberIds.clear();
  m_readInPart = false;
  m_membersLetGo = true;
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
  // The helper gets lookups by id and by path; each photo it hands back joins the view at index -1
  // and has its id recorded as stored.
  const bool whole = albummembers::load<schema::OnlineAlbumFileList, DBOnlineAlbumFileList>(
      table, m_dbOnlineAlbumInfo.albumGUID, noRepair, cancel,
      [photoFiles](int id) { return photoFiles->findPhotoOnlineFileByID(id); },
      [photoFiles](QString& path) { return photoFiles->findPhotoOnlineFile(path); },
      [](OrvPhotoOnlineFile* photo) { return photo->m_dbOnlineImageInfo.id; },
      [this](OrvPhotoOnlineFile* photo) {
        m_members.addPhotoOnlineFile(-1, photo);
        m_storedMemberIds.insert(photo->m_dbOnlineImageInfo.id);
      });
  if (!whole) m_readInPart = true;
}

void OrvPhotoOnlineAlbum::saveNewOnlineAlbumToDatabase() { saveNew(); }

bool OrvPhotoOnlineAlbum::saveNew() {
  DatabaseService* service = getDatabaseService();
  OnlineAlbumInfoDB* albums = service ? service->getOnlineAlbumInfoDB() : nullptr;
  OnlineAlbumFileListDB* members = service ? service->getOnlineAlbumFileListDB() : nullptr;
  // Both tables are needed; without either, nothing is written and the result is false.
  if (!albums || !members) return false;
  return albummembers::saveNew<DBOnlineAlbumFileList>(albums, m_dbOnlineAlbumInfo, members,
                                                      memberPhotos(this), m_storedMemberIds);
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
  // Rating goes in as a literal number; the other columns are bound values, with the modify time
  // as ISO text.
  if (flags & Rating) update.literal("albumRating", number(row.albumRating));
}

}  // namespace

bool OrvPhotoOnlineAlbum::updatePhotoOnlineAlbumToDatabase(OrvPhotoOnlineAlbum* source,
                                                           QOnlineAlbumUpdateFlag flags) {
  using namespace OnlineAlbumUpdate;
  // True only when the save worked and flags hold at least one column bit, so an update of members
  // alone reports false even when it was saved.
  const bool columns = flags & (Name | ModifyTime | Description | Rating);
  return saveChanges(source, flags) && columns;
}

bool OrvPhotoOnlineAlbum::saveChanges(OrvPhotoOnlineAlbum* source, QOnlineAlbumUpdateFlag flags) {
  DatabaseService* service = getDatabaseService();
  OnlineAlbumInfoDB* albums = service ? service->getOnlineAlbumInfoDB() : nullptr;
  OnlineAlbumFileListDB* table = service ? service->getOnlineAlbumFileListDB() : nullptr;
  if (!source || !albums || !table) return false;
  modelsql::UpdateStatement update(albums->getTableName());
  addClauses(update, source->m_dbOnlineAlbumInfo, flags);
  const QVector<albummembers::Photo> photos = memberPhotos(source);
  // The record is addressed by the source's id; member photos are passed only when flags include
  // Members, and otherwise null is passed.
  const bool saved = albummembers::saveUpdate<DBOnlineAlbumFileList>(
      albums, update, source->m_dbOnlineAlbumInfo.id, table, m_dbOnlineAlbumInfo.albumGUID,
      source->m_dbOnlineAlbumInfo.albumGUID, source->m_storedMemberIds,
      (flags & OnlineAlbumUpdate::Members) ? &photos : nullptr);
  // Only a successful save takes over the source's stored ids.
  if (saved) m_storedMemberIds = source->m_storedMemberIds;
  return saved;
}
