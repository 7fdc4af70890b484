// The in-memory collection of video play lists over VideoPlayList and
// VideoPlayListMapping.
#pragma once

#include <QImage>
#include <QObject>
#include <QVector>

#include "OrvVideoPlaylist.h"
#include "core/ItemStore.h"

inline int playlistRowId(const OrvVideoPlaylist& playlist) { return playlist.m_dbPlaylistInfo.id; }

// The collection pattern of OrvPhotoFiles with the album signal names;
// Updated and Deleted are emitted only when a stored play list matched. A
// removed play list stays allocated until the collection is destroyed.
class OrvVideoPlaylists : public QObject {
  Q_OBJECT

 public:
  OrvVideoPlaylists(OrvVideoFiles* videos, QObject* parent = nullptr);
  ~OrvVideoPlaylists() override;

  int photoAlbumsCount();
  OrvVideoPlaylist* getAlbum(int n);
  OrvVideoPlaylist* findPhotoAlbumByID(int id);
  // True once a load stopped on a failed step, of the play-list rows or of
  // a play list's members: the collection then holds only part of what is
  // stored.
  bool isReadInPart() const { return m_readInPart; }
  void lockBuffer();
  void unlockBuffer();
  void copyBuffer(QVector<OrvVideoPlaylist*>& out);

  bool addPhotoAlbum(OrvVideoPlaylist* playlist);
  bool updatePhotoAlbum(OrvVideoPlaylist* playlist);
  bool deletePhotoAlbum(OrvVideoPlaylist* playlist);

  // Runs once.
  void loadAlbumsFromDatabase();
  void loadTrashCan();
  // False, and not listed, when the play list and its member rows could not all
  // be written (then none was).
  bool addPhotoAlbumToDB(OrvVideoPlaylist* playlist);
  // Lists the stored copy with the change whichever way the save went;
  // false when the save failed, and then nothing of it was written.
  bool updatePhotoAlbumToDB(OrvVideoPlaylist* playlist, QVPlaylistUpdateFlag mask);
  bool sendPhotoAlbumToTrashcan(OrvVideoPlaylist* playlist);
  bool RestorePhotoAlbumFromTrashcan(OrvVideoPlaylist* playlist);
  bool EmptyPhotoAlbum(OrvVideoPlaylist* playlist, bool deleted);
  // Sets the library-wide background of the play-list covers.
  void SetPlaylistBackground(QImage& background);

 signals:
  void photoAlbumAdded(int index, OrvVideoPlaylist* playlist);
  void photoAlbumUpdated(int index, OrvVideoPlaylist* playlist);
  void photoAlbumDeleted(OrvVideoPlaylist* playlist);

 private:
  int _addPhotoAlbum(OrvVideoPlaylist* playlist);
  int _updatePhotoAlbum(OrvVideoPlaylist* playlist);
  bool _deletePhotoAlbum(OrvVideoPlaylist* playlist);
  void clearPhotoAlbums();
  // Lists the whole VideoPlayList rows that where (the clause after the table) picks.
  void loadRows(const char* where, bool skipKnownIds);

  collcore::ItemStore<OrvVideoPlaylist, &playlistRowId> m_items;
  OrvVideoFiles* m_videos;
  bool m_loaded = false;
  bool m_readInPart = false;
};
