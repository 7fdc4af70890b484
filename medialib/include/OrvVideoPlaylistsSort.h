// The sorted selectable view of the video play lists.
#pragma once

#include <QMutex>
#include <QObject>

#include <QVector>

#include "IEnumViewVideoPlaylists.h"
#include "ISelectedObjectList2.h"
#include "OrvVideoPlaylists.h"
#include "OrvViewVideoPlaylist.h"
#include "core/SortedViewCore.h"

// Sort keys: 1 name, 2 createTime, 5 total duration, 7 member count; other
// keys compare equal. The host connects the play-list collection's signals
// to the slots of the same names. Used on one thread.
class OrvVideoPlaylistsSort : public QObject,
                              public IEnumSelectedVideoPlaylists,
                              public IEnumViewVideoPlaylists,
                              public ISelectedObjectList2 {
  Q_OBJECT

 public:
  // parent is not used.
  explicit OrvVideoPlaylistsSort(QObject* parent = nullptr);
  ~OrvVideoPlaylistsSort() override;

  int getSelectedPhotoAlbumsCount() override { return m_view.selectedCount(true); }
  // Restarts the enumeration of getNextSelectedPhotoAlbum() from before the first entry, so call
  // it before walking the selection.
  void resetSelectedEnum() override { m_view.cursor = -1; }
  OrvVideoPlaylist* getNextSelectedPhotoAlbum() override;
  QList<int> getAllSelectedIndex() override { return m_view.selectedIndexes(); }

  int photoAlbumsCount() override { return m_view.count(); }
  OrvVideoPlaylist* getOrvPhotoAlbum(int index) override;
  int getFocusIndex() override { return m_view.focusIndex(); }
  void setFocusIndex(int index) override { m_view.setFocusIndex(index); }

  // Answers the same count as getSelectedPhotoAlbumsCount(), so both selection interfaces agree on
  // how many entries are selected.
  int getSelectedObjectCount() override { return getSelectedPhotoAlbumsCount(); }
  // The n-th selected entry (OrvViewVideoPlaylist*).
  void* getSelectedObject(int n) override;

  OrvViewVideoPlaylist* getOrvViewPhotoAlbum(int index) { return m_view.at(index); }
  int getSortType() const { return m_sortKey; }
  Qt::SortOrder getSortOrder() const { return m_sortOrder; }
  // key takes the values listed on the class: 1, 2, 5 or 7; any other key leaves every pair of
  // entries comparing equal.
  void sortBy(int key, Qt::SortOrder order, bool force);
  void setNeedUpdate() { m_view.needUpdate.set(); }
  void clearNeedUpdate() { m_view.needUpdate.clear(); }
  bool ifNeedUpdate() { return m_view.needUpdate.take(); }
  void saveMemory();

  // Compares two entries by key in the given order, through the comparator that lessFor() picks.
  static bool MyLessThan(const OrvViewVideoPlaylist* a, const OrvViewVideoPlaylist* b, int key,
                         Qt::SortOrder order);

 public slots:
  // The host connects these to the play-list collection's signals, whose arguments they share: an
  // index into the collection and the play list.
  void addPhotoAlbum(int index, OrvVideoPlaylist* playlist);
  void updatePhotoAlbum(int index, OrvVideoPlaylist* playlist);
  void deletePhotoAlbum(OrvVideoPlaylist* playlist);

 signals:
  // These carry the same arguments as the collection's signals of the same names.
  void photoAlbumAdded(int index, OrvVideoPlaylist* playlist);
  void photoAlbumUpdated(int index, OrvVideoPlaylist* playlist);
  void photoAlbumDeleted(OrvVideoPlaylist* playlist);
  void resetModel();

 private:
  using Less = bool (*)(const OrvViewVideoPlaylist&, const OrvViewVideoPlaylist&);
  static Less lessFor(int key, Qt::SortOrder order);
  void clearPhotoAlbums();
  // These two limits match those of OrvVideoObjsSort: 400 and 50.
  int getCacheCount() const { return 400; }
  int getCheckCount() const { return 50; }

  // Gives the view the identity of an entry through *id; the bool result tells whether it has one.
  static bool keyOf(const OrvViewVideoPlaylist& entry, int* id);

  // Unlike OrvVideoObjsSort's view, this one names a focus rule, FlaggedAndSelected, in place of
  // the view's default.
  viewcore::SortedViewCore<OrvViewVideoPlaylist> m_view{keyOf,
                                                        viewcore::FocusRule::FlaggedAndSelected};
  int m_sortKey = 0;
  Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
  QMutex m_listLock;
};
