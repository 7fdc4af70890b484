#include "OrvVideoFilesSort.h"

#include <QMutexLocker>

#include "core/ViewAlgorithms.h"

namespace {

bool byComparison(int comparison, Qt::SortOrder order)
{
  return order != Qt::DescendingOrder ? comparison < 0 : comparison > 0;
}

bool byDate(const QDateTime& a, const QDateTime& b, Qt::SortOrder order)
{
  return order != Qt::DescendingOrder ? a < b : a > b;
}

int text(const QString& a, const QString& b)
{
  return QString::localeAwareCompare(a, b);
}

} // namespace

OrvVideoFilesSort::OrvVideoFilesSort(QObject*, int filterMask)
  : QObject(nullptr),
    m_filterMask(filterMask)
{
  qRegisterMetaType<OrvVideoFile*>("OrvVideoFile*");
}

OrvVideoFilesSort::~OrvVideoFilesSort()
{
  clearPhotoFiles();
}

OrvVideoFilesSort& OrvVideoFilesSort::operator=(OrvVideoFilesSort& other)
{
  if (this == &other)
    return *this;
  clearPhotoFiles();
  const QVector<OrvViewVideoFile*> theirs = other.m_entries;
  for (OrvViewVideoFile* entry : theirs)
    addPhotoFilePlusID(-1, entry->getOrvPhotoFile(), entry->GetID());
  return *this;
}

bool OrvVideoFilesSort::MyLessThan(const OrvViewVideoFile* a, const OrvViewVideoFile* b, int key,
                                   Qt::SortOrder order)
{
  if (!a || !b || !a->getOrvPhotoFile() || !b->getOrvPhotoFile())
    return true;
  const DBVideoInfo& x = a->getOrvPhotoFile()->m_dbVideoInfo;
  const DBVideoInfo& y = b->getOrvPhotoFile()->m_dbVideoInfo;
  switch (key) {
  case 1: return byComparison(text(x.name, y.name), order);
  case 2: return byDate(x.modifyDate, y.modifyDate, order);
  case 3: return byComparison(text(x.artist, y.artist), order);
  case 4: return byComparison(text(x.genre, y.genre), order);
  case 5: return byComparison(x.duration - y.duration, order);
  case 6: return byComparison(x.rating - y.rating, order);
  case 8: return byComparison(x.year - y.year, order);
  case 9: return byDate(x.lastPlayed, y.lastPlayed, order);
  case 10: return byComparison(x.mostPlayed - y.mostPlayed, order);
  case 11: return byComparison(text(x.format, y.format), order);
  default: return false;
  }
}

bool OrvVideoFilesSort::accepts(OrvVideoFile* file) const
{
  if (!file)
    return false;
  const DBVideoInfo& row = file->m_dbVideoInfo;
  const bool capture = (row.fIsCaptured && (m_filterMask & 0x1))
                       || (!row.fIsCaptured && (m_filterMask & 0x2));
  const bool deletion = (row.fIsDeleted && (m_filterMask & 0x4))
                        || (!row.fIsDeleted && (m_filterMask & 0x8));
  return capture && deletion;
}

int OrvVideoFilesSort::photoFilesCount()
{
  return m_entries.size();
}

OrvViewVideoFile* OrvVideoFilesSort::getOrvViewPhotoFile(int index)
{
  if (index < 0 || index >= m_entries.size())
    return nullptr;
  m_lastIndex = index;
  return m_entries.at(index);
}

OrvVideoFile* OrvVideoFilesSort::getOrvPhotoFile(int index)
{
  OrvViewVideoFile* entry = getOrvViewPhotoFile(index);
  return entry ? entry->getOrvPhotoFile() : nullptr;
}

int OrvVideoFilesSort::getFocusIndex()
{
  return viewalgo::selectedFocusIndex(m_entries, m_focus,
                                      [this](int i) { return getOrvViewPhotoFile(i); });
}

void OrvVideoFilesSort::setFocusIndex(int index)
{
  if (index < 0 || index >= m_entries.size() || index == getFocusIndex())
    return;
  if (m_focus >= 0 && m_focus < m_entries.size())
    m_entries[m_focus]->setFocus(false);
  m_entries[index]->setFocus(true);
  m_focus = index;
}

int OrvVideoFilesSort::getSelectedPhotoFilesCount()
{
  int count = 0;
  for (int i = 0; i < m_entries.size(); ++i)
    count += getOrvViewPhotoFile(i)->isSelected() ? 1 : 0;
  return count;
}

void OrvVideoFilesSort::resetSelectedEnum()
{
  m_selectionCursor = -1;
}

OrvVideoFile* OrvVideoFilesSort::getNextSelectedPhotoFile()
{
  const auto at = [this](int i) { return getOrvViewPhotoFile(i); };
  OrvViewVideoFile* entry = viewalgo::nextSelected(m_entries.size(), m_selectionCursor, at);
  return entry ? entry->getOrvPhotoFile() : nullptr;
}

QList<int> OrvVideoFilesSort::getAllSelectedIndex()
{
  return viewalgo::selectedIndexes(m_entries);
}

int OrvVideoFilesSort::getSelectedObjectCount()
{
  return getSelectedPhotoFilesCount();
}

void* OrvVideoFilesSort::getSelectedObject(int n)
{
  const QList<int> selected = getAllSelectedIndex();
  return n >= 0 && n < selected.size() ? getOrvViewPhotoFile(selected.at(n)) : nullptr;
}

void OrvVideoFilesSort::addPhotoFile(int index, OrvVideoFile* file)
{
  addPhotoFilePlusID(index, file, -1);
}

void OrvVideoFilesSort::addPhotoFilePlusID(int index, OrvVideoFile* file, int id)
{
  if (!accepts(file))
    return;
  auto* entry = new OrvViewVideoFile;
  entry->setOrvPhotoFile(file);
  entry->SetID(id);
  {
    QMutexLocker locker(&m_listLock);
    if (m_sortKey == 0) {
      // A collection's index can lie past the end of a filtered view.
      if (index < 0 || index > m_entries.size())
        index = m_entries.size();
      m_entries.insert(index, entry);
    } else {
      const int key = m_sortKey;
      const Qt::SortOrder order = m_sortOrder;
      const int position = viewalgo::insertPosition(
          m_entries, entry, [key, order](const OrvViewVideoFile* a, const OrvViewVideoFile* b) {
            return MyLessThan(a, b, key, order);
          });
      m_entries.insert(position, entry);
    }
  }
  setNeedUpdate();
  emit photoFileAdded(file);
}

void OrvVideoFilesSort::updatePhotoFile(int, OrvVideoFile* file)
{
  if (PhotoFileToIndex(file) < 0)
    return;
  setNeedUpdate();
  emit photoFileUpdated(file);
}

int OrvVideoFilesSort::PhotoFileToIndex(OrvVideoFile* file)
{
  if (!file)
    return -1;
  for (int i = 0; i < m_entries.size(); ++i) {
    OrvVideoFile* held = m_entries.at(i)->getOrvPhotoFile();
    if (held && held->m_dbVideoInfo.id == file->m_dbVideoInfo.id)
      return i;
  }
  return -1;
}

void OrvVideoFilesSort::deletePhotoFile(OrvVideoFile* file)
{
  if (!file)
    return;
  for (int i = m_entries.size() - 1; i >= 0; --i) {
    OrvVideoFile* held = m_entries.at(i)->getOrvPhotoFile();
    if (held && held->m_dbVideoInfo.id == file->m_dbVideoInfo.id)
      deletePhotoFileByIndex(i);
  }
}

void OrvVideoFilesSort::deletePhotoFileByIndex(int index)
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

void OrvVideoFilesSort::moveSelectedPhotoFilesToIndex(int index)
{
  const int n = m_entries.size();
  if (index < 0)
    index = n;
  QVector<OrvViewVideoFile*> taken;
  for (int i = n - 1; i >= 0; --i) {
    if (!m_entries.at(i)->isSelected())
      continue;
    taken << m_entries.takeAt(i);
    if (index < n && index > i && index > 0)
      --index;
  }
  if (index > m_entries.size())
    index = m_entries.size();
  for (OrvViewVideoFile* entry : qAsConst(taken))
    m_entries.insert(index, entry);
}

void OrvVideoFilesSort::sortBy(int key, Qt::SortOrder order, bool force)
{
  if (key == m_sortKey && order == m_sortOrder) {
    if (force)
      emit resetModel();
    return;
  }
  QMutexLocker locker(&m_listLock);
  m_sortKey = key;
  m_sortOrder = order;
  viewalgo::stableSort(m_entries,
                       [key, order](const OrvViewVideoFile* a, const OrvViewVideoFile* b) {
                         return MyLessThan(a, b, key, order);
                       });
  emit resetModel();
}

void OrvVideoFilesSort::clearPhotoFiles()
{
  QMutexLocker locker(&m_needUpdateLock);
  qDeleteAll(m_entries);
  m_entries.clear();
  m_lastIndex = 0;
  m_sweep = 0;
}

void OrvVideoFilesSort::setNeedUpdate()
{
  QMutexLocker locker(&m_needUpdateLock);
  m_needUpdate = true;
}

void OrvVideoFilesSort::clearNeedUpdate()
{
  QMutexLocker locker(&m_needUpdateLock);
  m_needUpdate = false;
}

bool OrvVideoFilesSort::ifNeedUpdate()
{
  QMutexLocker locker(&m_needUpdateLock);
  const bool need = m_needUpdate;
  m_needUpdate = false;
  return need;
}

void OrvVideoFilesSort::saveMemory()
{
  const auto release = [](OrvViewVideoFile* entry) {
    if (OrvVideoFile* file = entry->getOrvPhotoFile())
      file->saveMemory();
  };
  viewalgo::sweepMemoryWindow(m_entries, m_lastIndex, m_sweep, getCacheCount(), getCheckCount(),
                              release);
}
