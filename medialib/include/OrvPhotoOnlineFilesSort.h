// A sorted view of online photos with selection, focus and a
// thumbnail memory window.
#pragma once

#include <QObject>
#include <QVector>

#include "IEnumViewPhotoOnlineFiles.h"
#include "ISelectedObjectList2.h"
#include "OrvPhotoOnlineFiles.h"
#include "OrvViewPhotoOnlineFile.h"
#include "core/SortedViewCore.h"

// 1 DateTime, 2 FileName, 3 Who, 4 Where, 5 Tags, 6 Rating; 0 unsorted
// (new entries go last); any other value: unsorted, new entries go first.
using OnlinePhotosSortType = int;

// The view does not connect itself: the host connects a collection's
// photoOnlineFileAdded/Updated/Deleted to the slots of the same names. Items are
// borrowed. Only the need-update flag is guarded (by its own mutex); the
// slots, the enumeration and sortBy must run on one thread at a time.
class OrvPhotoOnlineFilesSort : public QObject,
                                public IEnumViewPhotoOnlineFiles,
                                public IEnumSelectedPhotoOnlineFiles,
                                public ISelectedObjectList2 {
  Q_OBJECT

 public:
  explicit OrvPhotoOnlineFilesSort(QObject* parent = nullptr);
  ~OrvPhotoOnlineFilesSort() override;
  // Replaces the entries with other's items, in this view's order (one
  // Deleted per removed and one Added per added entry).
  OrvPhotoOnlineFilesSort& operator=(OrvPhotoOnlineFilesSort& other);

  int photoOnlineFilesCount() override { return m_view.count(); }
  OrvPhotoOnlineFile* getOrvPhotoOnlineFile(int index) override;
  int getFocusIndex() override { return m_view.focusIndex(); }
  void setFocusIndex(int index) override { m_view.setFocusIndex(index); }

  int getSelectedPhotoOnlineFilesCount() override { return m_view.selectedCount(true); }
  void resetSelectedEnum() override { m_view.cursor = -1; }
  OrvPhotoOnlineFile* getNextSelectedPhotoOnlineFile() override;
  QList<int> getAllSelectedIndex() override { return m_view.selectedIndexes(); }

  int getSelectedObjectCount() override { return getSelectedPhotoOnlineFilesCount(); }
  void* getSelectedObject(int n) override;

  // Entry i itself; valid until entries are added, removed or sorted.
  OrvViewPhotoOnlineFile* getOrvViewPhotoOnlineFile(int index) { return m_view.at(index); }
  OnlinePhotosSortType getOnlinePhotosSortType() const { return m_sortType; }
  Qt::SortOrder getOnlinePhotosSortOrder() const { return m_sortOrder; }
  // Nothing when type and order are the stored ones.
  void sortBy(OnlinePhotosSortType type, Qt::SortOrder order);

  void setNeedUpdate() { m_view.needUpdate.set(); }
  void clearNeedUpdate() { m_view.needUpdate.clear(); }
  // Returns the flag and clears it in one step.
  bool ifNeedUpdate() { return m_view.needUpdate.take(); }
  // Releases the thumbnails of at most getCheckCount() entries outside the
  // window around the index last asked for.
  void saveMemory();
  // Destroys every entry (no signal) and gives back all the storage the
  // entries took, for a view that stays empty: the member view of a
  // removed album.
  void releaseStorage() { m_view.release(); }

 public slots:
  void addPhotoOnlineFile(int index, OrvPhotoOnlineFile* file);
  void updatePhotoOnlineFile(int index, OrvPhotoOnlineFile* file);
  void deletePhotoOnlineFile(OrvPhotoOnlineFile* file);
  void deletePhotoOnlineFileByIndex(int index);

 signals:
  void photoOnlineFileAdded(OrvPhotoOnlineFile* file);
  void photoOnlineFileUpdated(OrvPhotoOnlineFile* file);
  void photoOnlineFileDeleted();
  void resetModel();

 private:
  using Compare = bool (*)(const OrvViewPhotoOnlineFile&, const OrvViewPhotoOnlineFile&);
  static Compare comparator(OnlinePhotosSortType type, Qt::SortOrder order);
  int getCacheCount() const { return 400; }
  int getCheckCount() const { return 50; }

  static bool keyOf(const OrvViewPhotoOnlineFile& entry, int* id);

  viewcore::SortedViewCore<OrvViewPhotoOnlineFile> m_view{keyOf};
  OnlinePhotosSortType m_sortType = 0;
  Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};
