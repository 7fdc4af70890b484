// A filtered, sorted view of a photo collection with selection, focus and a
// thumbnail memory window.
#pragma once

#include <QObject>
#include <QVector>

#include "IEnumViewPhotoFiles.h"
#include "ISelectedObjectList2.h"
#include "OrvPhotoFiles.h"
#include "OrvViewPhotoFile.h"
#include "core/SortedViewCore.h"

// 1: only photo-roll photos; 2: only photos outside the roll; other: all.
using PhotosFilterType = int;
// 1 DateTime, 2 FileName, 3 Who, 4 Where, 5 Tags, 6 Rating; 0 unsorted
// (new entries go last); any other value: unsorted, new entries go first.
using PhotosSortType = int;

// The view does not connect itself: the host connects a collection's
// photoFileAdded/Updated/Deleted to the slots of the same names. Items are
// borrowed. Only the need-update flag is guarded (by its own mutex); the
// slots, the enumeration and sortBy must run on one thread at a time.
class OrvPhotoFilesSort : public QObject,
                          public IEnumViewPhotoFiles,
                          public IEnumSelectedPhotoFiles,
                          public ISelectedObjectList2 {
  Q_OBJECT

 public:
  explicit OrvPhotoFilesSort(PhotosFilterType filter, QObject* parent = nullptr);
  ~OrvPhotoFilesSort() override;
  // Replaces the entries with other's items, through this view's filter and
  // order (one Deleted per removed and one Added per added entry).
  OrvPhotoFilesSort& operator=(OrvPhotoFilesSort& other);

  int photoFilesCount() override { return m_view.count(); }
  OrvPhotoFile* getOrvPhotoFile(int index) override;
  int getFocusIndex() override { return m_view.focusIndex(); }
  void setFocusIndex(int index) override { m_view.setFocusIndex(index); }

  int getSelectedPhotoFilesCount() override { return m_view.selectedCount(true); }
  void resetSelectedEnum() override { m_view.cursor = -1; }
  OrvPhotoFile* getNextSelectedPhotoFile() override;
  QList<int> getAllSelectedIndex() override { return m_view.selectedIndexes(); }

  int getSelectedObjectCount() override { return getSelectedPhotoFilesCount(); }
  void* getSelectedObject(int n) override;

  // Entry i itself; valid until entries are added, removed or sorted.
  OrvViewPhotoFile* getOrvViewPhotoFile(int index) { return m_view.at(index); }
  PhotosSortType getPhotosSortType() const { return m_sortType; }
  Qt::SortOrder getPhotosSortOrder() const { return m_sortOrder; }
  void sortBy(PhotosSortType type, Qt::SortOrder order, bool force);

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
  void addPhotoFile(int index, OrvPhotoFile* file);
  void updatePhotoFile(int index, OrvPhotoFile* file);
  void deletePhotoFile(OrvPhotoFile* file);
  void deletePhotoFileByIndex(int index);

 signals:
  void photoFileAdded(OrvPhotoFile* file);
  void photoFileUpdated(OrvPhotoFile* file);
  void photoFileDeleted();
  void resetModel();

 private:
  using Compare = bool (*)(const OrvViewPhotoFile&, const OrvViewPhotoFile&);
  static Compare comparator(PhotosSortType type, Qt::SortOrder order);
  bool accepts(OrvPhotoFile* file) const;
  bool checkBeforeAdd(OrvPhotoFile* file);
  int getCacheCount() const { return 400; }
  int getCheckCount() const { return 50; }

  static bool sortByDateTimeAscending(const OrvViewPhotoFile& a, const OrvViewPhotoFile& b);
  static bool sortByFileNameAscending(const OrvViewPhotoFile& a, const OrvViewPhotoFile& b);
  static bool sortByWhoAscending(const OrvViewPhotoFile& a, const OrvViewPhotoFile& b);
  static bool sortByWhereAscending(const OrvViewPhotoFile& a, const OrvViewPhotoFile& b);
  static bool sortByTagsAscending(const OrvViewPhotoFile& a, const OrvViewPhotoFile& b);
  static bool sortByRatingAscending(const OrvViewPhotoFile& a, const OrvViewPhotoFile& b);
  static bool sortByDateTimeDescending(const OrvViewPhotoFile& a, const OrvViewPhotoFile& b);
  static bool sortByFileNameDescending(const OrvViewPhotoFile& a, const OrvViewPhotoFile& b);
  static bool sortByWhoDescending(const OrvViewPhotoFile& a, const OrvViewPhotoFile& b);
  static bool sortByWhereDescending(const OrvViewPhotoFile& a, const OrvViewPhotoFile& b);
  static bool sortByTagsDescending(const OrvViewPhotoFile& a, const OrvViewPhotoFile& b);
  static bool sortByRatingDescending(const OrvViewPhotoFile& a, const OrvViewPhotoFile& b);

  static bool keyOf(const OrvViewPhotoFile& entry, int* id);

  viewcore::SortedViewCore<OrvViewPhotoFile> m_view{keyOf};
  PhotosSortType m_sortType = 0;
  Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
  PhotosFilterType m_filter;
};
