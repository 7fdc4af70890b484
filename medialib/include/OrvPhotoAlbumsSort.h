// The sorted, selectable view of the service root's album collection.
#pragma once

#include <QMetaObject>
#include <QObject>
#include <QVector>

#include "IEnumViewPhotoAlbums.h"
#include "ISelectedObjectList2.h"
#include "OrvPhotoAlbums.h"
#include "OrvViewPhotoAlbum.h"
#include "core/SortedViewCore.h"

// 1 DateTime (createTime), 2 FileName (name), 3 Description, 4 Rating,
// 5 NumOfPhotos; other values: unsorted.
using AlbumsSortType = int;

// Fills and connects itself (setupDataWithAllAlbums); the destructor
// disconnects. Created without a QObject parent: the host destroys it.
// Slots, sorting and enumeration run on the view's thread; only the
// need-update flag has a lock of its own.
class OrvPhotoAlbumsSort : public QObject,
                           public IEnumSelectedPhotoAlbums,
                           public IEnumViewPhotoAlbums,
                           public ISelectedObjectList2 {
  Q_OBJECT

 public:
  // parent is not used.
  explicit OrvPhotoAlbumsSort(QObject* parent = nullptr);
  ~OrvPhotoAlbumsSort() override;

  // Copies every album of the service root's collection, connects to the
  // collection's signals, then sorts. A second call rebuilds the entries
  // and replaces the connections.
  void setupDataWithAllAlbums(AlbumsSortType type, Qt::SortOrder order);
  // The same over a given collection.
  void setupDataWithAlbums(OrvPhotoAlbums* albums, AlbumsSortType type, Qt::SortOrder order);

  int getSelectedPhotoAlbumsCount() override { return m_view.selectedCount(true); }
  void resetSelectedEnum() override { m_view.cursor = -1; }
  OrvPhotoAlbum* getNextSelectedPhotoAlbum() override;
  QList<int> getAllSelectedIndex() override { return m_view.selectedIndexes(); }

  int photoAlbumsCount() override { return m_view.count(); }
  OrvPhotoAlbum* getOrvPhotoAlbum(int index) override;
  int getFocusIndex() override { return m_view.focusIndex(); }
  void setFocusIndex(int index) override { m_view.setFocusIndex(index); }

  int getSelectedObjectCount() override { return getSelectedPhotoAlbumsCount(); }
  void* getSelectedObject(int n) override;

  OrvViewPhotoAlbum* getOrvViewPhotoAlbum(int index) { return m_view.at(index); }
  void sortBy(AlbumsSortType type, Qt::SortOrder order, bool force);
  AlbumsSortType getAlbumsSortType() const { return m_sortType; }
  Qt::SortOrder getAlbumsSortOrder() const { return m_sortOrder; }
  void setNeedUpdate() { m_view.needUpdate.set(); }
  void clearNeedUpdate() { m_view.needUpdate.clear(); }
  bool ifNeedUpdate() { return m_view.needUpdate.take(); }
  void saveMemory();

 public slots:
  void addPhotoAlbum(int index, OrvPhotoAlbum* album);
  void updatePhotoAlbum(int index, OrvPhotoAlbum* album);
  void deletePhotoAlbum(OrvPhotoAlbum* album);

 signals:
  void photoAlbumAdded(int index, OrvPhotoAlbum* album);
  void photoAlbumUpdated(int index, OrvPhotoAlbum* album);
  void photoAlbumDeleted(OrvPhotoAlbum* album);
  void resetModel();

 private:
  using Compare = bool (*)(const OrvViewPhotoAlbum&, const OrvViewPhotoAlbum&);
  static Compare comparator(AlbumsSortType type, Qt::SortOrder order);
  int getCheckCount() const { return 50; }
  int getCacheCount() const { return 400; }

  static bool keyOf(const OrvViewPhotoAlbum& entry, int* id);

  viewcore::SortedViewCore<OrvViewPhotoAlbum> m_view{keyOf};
  AlbumsSortType m_sortType = 0;
  Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
  QVector<QMetaObject::Connection> m_connections;
};
