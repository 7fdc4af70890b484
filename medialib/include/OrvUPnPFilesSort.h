// A sorted, selectable view of a browsed media list with a thumbnail
// memory window. The host connects the list's photoFileAdded/Updated/
// Deleted and signal_clear to the slots of the same names; items are
// borrowed. Only the need-update flag is guarded (by its own mutex).
#pragma once

#include <QObject>
#include <QVector>

#include "IEnumViewUPnPFiles.h"
#include "ISelectedObjectList2.h"
#include "OrvUPnPFile.h"
#include "OrvViewUPnPFile.h"
#include "core/SortedViewCore.h"

// 1 DateTime, 2 FileName, 3 Who, 4 Where, 5 Tags, 6 Rating, 7 Album,
// 8 Artist, 9 Genre, 10 Duration, 11 Format; 0 unsorted (new entries go
// last); any other value: unsorted, new entries go first.
using UPnPFilesSortType = int;

class OrvUPnPFilesSort : public QObject,
                         public IEnumViewUPnPFiles,
                         public IEnumSelectedUPnPFiles,
                         public ISelectedObjectList2 {
  Q_OBJECT

 public:
  // parent is not used: the view has no Qt parent.
  explicit OrvUPnPFilesSort(QObject* parent = nullptr);
  ~OrvUPnPFilesSort() override;
  // Adds every item of other after the existing entries.
  OrvUPnPFilesSort& operator=(OrvUPnPFilesSort& other);

  int photoFilesCount() override { return m_view.count(); }
  OrvUPnPFile* getOrvPhotoFile(int index) override;
  int getFocusIndex() override { return m_view.focusIndex(); }
  void setFocusIndex(int index) override { m_view.setFocusIndex(index); }

  int getSelectedPhotoFilesCount() override { return m_view.selectedCount(false); }
  void resetSelectedEnum() override { m_view.cursor = -1; }
  OrvUPnPFile* getNextSelectedPhotoFile() override;
  QList<int> getAllSelectedIndex() override { return m_view.selectedIndexes(); }

  int getSelectedObjectCount() override { return getSelectedPhotoFilesCount(); }
  void* getSelectedObject(int n) override;

  OrvViewUPnPFile* getOrvViewPhotoFile(int index) { return m_view.at(index); }
  UPnPFilesSortType getSortType() const { return m_sortType; }
  Qt::SortOrder getSortOrder() const { return m_sortOrder; }
  void sortBy(UPnPFilesSortType type, Qt::SortOrder order, bool force);

  void setNeedUpdate() { m_view.needUpdate.set(); }
  void clearNeedUpdate() { m_view.needUpdate.clear(); }
  bool ifNeedUpdate() { return m_view.needUpdate.take(); }
  void saveMemory();

 public slots:
  void addPhotoFile(int index, OrvUPnPFile* file);
  void updatePhotoFile(int index, OrvUPnPFile* file);
  void deletePhotoFile(OrvUPnPFile* file);
  void deletePhotoFileByIndex(int index);
  void slot_clear();

 signals:
  void photoFileAdded(OrvUPnPFile* file);
  void photoFileUpdated(OrvUPnPFile* file);
  void photoFileDeleted();
  void resetModel();

 private:
  using Compare = bool (*)(const OrvViewUPnPFile&, const OrvViewUPnPFile&);
  static Compare comparator(UPnPFilesSortType type, Qt::SortOrder order);
  int getCacheCount() const { return 400; }
  int getCheckCount() const { return 50; }

  static bool keyOf(const OrvViewUPnPFile& entry, QString* id);
  static bool isStrictOrder(UPnPFilesSortType type);

  viewcore::SortedViewCore<OrvViewUPnPFile, QString> m_view{keyOf};
  UPnPFilesSortType m_sortType = 0;
  Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};
