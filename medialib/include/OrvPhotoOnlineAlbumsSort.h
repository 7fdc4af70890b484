// The sorted, selectable view of the service root's online album collection.
#pragma once

#include <QMetaObject>
#include <QObject>
#include <QVector>

#include "IEnumViewPhotoOnlineAlbums.h"
#include "ISelectedObjectList2.h"
#include "OrvPhotoOnlineAlbums.h"
#include "OrvViewPhotoOnlineAlbum.h"
#include "core/SortedViewCore.h"

// 1 DateTime (createTime), 2 FileName (name), 3 Description, 4 Rating,
// 5 NumOfPhotos; other values: unsorted.
using OnlineAlbumsSortType = int;

// Fills and connects itself (setupDataWithAllOnlineAlbums); the destructor
// disconnects. Created without a QObject parent: the host destroys it.
// Slots, sorting and enumeration run on the view's thread; only the
// need-update flag has a lock of its own.
class OrvPhotoOnlineAlbumsSort : public QObject,
                                 public IEnumSelectedPhotoOnlineAlbums,
                                 public IEnumViewPhotoOnlineAlbums,
                                 public ISelectedObjectList2 {
  Q_OBJECT

 public:
  // parent is not used.
  explicit OrvPhotoOnlineAlbumsSort(QObject* parent = nullptr);
  ~OrvPhotoOnlineAlbumsSort() override;

  // Copies every album of the service root's collection, connects to the
  // collection's signals, then sorts. A second call rebuilds the entries
  // and replaces the connections.
  void setupDataWithAllOnlineAlbums(OnlineAlbumsSortType type, Qt::SortOrder order);
  // The same over a given collection.
  void setupDataWithOnlineAlbums(OrvPhotoOnlineAlbums* albums, OnlineAlbumsSortType type,
                                 Qt::SortOrder order);

  int getSelectedPhotoOnlineAlbumsCount() override { return m_view.selectedCount(true); }
  void resetSelectedEnum() override { m_view.cursor = -1; }
  OrvPhotoOnlineAlbum* getNextSelectedPhotoOnlineAlbum() override;
  QList<int> getAllSelectedIndex() override { return m_view.selectedIndexes(); }

  int photoOnlineAlbumsCount() override { return m_view.count(); }
  OrvPhotoOnlineAlbum* getOrvPhotoOnlineAlbum(int index) override;
  int getFocusIndex() override { return m_view.focusIndex(); }
  void setFocusIndex(int index) override { m_view.setFocusIndex(index); }

  int getSelectedObjectCount() override { return getSelectedPhotoOnlineAlbumsCount(); }
  void* getSelectedObject(int n) override;

  OrvViewPhotoOnlineAlbum* getOrvViewPhotoOnlineAlbum(int index) { return m_view.at(index); }
  void sortBy(OnlineAlbumsSortType type, Qt::SortOrder order, bool force);
  OnlineAlbumsSortType getOnlineAlbumsSortType() const { return m_sortType; }
  Qt::SortOrder getOnlineAlbumsSortOrder() const { return m_sortOrder; }
  void setNeedUpdate() { m_view.needUpdate.set(); }
  void clearNeedUpdate() { m_view.needUpdate.clear(); }
  bool ifNeedUpdate() { return m_view.needUpdate.take(); }
  void saveMemory();

 public slots:
  void addPhotoOnlineAlbum(int index, OrvPhotoOnlineAlbum* album);
  void updatePhotoOnlineAlbum(int index, OrvPhotoOnlineAlbum* album);
  void deletePhotoOnlineAlbum(OrvPhotoOnlineAlbum* album);

 signals:
  void photoOnlineAlbumAdded(int index, OrvPhotoOnlineAlbum* album);
  void photoOnlineAlbumUpdated(int index, OrvPhotoOnlineAlbum* album);
  void photoOnlineAlbumDeleted(OrvPhotoOnlineAlbum* album);
  void resetModel();

 private:
  using Compare = bool (*)(const OrvViewPhotoOnlineAlbum&, const OrvViewPhotoOnlineAlbum&);
  static Compare comparator(OnlineAlbumsSortType type, Qt::SortOrder order);
  int getCheckCount() const { return 50; }
  int getCacheCount() const { return 400; }

  static bool keyOf(const OrvViewPhotoOnlineAlbum& entry, int* id);

  viewcore::SortedViewCore<OrvViewPhotoOnlineAlbum> m_view{keyOf};
  OnlineAlbumsSortType m_sortType = 0;
  Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
  QVector<QMetaObject::Connection> m_connections;
};
