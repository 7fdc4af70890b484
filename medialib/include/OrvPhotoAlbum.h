// One photo album: its AlbumInfo row and a member view over the photo library.
#pragma once

#include <QMetaObject>
#include <QObject>
#include <QSet>

#include "CIsLoadCancled.h"
#include "DBAlbumInfo.h"
#include "OrvPhotoFiles.h"
#include "OrvPhotoFilesSort.h"

// What updatePhotoAlbumToDatabase() writes; other bits are ignored.
using QAlbumUpdateFlag = quint32;
namespace AlbumUpdate {
enum : quint32 {
  Name = 0x01,
  ModifyTime = 0x02,
  Description = 0x04,
  Thumbnail = 0x08,
  Rating = 0x10,
  Members = 0x20,
  SlideShow = 0x40,  // category and the slide-show settings
};
}

// The album owns none of its photos. Its member view follows edits and
// deletions of library photos (not additions) through connections to the
// photo collection given at construction.
class OrvPhotoAlbum : public QObject {
  Q_OBJECT

 public:
  explicit OrvPhotoAlbum(OrvPhotoFiles* photoFiles);
  ~OrvPhotoAlbum() override;
  // Copies the row and refills the member view from other's, in other's
  // order; the photo collection and its connections stay.
  OrvPhotoAlbum& operator=(OrvPhotoAlbum& other);

  // Adds the members listed in AlbumFileList that photoFiles holds. Unless
  // noRepair, a row with a stale fileID whose path matches a photo is
  // rewritten with that photo's id.
  void loadAlbumInfoFromDatabase(OrvPhotoFiles* photoFiles, bool noRepair, CIsLoadCancled* cancel);
  // Inserts the album row and one member row per member (saveNew()).
  void saveNewAlbumToDatabase();
  // The row and its member rows in one transaction: true when all of it
  // was written, and the row's new id is then the album's; nothing is
  // written otherwise.
  bool saveNew();
  // Writes the fields chosen by flags from source (saveChanges()); true
  // when all of it was written and flags chose an AlbumInfo field.
  bool updatePhotoAlbumToDatabase(OrvPhotoAlbum* source, QAlbumUpdateFlag flags);
  // Writes the fields chosen by flags from source in one transaction.
  // Members writes only what changed since the member rows were read: rows
  // of photos the album never read stay. True when all of it was written;
  // otherwise nothing is written and what the albums know of their stored
  // member rows is as before, so that a later save writes the change whole.
  bool saveChanges(OrvPhotoAlbum* source, QAlbumUpdateFlag flags);
  // True when the member rows' read stopped on a failed step, so that the
  // album shows only part of its members.
  bool isReadInPart() const { return m_readInPart; }

  int getPhotoFilesCount();
  OrvPhotoFile* getPhotoFile(int n);
  OrvPhotoFilesSort* getOrvPhotoFilesSort() { return &m_members; }
  // Nothing: album members keep their thumbnails.
  void saveMemory() {}
  // For an album its collection unlisted: it stays allocated, as views and
  // hosts may still hold it, but empties its member view and no longer
  // follows the photo collection; a member save from it writes nothing. An
  // album copied from it reads its members from AlbumFileList.
  void letGoOfMembers();

  DBAlbumInfo m_dbAlbumInfo;

 private:
  OrvPhotoFilesSort m_members;
  OrvPhotoFiles* m_photoFiles;
  // The row ids of the photos whose member rows were read or written.
  QSet<int> m_storedMemberIds;
  bool m_readInPart = false;
  QMetaObject::Connection m_updatedConnection;
  QMetaObject::Connection m_deletedConnection;
  bool m_membersLetGo = false;
};

Q_DECLARE_METATYPE(OrvPhotoAlbum*)
