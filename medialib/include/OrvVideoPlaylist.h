// One video play list: its VideoPlayList row, a member view over the video
// collection and a cover built from the first members.
#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPixmap>
#include <QSet>

#include "DBVideoPlayListInfo.h"
#include "OrvVideoFiles.h"
#include "OrvVideoFilesSort.h"

// What updatePhotoAlbumToDatabase() writes.
using QVPlaylistUpdateFlag = quint32;
namespace PlaylistUpdate {
enum : quint32 {
  Name = 0x1,
  ModifyTime = 0x2,
  Description = 0x4,
  Thumbnail = 0x8,
  Members = 0x10,
};
}

// The member view (filter 11) follows the video collection's updates and
// deletions; its entries carry the ids of the membership rows. The play
// list owns the view, never the videos.
class OrvVideoPlaylist : public QObject {
  Q_OBJECT

 public:
  explicit OrvVideoPlaylist(OrvVideoFiles* videos);
  ~OrvVideoPlaylist() override;
  // Copies the row, the members (with their membership ids) and the cover.
  OrvVideoPlaylist& operator=(OrvVideoPlaylist& other);

  OrvVideoFilesSort* getOrvPhotoFilesSort() { return m_members; }
  int getPhotoFilesCount();
  OrvVideoFile* getPhotoFile(int i);
  // Sum of the members' durations (milliseconds).
  qint64 getDuration();
  // The stored thumbnail, or a cover of the first members (rebuilt when
  // they change): one member's own thumbnail, or a 2 x 2 mosaic on the
  // library's play-list background for two to four.
  QPixmap getThumbnail();
  void saveMemory() {}
  // For a play list its collection unlisted: it stays allocated, as views
  // and hosts may still hold it, but empties its member view and cover and
  // no longer follows the video collection; a member save from it writes
  // nothing. A play list copied from it reads its members from
  // VideoPlayListMapping.
  void letGoOfMembers();

  void loadAlbumInfoFromDatabase(OrvVideoFiles* videos);
  // Inserts the row (a null albumGUID gets a new UUID and createTime now)
  // and one membership row per member (saveNew()).
  void saveNewAlbumToDatabase();
  // The row and its membership rows in one transaction: true when all of
  // it was written; otherwise nothing is written and the row and the
  // members' ids are as before.
  bool saveNew();
  // Writes the chosen columns of source and, for 0x10, its members
  // (saveChanges()); true when all of it was written and a column bit is
  // set.
  bool updatePhotoAlbumToDatabase(OrvVideoPlaylist* source, QVPlaylistUpdateFlag mask);
  // Writes the chosen columns of source and, for 0x10, brings the
  // membership rows source read (or wrote) in line with its members, in
  // view order: they are rewritten in place, the members beyond them get
  // new rows, the rows beyond the members go. Rows the play list never read
  // (a video the collection did not hold, a read that stopped on a failed
  // step) are not touched. One transaction: true when all of it was
  // written; otherwise nothing is written and the members' membership ids
  // are as before the save, so that a later save writes the change whole.
  bool saveChanges(OrvVideoPlaylist* source, QVPlaylistUpdateFlag mask);
  // True when the membership rows' read stopped on a failed step, so that
  // the play list shows only part of its members.
  bool isReadInPart() const { return m_readInPart; }
  // Deletes every membership row; on success empties the member view.
  bool clearPhotoAlbumToDatabase();
  // Deletes the entry's membership row and removes the entry from the view.
  bool RemovePhotoFile(OrvViewVideoFile* entry);

  DBVideoPlayListInfo m_dbPlaylistInfo;

 private:
  struct SavedIds;
  // The membership part of saveChanges(), inside its transaction; false at
  // the first statement that failed.
  static bool rewriteMembers(OrvVideoPlaylist* source);
  static bool insertMembership(OrvViewVideoFile* entry, const QString& albumGUID);

  OrvVideoFilesSort* m_members;
  OrvVideoFiles* m_videos;
  // The ids of the membership rows that were read or written.
  QSet<int> m_storedRowIds;
  bool m_readInPart = false;
  QPixmap m_cover;
  int m_coverCount = 0;
  OrvVideoFile* m_coverMembers[4] = {nullptr, nullptr, nullptr, nullptr};
  QMetaObject::Connection m_updatedConnection;
  QMetaObject::Connection m_deletedConnection;
  bool m_membersLetGo = false;
};

Q_DECLARE_METATYPE(OrvVideoPlaylist*)
