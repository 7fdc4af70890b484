// Videos and play lists together in one sorted selectable view.
#pragma once

#include <QMutex>
#include <QObject>

#include <QVector>

#include "IEnumViewVideoObjs.h"
#include "ISelectedObjectList2.h"
#include "OrvVideoFiles.h"
#include "OrvVideoPlaylists.h"
#include "OrvViewVideoObj.h"
#include "core/SortedViewCore.h"

// Sort keys: 1 name, 11 format (play lists before videos ascending, after
// them descending); other keys compare equal. The host connects both
// collections. The list lock serialises adds, sorts and removals by index;
// photoFileDeleted() is emitted under it.
class OrvVideoObjsSort : public QObject,
                         public IEnumViewVideoObjs,
                         public IEnumSelectedVideoObjs,
                         public ISelectedObjectList2 {
  Q_OBJECT

 public:
  // parent is not used; userData is kept for the host.
  OrvVideoObjsSort(QObject* parent, int userData);
  ~OrvVideoObjsSort() override;
  OrvVideoObjsSort& operator=(OrvVideoObjsSort& other);

  int photoFilesCount() override { return m_view.count(); }
  OrvViewVideoObj* getOrvPhotoFile(int index) override;
  int getFocusIndex() override { return m_view.focusIndex(); }
  void setFocusIndex(int index) override { m_view.setFocusIndex(index); }

  int getSelectedPhotoFilesCount() override { return m_view.selectedCount(true); }
  void resetSelectedEnum() override { m_view.cursor = -1; }
  OrvViewVideoObj* getNextSelectedPhotoFile() override;
  QList<int> getAllSelectedIndex() override { return m_view.selectedIndexes(); }

  int getSelectedObjectCount() override { return getSelectedPhotoFilesCount(); }
  // The n-th selected entry (OrvViewVideoObj*).
  void* getSelectedObject(int n) override;

  OrvViewVideoObj* getOrvViewPhotoFile(int index) { return m_view.at(index); }
  int getSortType() const { return m_sortKey; }
  Qt::SortOrder getSortOrder() const { return m_sortOrder; }
  int getUserData() const { return m_userData; }
  void sortBy(int key, Qt::SortOrder order, bool force);
  void clearPhotoFiles();
  void setNeedUpdate() { m_view.needUpdate.set(); }
  void clearNeedUpdate() { m_view.needUpdate.clear(); }
  bool ifNeedUpdate() { return m_view.needUpdate.take(); }
  void saveMemory();

  static bool MyLessThan(const OrvViewVideoObj* a, const OrvViewVideoObj* b, int key,
                         Qt::SortOrder order);

 public slots:
  void addPhotoFile(int index, OrvVideoFile* file);
  void updatePhotoFile(int index, OrvVideoFile* file);
  void deletePhotoFile(OrvVideoFile* file);
  void deletePhotoFileByIndex(int index);
  void addPhotoAlbum(int index, OrvVideoPlaylist* playlist);
  void updatePhotoAlbum(int index, OrvVideoPlaylist* playlist);
  void deletePhotoAlbum(OrvVideoPlaylist* playlist);

 signals:
  void photoFileAdded(OrvViewVideoObj* entry);
  void photoFileUpdated(OrvViewVideoObj* entry);
  void photoFileDeleted();
  void resetModel();

 private:
  using Less = bool (*)(const OrvViewVideoObj&, const OrvViewVideoObj&);
  static Less lessFor(int key, Qt::SortOrder order);
  void addEntry(OrvViewVideoObj* entry);
  // Row id of the entry's video or play list; false when it has none.
  static qint64 key(bool isFile, int id);
  static bool keyOf(const OrvViewVideoObj& entry, qint64* key);
  template <class Item>
  void deleteAll(bool isFile, Item* item, int id);
  int getCacheCount() const { return 400; }
  int getCheckCount() const { return 50; }

  int m_userData;
  // Changes under m_listLock; keyed by kind and row id.
  viewcore::SortedViewCore<OrvViewVideoObj, qint64> m_view{keyOf};
  int m_sortKey = 0;
  Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
  QMutex m_listLock;
};

Q_DECLARE_METATYPE(OrvViewVideoObj*)
