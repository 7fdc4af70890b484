// Local photos, local albums, online photos and online albums in one
// selectable view, in arrival order.
#pragma once

#include <QMetaType>
#include <QObject>
#include <QVector>

#include "IEnumViewPhotoObjects.h"
#include "ISelectedObjectList2.h"
#include "OrvPhotoAlbum.h"
#include "OrvPhotoFile.h"
#include "OrvViewPhotoObject.h"
#include "core/SortedViewCore.h"

// Never sorts and never emits resetModel. The host connects the
// collections' signals; the view connects nothing. Entries are owned heap
// objects; slots and enumeration run on the view's thread.
class OrvPhotoObjectsSort : public QObject,
                            public IEnumSelectedPhotoObjects,
                            public IEnumViewPhotoObjects,
                            public ISelectedObjectList2 {
  Q_OBJECT

 public:
  // parent is not used.
  explicit OrvPhotoObjectsSort(QObject* parent = nullptr);
  ~OrvPhotoObjectsSort() override;

  int getSelectedPhotoObjectsCount() override { return m_view.selectedCount(true); }
  void resetSelectedEnum() override { m_view.cursor = -1; }
  OrvViewPhotoObject* getNextSelectedPhotoObject() override;
  QList<int> getAllSelectedIndex() override { return m_view.selectedIndexes(); }

  int photoObjectsCount() override { return m_view.count(); }
  OrvViewPhotoObject* getOrvViewPhotoObject(int index) override { return m_view.at(index); }
  int getFocusIndex() override { return m_view.focusIndex(); }
  void setFocusIndex(int index) override { m_view.setFocusIndex(index); }

  int getSelectedObjectCount() override { return getSelectedPhotoObjectsCount(); }
  // The n-th selected entry (OrvViewPhotoObject*).
  void* getSelectedObject(int n) override;

  void setNeedUpdate() { m_view.needUpdate.set(); }
  void clearNeedUpdate() { m_view.needUpdate.clear(); }
  bool ifNeedUpdate() { return m_view.needUpdate.take(); }
  // Releases the thumbnails of at most getCheckCount() entries outside the
  // window of getCacheCount() entries around the index last asked for.
  void saveMemory();

 public slots:
  void addPhotoFile(int index, OrvPhotoFile* file);
  void updatePhotoFile(int index, OrvPhotoFile* file);
  void deletePhotoFile(OrvPhotoFile* file);
  void addPhotoAlbum(int index, OrvPhotoAlbum* album);
  void updatePhotoAlbum(int index, OrvPhotoAlbum* album);
  void deletePhotoAlbum(OrvPhotoAlbum* album);
  void addPhotoOnlineFile(int index, OrvPhotoOnlineFile* file);
  void updatePhotoOnlineFile(int index, OrvPhotoOnlineFile* file);
  void deletePhotoOnlineFile(OrvPhotoOnlineFile* file);
  void addPhotoOnlineAlbum(int index, OrvPhotoOnlineAlbum* album);
  void updatePhotoOnlineAlbum(int index, OrvPhotoOnlineAlbum* album);
  void deletePhotoOnlineAlbum(OrvPhotoOnlineAlbum* album);
  void deletePhotoObjectByIndex(int index);

 signals:
  void photoObjectAdded(OrvViewPhotoObject* entry);
  void photoObjectUpdated(OrvViewPhotoObject* entry);
  void photoObjectDeleted();
  // Declared for hosts; never emitted.
  void resetModel();

 private:
  // An entry's kind and item, for matching by row id.
  struct Key {
    bool isFile;
    bool isOnline;
    const void* item;
  };
  void append(OrvViewPhotoObject* entry);
  void updateMatching(const Key& key);
  void deleteMatching(const Key& key);
  static int rowId(bool isFile, bool isOnline, const void* item);
  static qint64 keyOf(const Key& key);
  static bool entryKey(const OrvViewPhotoObject& entry, qint64* key);
  void clearPhotoObjects();
  int getCacheCount() const { return 50; }
  int getCheckCount() const { return 400; }

  viewcore::SortedViewCore<OrvViewPhotoObject, qint64> m_view{entryKey};
  int m_unused1 = 0;
  int m_unused2 = 0;
};

Q_DECLARE_METATYPE(OrvViewPhotoObject*)
