#include "OrvPhotoFilesSort.h"

#include <QMutexLocker>

#include "core/ViewAlgorithms.h"

namespace {

// Every comparator answers true when either entry has no item.
template <class Key>
bool lessBy(const OrvViewPhotoFile& a, const OrvViewPhotoFile& b, Key key)
{
  OrvPhotoFile* x = a.getOrvPhotoFile();
  OrvPhotoFile* y = b.getOrvPhotoFile();
  return !x || !y || key(x->m_dbImageInfo, y->m_dbImageInfo);
}

int textOrder(const QString& a, const QString& b)
{
  return QString::localeAwareCompare(a, b);
}

} // namespace

OrvPhotoFilesSort::OrvPhotoFilesSort(PhotosFilterType filter, QObject* parent)
  : QObject(parent),
    m_filter(filter)
{
  qRegisterMetaType<OrvPhotoFile*>("OrvPhotoFile*");
}

OrvPhotoFilesSort::~OrvPhotoFilesSort() = default;

OrvPhotoFilesSort& OrvPhotoFilesSort::operator=(OrvPhotoFilesSort& other)
{
  if (this == &other)
    return *this;
  for (int i = m_entries.size() - 1; i >= 0; --i)
    deletePhotoFileByIndex(i);
  for (int i = 0; i < other.m_entries.size(); ++i)
    addPhotoFile(-1, other.m_entries.at(i).getOrvPhotoFile());
  return *this;
}

bool OrvPhotoFilesSort::sortByDateTimeAscending(const OrvViewPhotoFile& a,
                                                const OrvViewPhotoFile& b)
{
  return lessBy(a, b, [](const DBImageInfo& x, const DBImageInfo& y) {
    return x.mediaModifyDate < y.mediaModifyDate;
  });
}

bool OrvPhotoFilesSort::sortByDateTimeDescending(const OrvViewPhotoFile& a,
                                                 const OrvViewPhotoFile& b)
{
  return lessBy(a, b, [](const DBImageInfo& x, const DBImageInfo& y) {
    return x.mediaModifyDate > y.mediaModifyDate;
  });
}

bool OrvPhotoFilesSort::sortByFileNameAscending(const OrvViewPhotoFile& a,
                                                const OrvViewPhotoFile& b)
{
  return lessBy(a, b, [](const DBImageInfo& x, const DBImageInfo& y) {
    return textOrder(x.name, y.name) < 0;
  });
}

bool OrvPhotoFilesSort::sortByFileNameDescending(const OrvViewPhotoFile& a,
                                                 const OrvViewPhotoFile& b)
{
  return lessBy(a, b, [](const DBImageInfo& x, const DBImageInfo& y) {
    return textOrder(x.name, y.name) > 0;
  });
}

bool OrvPhotoFilesSort::sortByWhoAscending(const OrvViewPhotoFile&, const OrvViewPhotoFile&)
{
  return true;
}

bool OrvPhotoFilesSort::sortByWhoDescending(const OrvViewPhotoFile&, const OrvViewPhotoFile&)
{
  return true;
}

bool OrvPhotoFilesSort::sortByWhereAscending(const OrvViewPhotoFile& a, const OrvViewPhotoFile& b)
{
  return lessBy(a, b, [](const DBImageInfo& x, const DBImageInfo& y) {
    return textOrder(x.address, y.address) < 0;
  });
}

bool OrvPhotoFilesSort::sortByWhereDescending(const OrvViewPhotoFile& a, const OrvViewPhotoFile& b)
{
  return lessBy(a, b, [](const DBImageInfo& x, const DBImageInfo& y) {
    return textOrder(x.address, y.address) > 0;
  });
}

bool OrvPhotoFilesSort::sortByTagsAscending(const OrvViewPhotoFile& a, const OrvViewPhotoFile& b)
{
  return lessBy(a, b, [](const DBImageInfo& x, const DBImageInfo& y) {
    return textOrder(x.mediaTag, y.mediaTag) < 0;
  });
}

bool OrvPhotoFilesSort::sortByTagsDescending(const OrvViewPhotoFile& a, const OrvViewPhotoFile& b)
{
  return lessBy(a, b, [](const DBImageInfo& x, const DBImageInfo& y) {
    return textOrder(x.mediaTag, y.mediaTag) > 0;
  });
}

bool OrvPhotoFilesSort::sortByRatingAscending(const OrvViewPhotoFile& a, const OrvViewPhotoFile& b)
{
  return lessBy(a, b, [](const DBImageInfo& x, const DBImageInfo& y) {
    return x.mediaRating < y.mediaRating;
  });
}

bool OrvPhotoFilesSort::sortByRatingDescending(const OrvViewPhotoFile& a, const OrvViewPhotoFile& b)
{
  return lessBy(a, b, [](const DBImageInfo& x, const DBImageInfo& y) {
    return y.mediaRating < x.mediaRating;
  });
}

OrvPhotoFilesSort::Compare OrvPhotoFilesSort::comparator(PhotosSortType type, Qt::SortOrder order)
{
  const bool up = order == Qt::AscendingOrder;
  switch (type) {
  case 1: return up ? sortByDateTimeAscending : sortByDateTimeDescending;
  case 2: return up ? sortByFileNameAscending : sortByFileNameDescending;
  case 3: return up ? sortByWhoAscending : sortByWhoDescending;
  case 4: return up ? sortByWhereAscending : sortByWhereDescending;
  case 5: return up ? sortByTagsAscending : sortByTagsDescending;
  case 6: return up ? sortByRatingAscending : sortByRatingDescending;
  default: return nullptr;
  }
}

bool OrvPhotoFilesSort::accepts(OrvPhotoFile* file) const
{
  if (m_filter == 1)
    return file->m_dbImageInfo.fIsPhotoRoll;
  if (m_filter == 2)
    return !file->m_dbImageInfo.fIsPhotoRoll;
  return true;
}

bool OrvPhotoFilesSort::checkBeforeAdd(OrvPhotoFile*)
{
  return false;
}

int OrvPhotoFilesSort::photoFilesCount()
{
  return m_entries.size();
}

OrvPhotoFile* OrvPhotoFilesSort::getOrvPhotoFile(int index)
{
  OrvViewPhotoFile* entry = getOrvViewPhotoFile(index);
  return entry ? entry->getOrvPhotoFile() : nullptr;
}

OrvViewPhotoFile* OrvPhotoFilesSort::getOrvViewPhotoFile(int index)
{
  if (index < 0 || index >= m_entries.size())
    return nullptr;
  m_lastIndex = index;
  return &m_entries[index];
}

int OrvPhotoFilesSort::getFocusIndex()
{
  return viewalgo::focusIndex(m_entries, m_focus);
}

void OrvPhotoFilesSort::setFocusIndex(int index)
{
  viewalgo::setFocusIndex(m_entries, m_focus, index);
}

int OrvPhotoFilesSort::getSelectedPhotoFilesCount()
{
  int count = 0;
  for (int i = 0; i < m_entries.size(); ++i) {
    if (getOrvViewPhotoFile(i)->isSelected())
      ++count;
  }
  return count;
}

void OrvPhotoFilesSort::resetSelectedEnum()
{
  m_selectionCursor = -1;
}

OrvPhotoFile* OrvPhotoFilesSort::getNextSelectedPhotoFile()
{
  const auto at = [this](int i) { return getOrvViewPhotoFile(i); };
  OrvViewPhotoFile* entry = viewalgo::nextSelected(m_entries.size(), m_selectionCursor, at);
  return entry ? entry->getOrvPhotoFile() : nullptr;
}

QList<int> OrvPhotoFilesSort::getAllSelectedIndex()
{
  return viewalgo::selectedIndexes(m_entries);
}

int OrvPhotoFilesSort::getSelectedObjectCount()
{
  return getSelectedPhotoFilesCount();
}

void* OrvPhotoFilesSort::getSelectedObject(int n)
{
  const QList<int>& selected = m_selectedIndexes.get([this] { return getAllSelectedIndex(); });
  if (n < 0 || n >= selected.size())
    return nullptr;
  return m_entries.at(selected.at(n)).getOrvPhotoFile();
}

void OrvPhotoFilesSort::addPhotoFile(int, OrvPhotoFile* file)
{
  if (!file || !accepts(file))
    return;
  OrvViewPhotoFile entry;
  entry.setOrvPhotoFile(file);
  viewalgo::insertNew(m_entries, entry, comparator(m_sortType, m_sortOrder), int(m_sortType));
  setNeedUpdate();
  emit photoFileAdded(file);
}

void OrvPhotoFilesSort::updatePhotoFile(int, OrvPhotoFile* file)
{
  setNeedUpdate();
  emit photoFileUpdated(file);
}

void OrvPhotoFilesSort::deletePhotoFile(OrvPhotoFile* file)
{
  if (file) {
    for (int i = 0; i < m_entries.size(); ++i) {
      OrvPhotoFile* held = m_entries.at(i).getOrvPhotoFile();
      if (held && held->m_dbImageInfo.id == file->m_dbImageInfo.id) {
        if (i == getFocusIndex())
          setFocusIndex(0);
        deletePhotoFileByIndex(i);
        break;
      }
    }
  }
  setNeedUpdate();
}

void OrvPhotoFilesSort::deletePhotoFileByIndex(int index)
{
  if (index < 0 || index >= m_entries.size())
    return;
  if (index == getFocusIndex())
    setFocusIndex(0);
  viewalgo::removeAt(m_entries, index);
  viewalgo::clampMemoryWindow(m_entries.size(), m_lastIndex, m_sweep);
  emit photoFileDeleted();
}

void OrvPhotoFilesSort::sortBy(PhotosSortType type, Qt::SortOrder order, bool force)
{
  if (type == m_sortType && order == m_sortOrder && !force)
    return;
  if (Compare less = comparator(type, order))
    viewalgo::stableSort(m_entries, less);
  m_sortType = type;
  m_sortOrder = order;
  emit resetModel();
}

void OrvPhotoFilesSort::setNeedUpdate()
{
  QMutexLocker locker(&m_needUpdateLock);
  m_needUpdate = true;
}

void OrvPhotoFilesSort::clearNeedUpdate()
{
  QMutexLocker locker(&m_needUpdateLock);
  m_needUpdate = false;
}

bool OrvPhotoFilesSort::ifNeedUpdate()
{
  QMutexLocker locker(&m_needUpdateLock);
  const bool need = m_needUpdate;
  m_needUpdate = false;
  return need;
}

void OrvPhotoFilesSort::saveMemory()
{
  const auto release = [](const OrvViewPhotoFile& entry) {
    if (OrvPhotoFile* file = entry.getOrvPhotoFile())
      file->saveMemory();
  };
  viewalgo::sweepMemoryWindow(m_entries, m_lastIndex, m_sweep, getCacheCount(), getCheckCount(),
                              release);
}
