#include "OrvVideoObjsSort.h"

#include <QMutexLocker>

#include "core/ViewAlgorithms.h"

OrvVideoObjsSort::OrvVideoObjsSort(QObject*, int userData)
  : QObject(nullptr),
    m_userData(userData)
{
  qRegisterMetaType<OrvViewVideoObj*>("OrvViewVideoObj*");
  qRegisterMetaType<OrvVideoFile*>("OrvVideoFile*");
  qRegisterMetaType<OrvVideoPlaylist*>("OrvVideoPlaylist*");
}

OrvVideoObjsSort::~OrvVideoObjsSort()
{
  clearPhotoFiles();
}

OrvVideoObjsSort& OrvVideoObjsSort::operator=(OrvVideoObjsSort& other)
{
  if (this == &other)
    return *this;
  clearPhotoFiles();
  const QVector<OrvViewVideoObj*> theirs = other.m_entries;
  for (OrvViewVideoObj* entry : theirs) {
    if (entry->IsFile())
      addPhotoFile(-1, entry->getOrvPhotoFile());
    else
      addPhotoAlbum(-1, entry->getOrvPhotoPlaylist());
  }
  return *this;
}

bool OrvVideoObjsSort::MyLessThan(const OrvViewVideoObj* a, const OrvViewVideoObj* b, int key,
                                  Qt::SortOrder order)
{
  if (!a || !b)
    return true;
  if (key != 1 && key != 11)
    return false;
  const bool up = order != Qt::DescendingOrder;
  if (a->IsFile() != b->IsFile())
    return up ? !a->IsFile() : a->IsFile();
  int comparison = 0;
  if (a->IsFile()) {
    OrvVideoFile* x = a->getOrvPhotoFile();
    OrvVideoFile* y = b->getOrvPhotoFile();
    if (!x || !y)
      return true;
    comparison =
        key == 1 ? QString::localeAwareCompare(x->m_dbVideoInfo.name, y->m_dbVideoInfo.name)
                 : QString::localeAwareCompare(x->m_dbVideoInfo.format, y->m_dbVideoInfo.format);
  } else {
    OrvVideoPlaylist* x = a->getOrvPhotoPlaylist();
    OrvVideoPlaylist* y = b->getOrvPhotoPlaylist();
    if (!x || !y)
      return true;
    if (key == 11)
      return false;
    comparison = QString::localeAwareCompare(x->m_dbPlaylistInfo.name, y->m_dbPlaylistInfo.name);
  }
  return up ? comparison < 0 : comparison > 0;
}

bool OrvVideoObjsSort::entryId(const OrvViewVideoObj* entry, bool isFile, int* id)
{
  if (entry->IsFile() != isFile)
    return false;
  if (isFile && entry->getOrvPhotoFile()) {
    *id = entry->getOrvPhotoFile()->m_dbVideoInfo.id;
    return true;
  }
  if (!isFile && entry->getOrvPhotoPlaylist()) {
    *id = entry->getOrvPhotoPlaylist()->m_dbPlaylistInfo.id;
    return true;
  }
  return false;
}

int OrvVideoObjsSort::photoFilesCount()
{
  return m_entries.size();
}

OrvViewVideoObj* OrvVideoObjsSort::getOrvViewPhotoFile(int index)
{
  if (index < 0 || index >= m_entries.size())
    return nullptr;
  m_lastIndex = index;
  return m_entries.at(index);
}

OrvViewVideoObj* OrvVideoObjsSort::getOrvPhotoFile(int index)
{
  return getOrvViewPhotoFile(index);
}

int OrvVideoObjsSort::getFocusIndex()
{
  return viewalgo::focusIndex(m_entries, m_focus);
}

void OrvVideoObjsSort::setFocusIndex(int index)
{
  viewalgo::setFocusIndex(m_entries, m_focus, index);
}

int OrvVideoObjsSort::getSelectedPhotoFilesCount()
{
  int count = 0;
  for (int i = 0; i < m_entries.size(); ++i)
    count += getOrvViewPhotoFile(i)->isSelected() ? 1 : 0;
  return count;
}

void OrvVideoObjsSort::resetSelectedEnum()
{
  m_selectionCursor = -1;
}

OrvViewVideoObj* OrvVideoObjsSort::getNextSelectedPhotoFile()
{
  const auto at = [this](int i) { return getOrvViewPhotoFile(i); };
  return viewalgo::nextSelected(m_entries.size(), m_selectionCursor, at);
}

QList<int> OrvVideoObjsSort::getAllSelectedIndex()
{
  return viewalgo::selectedIndexes(m_entries);
}

int OrvVideoObjsSort::getSelectedObjectCount()
{
  return getSelectedPhotoFilesCount();
}

void* OrvVideoObjsSort::getSelectedObject(int n)
{
  const QList<int> selected = getAllSelectedIndex();
  return n >= 0 && n < selected.size() ? getOrvViewPhotoFile(selected.at(n)) : nullptr;
}

void OrvVideoObjsSort::addEntry(OrvViewVideoObj* entry)
{
  {
    QMutexLocker locker(&m_listLock);
    if (m_sortKey == 0) {
      m_entries.append(entry);
    } else {
      const int key = m_sortKey;
      const Qt::SortOrder order = m_sortOrder;
      m_entries.insert(viewalgo::insertPosition(m_entries, entry,
                                                [key, order](const OrvViewVideoObj* a,
                                                             const OrvViewVideoObj* b) {
                                                  return MyLessThan(a, b, key, order);
                                                }),
                       entry);
    }
  }
  setNeedUpdate();
  emit photoFileAdded(entry);
}

void OrvVideoObjsSort::addPhotoFile(int, OrvVideoFile* file)
{
  if (!file)
    return;
  auto* entry = new OrvViewVideoObj(true);
  entry->setOrvPhotoFile(file);
  addEntry(entry);
}

void OrvVideoObjsSort::addPhotoAlbum(int, OrvVideoPlaylist* playlist)
{
  if (!playlist)
    return;
  auto* entry = new OrvViewVideoObj(false);
  entry->setOrvPhotoFile(playlist);
  addEntry(entry);
}

void OrvVideoObjsSort::updatePhotoFile(int, OrvVideoFile* file)
{
  for (int i = 0; file && i < m_entries.size(); ++i) {
    int id = 0;
    if (entryId(m_entries.at(i), true, &id) && id == file->m_dbVideoInfo.id) {
      setNeedUpdate();
      emit photoFileUpdated(m_entries.at(i));
      return;
    }
  }
}

void OrvVideoObjsSort::updatePhotoAlbum(int, OrvVideoPlaylist* playlist)
{
  for (int i = 0; playlist && i < m_entries.size(); ++i) {
    int id = 0;
    if (entryId(m_entries.at(i), false, &id) && id == playlist->m_dbPlaylistInfo.id) {
      setNeedUpdate();
      emit photoFileUpdated(m_entries.at(i));
      return;
    }
  }
}

void OrvVideoObjsSort::deletePhotoFile(OrvVideoFile* file)
{
  for (int i = m_entries.size() - 1; file && i >= 0; --i) {
    int id = 0;
    if (entryId(m_entries.at(i), true, &id) && id == file->m_dbVideoInfo.id)
      deletePhotoFileByIndex(i);
  }
}

void OrvVideoObjsSort::deletePhotoAlbum(OrvVideoPlaylist* playlist)
{
  for (int i = m_entries.size() - 1; playlist && i >= 0; --i) {
    int id = 0;
    if (entryId(m_entries.at(i), false, &id) && id == playlist->m_dbPlaylistInfo.id)
      deletePhotoFileByIndex(i);
  }
}

void OrvVideoObjsSort::deletePhotoFileByIndex(int index)
{
  if (index < 0 || index >= m_entries.size())
    return;
  QMutexLocker locker(&m_listLock);
  if (index == getFocusIndex())
    setFocusIndex(0);
  delete m_entries.takeAt(index);
  viewalgo::clampMemoryWindow(m_entries.size(), m_lastIndex, m_sweep);
  emit photoFileDeleted();
}

void OrvVideoObjsSort::sortBy(int key, Qt::SortOrder order, bool force)
{
  if (key == m_sortKey && order == m_sortOrder) {
    if (force)
      emit resetModel();
    return;
  }
  QMutexLocker locker(&m_listLock);
  m_sortKey = key;
  m_sortOrder = order;
  viewalgo::stableSort(m_entries, [key, order](const OrvViewVideoObj* a, const OrvViewVideoObj* b) {
    return MyLessThan(a, b, key, order);
  });
  emit resetModel();
}

void OrvVideoObjsSort::clearPhotoFiles()
{
  QMutexLocker locker(&m_needUpdateLock);
  qDeleteAll(m_entries);
  m_entries.clear();
  m_lastIndex = 0;
  m_sweep = 0;
}

void OrvVideoObjsSort::setNeedUpdate()
{
  QMutexLocker locker(&m_needUpdateLock);
  m_needUpdate = true;
}

void OrvVideoObjsSort::clearNeedUpdate()
{
  QMutexLocker locker(&m_needUpdateLock);
  m_needUpdate = false;
}

bool OrvVideoObjsSort::ifNeedUpdate()
{
  QMutexLocker locker(&m_needUpdateLock);
  const bool need = m_needUpdate;
  m_needUpdate = false;
  return need;
}

void OrvVideoObjsSort::saveMemory()
{
  const auto release = [](OrvViewVideoObj* entry) {
    if (entry->getOrvPhotoFile())
      entry->getOrvPhotoFile()->saveMemory();
    else if (entry->getOrvPhotoPlaylist())
      entry->getOrvPhotoPlaylist()->saveMemory();
  };
  viewalgo::sweepMemoryWindow(m_entries, m_lastIndex, m_sweep, getCacheCount(), getCheckCount(),
                              release);
}
