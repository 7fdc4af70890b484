// A sorted, selectable view of the media server list with a pixmap
// memory window. The host connects the list's photoFileAdded/Updated/
// Deleted to the slots of the same names; items are
// borrowed. Only the need-update flag is guarded (by its own mutex).
#pragma once

#include <QObject>
#include <QVector>

#include "IEnumViewUPnPServers.h"
#include "ISelectedObjectList2.h"
#include "OrvUPnPServer.h"
#include "OrvViewUPnPServer.h"
#include "core/SortedViewCore.h"

// 1 DateTime, 2 FileName, 3 Rating (only FileName orders; the other two
// answer true both ways); 0 unsorted (new entries go last); any other
// value: unsorted, new entries go first.
using ServersSortType = int;

class OrvUPnPServersSort : public QObject,
                           public IEnumViewUPnPServers,
                           public IEnumSelectedUPnPServers,
                           public ISelectedObjectList2 {
  Q_OBJECT

 public:
  // parent is not used: the view has no Qt parent.
  explicit OrvUPnPServersSort(QObject* parent = nullptr);
  ~OrvUPnPServersSort() override;
  // Adds every item of other after the existing entries.
  OrvUPnPServersSort& operator=(OrvUPnPServersSort& other);

  int photoFilesCount() override { return m_view.count(); }
  OrvUPnPServer* getOrvPhotoFile(int index) override;
  int getFocusIndex() override { return m_view.focusIndex(); }
  void setFocusIndex(int index) override { m_view.setFocusIndex(index); }

  int getSelectedPhotoFilesCount() override { return m_view.selectedCount(false); }
  void resetSelectedEnum() override { m_view.cursor = -1; }
  OrvUPnPServer* getNextSelectedPhotoFile() override;
  QList<int> getAllSelectedIndex() override { return m_view.selectedIndexes(); }

  int getSelectedObjectCount() override { return getSelectedPhotoFilesCount(); }
  void* getSelectedObject(int n) override;

  OrvViewUPnPServer* getOrvViewPhotoFile(int index) { return m_view.at(index); }
  ServersSortType getSortType() const { return m_sortType; }
  Qt::SortOrder getSortOrder() const { return m_sortOrder; }
  void sortBy(ServersSortType type, Qt::SortOrder order, bool force);

  void setNeedUpdate() { m_view.needUpdate.set(); }
  void clearNeedUpdate() { m_view.needUpdate.clear(); }
  bool ifNeedUpdate() { return m_view.needUpdate.take(); }
  void saveMemory();

 public slots:
  void addPhotoFile(int index, OrvUPnPServer* file);
  void updatePhotoFile(int index, OrvUPnPServer* file);
  void deletePhotoFile(OrvUPnPServer* file);
  void deletePhotoFileByIndex(int index);

 signals:
  void photoFileAdded(OrvUPnPServer* file);
  void photoFileUpdated(OrvUPnPServer* file);
  void photoFileDeleted();
  void resetModel();

 private:
  using Compare = bool (*)(const OrvViewUPnPServer&, const OrvViewUPnPServer&);
  static Compare comparator(ServersSortType type, Qt::SortOrder order);
  int getCacheCount() const { return 400; }
  int getCheckCount() const { return 50; }

  static bool keyOf(const OrvViewUPnPServer& entry, void** handle);

  viewcore::SortedViewCore<OrvViewUPnPServer, void*> m_view{keyOf};
  ServersSortType m_sortType = 0;
  Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};
