// A filtered, sorted view of a video collection; also the member list of a
// play list.
#pragma once

#include <QMutex>
#include <QObject>

#include <QVector>

#include "IEnumViewVideoFiles.h"
#include "ISelectedObjectList2.h"
#include "OrvVideoFiles.h"
#include "OrvViewVideoFile.h"
#include "core/SortedViewCore.h"

// Filter mask: 0x1 captured, 0x2 not captured, 0x4 deleted, 0x8 not
// deleted; a video needs one accepting bit of each pair.
// Sort keys: 1 name, 2 modifyDate, 3 artist, 4 genre, 5 duration, 6 rating,
// 8 year, 9 lastPlayed, 10 mostPlayed, 11 format; other keys compare equal.
//
// Entries are owned heap objects. The list lock serialises adds, sorts and
// removals by index; photoFileDeleted() is emitted under it, so a directly
// connected slot must not add to, sort or remove from the same view. Each
// view sorts with its own key and order.
class OrvVideoFilesSort : public QObject,
                          public IEnumViewVideoFiles,
                          public IEnumSelectedVideoFiles,
                          public ISelectedObjectList2 {
  Q_OBJECT

 public:
  // parent is not used.
  OrvVideoFilesSort(QObject* parent, int filterMask);
  ~OrvVideoFilesSort() override;
  // Replaces the entries with other's items and membership ids, through this
  // view's filter and key.
  OrvVideoFilesSort& operator=(OrvVideoFilesSort& other);

  int photoFilesCount() override { return m_view.count(); }
  OrvVideoFile* getOrvPhotoFile(int index) override;
  int getFocusIndex() override { return m_view.focusIndex(); }
  void setFocusIndex(int index) override { m_view.setFocusIndex(index); }

  int getSelectedPhotoFilesCount() override { return m_view.selectedCount(true); }
  void resetSelectedEnum() override { m_view.cursor = -1; }
  OrvVideoFile* getNextSelectedPhotoFile() override;
  QList<int> getAllSelectedIndex() override { return m_view.selectedIndexes(); }

  int getSelectedObjectCount() override { return getSelectedPhotoFilesCount(); }
  // The n-th selected entry (OrvViewVideoFile*), not its item.
  void* getSelectedObject(int n) override;

  OrvViewVideoFile* getOrvViewPhotoFile(int index) { return m_view.at(index); }
  int getSortType() const { return m_sortKey; }
  Qt::SortOrder getSortOrder() const { return m_sortOrder; }
  void sortBy(int key, Qt::SortOrder order, bool force);
  void addPhotoFilePlusID(int index, OrvVideoFile* file, int id);
  int PhotoFileToIndex(OrvVideoFile* file);
  // Destroys every entry (no signal).
  void clearPhotoFiles();
  // Destroys every entry (no signal) and gives back all the storage the
  // entries took, for a view that stays empty: the member view of a
  // removed album.
  void releaseStorage() { m_view.release(); }

  void setNeedUpdate() { m_view.needUpdate.set(); }
  void clearNeedUpdate() { m_view.needUpdate.clear(); }
  bool ifNeedUpdate() { return m_view.needUpdate.take(); }
  void saveMemory();

  static bool MyLessThan(const OrvViewVideoFile* a, const OrvViewVideoFile* b, int key,
                         Qt::SortOrder order);

 public slots:
  // Key 0: inserted at index (appended when index < 0; an index past the
  // view's end is clamped to it); other keys: at the sorted position.
  void addPhotoFile(int index, OrvVideoFile* file);
  void updatePhotoFile(int index, OrvVideoFile* file);
  // Removes every entry of the file's row id.
  void deletePhotoFile(OrvVideoFile* file);
  void deletePhotoFileByIndex(int index);
  // Moves the selected entries as one block to index (the end when < 0).
  void moveSelectedPhotoFilesToIndex(int index);

 signals:
  void photoFileAdded(OrvVideoFile* file);
  void photoFileUpdated(OrvVideoFile* file);
  void photoFileDeleted();
  void resetModel();

 private:
  using Less = bool (*)(const OrvViewVideoFile&, const OrvViewVideoFile&);
  static Less lessFor(int key, Qt::SortOrder order);
  bool accepts(OrvVideoFile* file) const;
  int getCacheCount() const { return 400; }
  int getCheckCount() const { return 50; }

  static bool keyOf(const OrvViewVideoFile& entry, int* id);

  // Changes under m_listLock.
  viewcore::SortedViewCore<OrvViewVideoFile> m_view{keyOf, viewcore::FocusRule::FlaggedAndSelected};
  int m_sortKey = 0;
  Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
  QMutex m_listLock;
  int m_filterMask;
};
