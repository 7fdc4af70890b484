// One online album: its OnlineAlbumInfo row and a member view over the
// online photo collection.
#pragma once

#include <QMetaObject>
#include <QObject>
#include <QSet>

#include "CIsLoadCancled.h"
#include "DBOnlineAlbumInfo.h"
#include "OrvPhotoOnlineFiles.h"
#include "OrvPhotoOnlineFilesSort.h"

// What updatePhotoOnlineAlbumToDatabase() writes; other bits (0x08 and 0x40
// included) are ignored, so the thumbnail, creation time, GUID, deleted
// flag, album id and category are never rewritten.
using QOnlineAlbumUpdateFlag = quint32;
namespace OnlineAlbumUpdate {
enum : quint32 {
  Name = 0x01,
  ModifyTime = 0x02,
  Description = 0x04,
  Rating = 0x10,
  Members = 0x20,
};
}

// The album owns none of its photos. Its member view follows edits and
// deletions of online photos (not additions) through connections to the
// online photo collection given at construction.
class OrvPhotoOnlineAlbum : public QObject {
  Q_OBJECT

 public:
  explicit OrvPhotoOnlineAlbum(OrvPhotoOnlineFiles* photoFiles);
  ~OrvPhotoOnlineAlbum() override;
  // Copies the row and refills the member view from other's, in other's
  // order; the photo collection and its connections stay.
  OrvPhotoOnlineAlbum& operator=(OrvPhotoOnlineAlbum& other);

  // Adds the members listed in OnlineAlbumFileList that photoFiles holds. Unless
  // noRepair, a row with a stale fileID whose path matches a photo is
  // rewritten with that photo's id.
  void loadOnlineAlbumInfoFromDatabase(OrvPhotoOnlineFiles* photoFiles, bool noRepair,
                                       CIsLoadCancled* cancel);
  // Inserts the album row and one member row per member (saveNew()).
  void saveNewOnlineAlbumToDatabase();
  // The row and its member rows in one transaction: true when all of it
  // was written; nothing is written otherwise.
  bool saveNew();
  // Writes the fields chosen by flags from source (saveChanges()); true
  // when all of it was written and flags chose an OnlineAlbumInfo field.
  bool updatePhotoOnlineAlbumToDatabase(OrvPhotoOnlineAlbum* source, QOnlineAlbumUpdateFlag flags);
  // Writes the fields chosen by flags from source in one transaction.
  // Members writes only what changed since the member rows were read: rows
  // of photos the album never read stay. True when all of it was written;
  // otherwise nothing is written and what the albums know of their stored
  // member rows is as before, so that a later save writes the change whole.
  bool saveChanges(OrvPhotoOnlineAlbum* source, QOnlineAlbumUpdateFlag flags);
  // True when the member rows' read stopped on a failed step, so that the
  // album shows only part of its members.
  bool isReadInPart() const { return m_readInPart; }

  int getPhotoOnlineFilesCount();
  OrvPhotoOnlineFile* getPhotoOnlineFile(int n);
  OrvPhotoOnlineFilesSort* getOrvPhotoOnlineFilesSort() { return &m_members; }
  // Nothing: album members keep their thumbnails.
  void saveMemory() {}
  // For an album its collection unlisted: it stays allocated, as views and
  // hosts may still hold it, but empties its member view and no longer
  // follows the online photo collection; a member save from it writes
  // nothing. An album copied from it reads its members from
  // OnlineAlbumFileList.
  void letGoOfMembers();

  DBOnlineAlbumInfo m_dbOnlineAlbumInfo;

 private:
  OrvPhotoOnlineFilesSort m_members;
  OrvPhotoOnlineFiles* m_photoFiles;
  // The row ids of the photos whose member rows were read or written.
  QSet<int> m_storedMemberIds;
  bool m_readInPart = false;
  QMetaObject::Connection m_updatedConnection;
  QMetaObject::Connection m_deletedConnection;
  bool m_membersLetGo = false;
};

Q_DECLARE_METATYPE(OrvPhotoOnlineAlbum*)
