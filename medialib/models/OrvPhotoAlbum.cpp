/*
 * Represents one photo album: its AlbumInfo row, its member photos held in an OrvPhotoFilesSort
 * view, and the set of member ids recorded as stored in AlbumFileList. loadAlbumInfoFromDatabase
 * fills the member view. Two connections to the photo collection's update and delete signals keep
 * the view in step with the collection. saveNew and saveChanges hand the album row and member list
 * to the albummembers helpers, together with the stored id set. letGoOfMembers drops the view and
 * the connections of an album that stays allocated after deletion.
 */
#include "OrvPhotoAlbum.h"

#include "DatabaseService.h"
#include "core/AlbumMembers.h"
#include "core/ModelSql.h"

namespace {

// The album's member photos in view order.
QVector<albummembers::Photo> memberPhotos(OrvPhotoAlbum* album) {
  QVector<albummembers::Photo> photos;
  for (int i = 0; i < album->getPhotoFilesCount(); ++i) {
    // Null entries are skipped, so the list can be shorter than getPhotoFilesCount.
    if (OrvPhotoFile* photo = album->getPhotoFile(i))
      photos.append({photo->m_dbImageInfo.id, photo->m_dbImageInfo.fullPath});
  }
  return photos;
}

}  // namespace

OrvPhotoAlbum::OrvPhotoAlbum(OrvPhotoFiles* photoFiles)
  : m_members(0, this), m_photoFiles(photoFiles) {
  qRegisterMetaType<OrvPhotoAlbum*>("OrvPhotoAlbum*");
  // Without a photo collection no connections are made, and the member view is not told of photo
  // updates or deletions.
  if (!photoFiles) return;
  m_updatedConnection = connect(photoFiles, &OrvPhotoFiles::photoFileUpdated, &m_members,
                                &OrvPhotoFilesSort::updatePhotoFile);
  m_deletedConnection = connect(photoFiles, &OrvPhotoFiles::photoFileDeleted, &m_members,
                                &OrvPhotoFilesSort::deletePhotoFile);
}

// Disconnecting a connection that letGoOfMembers already broke does no harm in Qt.
OrvPhotoAlbum::~OrvPhotoAlbum() {
  disconnect(m_updatedConnection);
  disconnect(m_deletedConnection);
}

// Copies the row, member view, stored ids and partial-read flag, but keeps this album's own photo
// collection and connections. If the source had let go of its members, the copied empty view is
// refilled from the database, using this album's collection and the GUID just copied.
OrvPhotoAlbum& OrvPhotoAlbum::operator=(OrvPhotoAlbum& other) {
  if (this == &other) return *this;
  m_dbAlbumInfo = other.m_dbAlbumInfo;
  m_members = other.m_members;
  m_storedMemberIds = other.m_storedMemberIds;
  m_readInPart = other.m_readInPart;
  if (other.m_membersLetGo) loadAlbumInfoFromDatabase(m_photoFiles, true, nullptr);
  return *this;
}

void OrvPhotoAlbum::letGoOfMembers() {
  disconnect(m_updatedConnection);
  disconnect(m_deletedConnection);
  OrvPhotoFilesSort none(0);
  m_members = none;
  m_members.releaseStorage();
  m_storedMemberIds.clear();
  m_readInPart = false;
  // This mark makes an assignment from this album reload its members instead of copying the empty
  // view.
  m_membersLetGo = true;
}

int OrvPhotoAlbum::getPhotoFilesCount() { return m_members.photoFilesCount(); }

OrvPhotoFile* OrvPhotoAlbum::getPhotoFile(int n) {
  IEnumViewPhotoFiles* view = &m_members;
  return view->getOrvPhotoFile(n);
}

// Does nothing without a photo collection or table. The lambdas let the helper resolve stored
// members to photos of photoFiles by id or by path. Each resolved photo is appended to the end of
// the view and its id is recorded as stored. noRepair and cancel pass straight to
// albummembers::load, and a false result marks the album as read in part.
void OrvPhotoAlbum::loadAlbumInfoFromDatabase(OrvPhotoFiles* photoFiles, bool noRepair,
                                              CIsLoadCancled* cancel) {
  DatabaseService* service = getDatabaseService();
  AlbumFileListDB* table = service ? service->getAlbumFileListDB() : nullptr;
  if (!photoFiles || !table) return;
  const bool whole = albummembers::load<schema::AlbumFileList, DBAlbumFileList>(
      table, m_dbAlbumInfo.albumGUID, noRepair, cancel,
      [photoFiles](int id) { return photoFiles->findPhotoFileByID(id); },
      [photoFiles](QString& path) { return photoFiles->findPhotoFile(path); },
      [](OrvPhotoFile* photo) { return photo->m_dbImageInfo.id; },
      [this](OrvPhotoFile* photo) {
        m_members.addPhotoFile(-1, photo);
        m_storedMemberIds.insert(photo->m_dbImageInfo.id);
      });
  if (!whole) m_readInPart = true;
}

void OrvPhotoAlbum::saveNewAlbumToDatabase() { saveNew(); }

// Returns false without both service tables; otherwise returns the helper's result. The helper
// receives the album row, the current members in view order and the stored id set.
bool OrvPhotoAlbum::saveNew() {
  DatabaseService* service = getDatabaseService();
  AlbumInfoDB* albums = service ? service->getAlbumInfoDB() : nullptr;
  AlbumFileListDB* members = service ? service->getAlbumFileListDB() : nullptr;
  if (!albums || !members) return false;
  return albummembers::saveNew<DBAlbumFileList>(albums, m_dbAlbumInfo, members, memberPhotos(this),
                                                m_storedMemberIds);
}

namespace {

QString number(int value) { return QString::number(value); }

// Clauses of flags, in bit order, with their bound values.
void addClauses(modelsql::UpdateStatement& update, const DBAlbumInfo& row, QAlbumUpdateFlag flags) {
  using namespace AlbumUpdate;
  // Text columns are bound as values, while numeric ones are written into the SQL text as literal
  // numbers.
  if (flags & Name) update.bound("name", row.name);
  if (flags & ModifyTime) update.bound("modifyTime", row.modifyTime.toString(Qt::ISODate));
  if (flags & Description) update.bound("description", row.description);
  if (flags & Thumbnail) update.bound("thumbnail", row.thumbnail);
  if (flags & Rating) update.literal("albumRating", number(row.albumRating));
  // The slide show flag sets nine columns in one piece. Seven numbers are formatted in place, and
  // category and the music path list are bound, in that order, to the two placeholders. Boolean
  // fields format as 0 or 1 through the int overload.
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
  using namespace AlbumUpdate;
  // Returns true only when flags holds at least one column bit, so a members-only update can save
  // and still report false here.
  const bool columns = flags & (Name | ModifyTime | Description | Thumbnail | Rating | SlideShow);
  return saveChanges(source, flags) && columns;
}

// this is the stored album being changed and source supplies the new values. Members are rewritten
// only when flags holds Members; otherwise the helper gets null for the photo list. On success
// this album takes source's stored id set.
bool OrvPhotoAlbum::saveChanges(OrvPhotoAlbum* source, QAlbumUpdateFlag flags) {
  DatabaseService* service = getDatabaseService();
  AlbumInfoDB* albums = service ? service->getAlbumInfoDB() : nullptr;
  AlbumFileListDB* table = service ? service->getAlbumFileListDB() : nullptr;
  if (!source || !albums || !table) return false;
  modelsql::UpdateStatement update(albums->getTableName());
  addClauses(update, source->m_dbAlbumInfo, flags);
  const QVector<albummembers::Photo> photos = memberPhotos(source);
  const bool saved = albummembers::saveUpdate<DBAlbumFileList>(
      albums, update, source->m_dbAlbumInfo.id, table, m_dbAlbumInfo.albumGUID,
      source->m_dbAlbumInfo.albumGUID, source->m_storedMemberIds,
      (flags & AlbumUpdate::Members) ? &photos : nullptr);
  if (saved) m_storedMemberIds = source->m_storedMemberIds;
  return saved;
}
