#include "OrvPhotoOnlineFilesSort.h"

#include <QMutexLocker>

#include "core/ViewAlgorithms.h"

namespace {

// Every comparator answers true when either entry has no item.
template <class Key>
bool lessBy(const OrvViewPhotoOnlineFile& a, const OrvViewPhotoOnlineFile& b, Key key) {
  OrvPhotoOnlineFile* x = a.getOrvPhotoOnlineFile();
  OrvPhotoOnlineFile* y = b.getOrvPhotoOnlineFile();
  return !x || !y || key(x->m_dbOnlineImageInfo, y->m_dbOnlineImageInfo);
}

int textOrder(const QString& a, const QString& b) { return QString::localeAwareCompare(a, b); }

}  // namespace

OrvPhotoOnlineFilesSort::OrvPhotoOnlineFilesSort(QObject* parent) : QObject(parent) {
  qRegisterMetaType<OrvPhotoOnlineFile*>("OrvPhotoOnlineFile*");
}

OrvPhotoOnlineFilesSort::~OrvPhotoOnlineFilesSort() = default;

OrvPhotoOnlineFilesSort& OrvPhotoOnlineFilesSort::operator=(OrvPhotoOnlineFilesSort& other) {
  if (this == &other) return *this;
  for (int i = m_entries.size() - 1; i >= 0; --i) deletePhotoOnlineFileByIndex(i);
  for (int i = 0; i < other.m_entries.size(); ++i)
    addPhotoOnlineFile(-1, other.m_entries.at(i).getOrvPhotoOnlineFile());
  return *this;
}

bool OrvPhotoOnlineFilesSort::sortByDateTimeAscending(const OrvViewPhotoOnlineFile& a,
                                                      const OrvViewPhotoOnlineFile& b) {
  return lessBy(a, b, [](const DBOnlineImageInfo& x, const DBOnlineImageInfo& y) {
    return x.mediaModifyDate < y.mediaModifyDate;
  });
}

bool OrvPhotoOnlineFilesSort::sortByDateTimeDescending(const OrvViewPhotoOnlineFile& a,
                                                       const OrvViewPhotoOnlineFile& b) {
  return lessBy(a, b, [](const DBOnlineImageInfo& x, const DBOnlineImageInfo& y) {
    return x.mediaModifyDate > y.mediaModifyDate;
  });
}

bool OrvPhotoOnlineFilesSort::sortByFileNameAscending(const OrvViewPhotoOnlineFile& a,
                                                      const OrvViewPhotoOnlineFile& b) {
  return lessBy(a, b, [](const DBOnlineImageInfo& x, const DBOnlineImageInfo& y) {
    return textOrder(x.name, y.name) < 0;
  });
}

bool OrvPhotoOnlineFilesSort::sortByFileNameDescending(const OrvViewPhotoOnlineFile& a,
                                                       const OrvViewPhotoOnlineFile& b) {
  return lessBy(a, b, [](const DBOnlineImageInfo& x, const DBOnlineImageInfo& y) {
    return textOrder(x.name, y.name) > 0;
  });
}

bool OrvPhotoOnlineFilesSort::sortByWhoAscending(const OrvViewPhotoOnlineFile&,
                                                 const OrvViewPhotoOnlineFile&) {
  return true;
}

bool OrvPhotoOnlineFilesSort::sortByWhoDescending(const OrvViewPhotoOnlineFile&,
                                                  const OrvViewPhotoOnlineFile&) {
  return true;
}

bool OrvPhotoOnlineFilesSort::sortByWhereAscending(const OrvViewPhotoOnlineFile& a,
                                                   const OrvViewPhotoOnlineFile& b) {
  return lessBy(a, b, [](const DBOnlineImageInfo& x, const DBOnlineImageInfo& y) {
    return textOrder(x.address, y.address) < 0;
  });
}

bool OrvPhotoOnlineFilesSort::sortByWhereDescending(const OrvViewPhotoOnlineFile& a,
                                                    const OrvViewPhotoOnlineFile& b) {
  return lessBy(a, b, [](const DBOnlineImageInfo& x, const DBOnlineImageInfo& y) {
    return textOrder(x.address, y.address) > 0;
  });
}

bool OrvPhotoOnlineFilesSort::sortByTagsAscending(const OrvViewPhotoOnlineFile& a,
                                                  const OrvViewPhotoOnlineFile& b) {
  return lessBy(a, b, [](const DBOnlineImageInfo& x, const DBOnlineImageInfo& y) {
    return textOrder(x.mediaTag, y.mediaTag) < 0;
  });
}

bool OrvPhotoOnlineFilesSort::sortByTagsDescending(const OrvViewPhotoOnlineFile& a,
                                                   const OrvViewPhotoOnlineFile& b) {
  return lessBy(a, b, [](const DBOnlineImageInfo& x, const DBOnlineImageInfo& y) {
    return textOrder(x.mediaTag, y.mediaTag) > 0;
  });
}

bool OrvPhotoOnlineFilesSort::sortByRatingAscending(const OrvViewPhotoOnlineFile& a,
                                                    const OrvViewPhotoOnlineFile& b) {
  return lessBy(a, b, [](const DBOnlineImageInfo& x, const DBOnlineImageInfo& y) {
    return x.mediaRating < y.mediaRating;
  });
}

bool OrvPhotoOnlineFilesSort::sortByRatingDescending(const OrvViewPhotoOnlineFile& a,
                                                     const OrvViewPhotoOnlineFile& b) {
  return lessBy(a, b, [](const DBOnlineImageInfo& x, const DBOnlineImageInfo& y) {
    return y.mediaRating < x.mediaRating;
  });
}

OrvPhotoOnlineFilesSort::Compare OrvPhotoOnlineFilesSort::comparator(OnlinePhotosSortType type,
                                                                     Qt::SortOrder order) {
  const bool up = order == Qt::AscendingOrder;
  switch (type) {
    case 1:
      return up ? sortByDateTimeAscending : sortByDateTimeDescending;
    case 2:
      return up ? sortByFileNameAscending : sortByFileNameDescending;
    case 3:
      return up ? sortByWhoAscending : sortByWhoDescending;
    case 4:
      return up ? sortByWhereAscending : sortByWhereDescending;
    case 5:
      return up ? sortByTagsAscending : sortByTagsDescending;
    case 6:
      return up ? sortByRatingAscending : sortByRatingDescending;
    default:
      return nullptr;
  }
}

int OrvPhotoOnlineFilesSort::photoOnlineFilesCount() { return m_entries.size(); }

OrvPhotoOnlineFile* OrvPhotoOnlineFilesSort::getOrvPhotoOnlineFile(int index) {
  OrvViewPhotoOnlineFile* entry = getOrvViewPhotoOnlineFile(index);
  return entry ? entry->getOrvPhotoOnlineFile() : nullptr;
}

OrvViewPhotoOnlineFile* OrvPhotoOnlineFilesSort::getOrvViewPhotoOnlineFile(int index) {
  if (index < 0 || index >= m_entries.size()) return nullptr;
  m_lastIndex = index;
  return &m_entries[index];
}

int OrvPhotoOnlineFilesSort::getFocusIndex() { return viewalgo::focusIndex(m_entries, m_focus); }

void OrvPhotoOnlineFilesSort::setFocusIndex(int index) {
  viewalgo::setFocusIndex(m_entries, m_focus, index);
}

int OrvPhotoOnlineFilesSort::getSelectedPhotoOnlineFilesCount() {
  int count = 0;
  for (int i = 0; i < m_entries.size(); ++i) {
    if (getOrvViewPhotoOnlineFile(i)->isSelected()) ++count;
  }
  return count;
}

void OrvPhotoOnlineFilesSort::resetSelectedEnum() { m_selectionCursor = -1; }

OrvPhotoOnlineFile* OrvPhotoOnlineFilesSort::getNextSelectedPhotoOnlineFile() {
  const auto at = [this](int i) { return getOrvViewPhotoOnlineFile(i); };
  OrvViewPhotoOnlineFile* entry = viewalgo::nextSelected(m_entries.size(), m_selectionCursor, at);
  return entry ? entry->getOrvPhotoOnlineFile() : nullptr;
}

QList<int> OrvPhotoOnlineFilesSort::getAllSelectedIndex() {
  return viewalgo::selectedIndexes(m_entries);
}

int OrvPhotoOnlineFilesSort::getSelectedObjectCount() { return getSelectedPhotoOnlineFilesCount(); }

void* OrvPhotoOnlineFilesSort::getSelectedObject(int n) {
  const QList<int> selected = getAllSelectedIndex();
  if (n < 0 || n >= selected.size()) return nullptr;
  return m_entries.at(selected.at(n)).getOrvPhotoOnlineFile();
}

void OrvPhotoOnlineFilesSort::addPhotoOnlineFile(int, OrvPhotoOnlineFile* file) {
  if (!file) return;
  OrvViewPhotoOnlineFile entry;
  entry.setOrvPhotoOnlineFile(file);
  viewalgo::insertNew(m_entries, entry, comparator(m_sortType, m_sortOrder), int(m_sortType));
  setNeedUpdate();
  emit photoOnlineFileAdded(file);
}

void OrvPhotoOnlineFilesSort::updatePhotoOnlineFile(int, OrvPhotoOnlineFile* file) {
  setNeedUpdate();
  emit photoOnlineFileUpdated(file);
}

void OrvPhotoOnlineFilesSort::deletePhotoOnlineFile(OrvPhotoOnlineFile* file) {
  if (file) {
    for (int i = 0; i < m_entries.size(); ++i) {
      OrvPhotoOnlineFile* held = m_entries.at(i).getOrvPhotoOnlineFile();
      if (held && held->m_dbOnlineImageInfo.id == file->m_dbOnlineImageInfo.id) {
        if (i == getFocusIndex()) setFocusIndex(0);
        deletePhotoOnlineFileByIndex(i);
        break;
      }
    }
  }
  setNeedUpdate();
}

void OrvPhotoOnlineFilesSort::deletePhotoOnlineFileByIndex(int index) {
  if (index < 0 || index >= m_entries.size()) return;
  if (index == getFocusIndex()) setFocusIndex(0);
  m_entries.remove(index);
  viewalgo::clampMemoryWindow(m_entries.size(), m_lastIndex, m_sweep);
  emit photoOnlineFileDeleted();
}

void OrvPhotoOnlineFilesSort::sortBy(OnlinePhotosSortType type, Qt::SortOrder order) {
  if (type == m_sortType && order == m_sortOrder) return;
  if (Compare less = comparator(type, order)) viewalgo::stableSort(m_entries, less);
  m_sortType = type;
  m_sortOrder = order;
  emit resetModel();
}

void OrvPhotoOnlineFilesSort::setNeedUpdate() {
  QMutexLocker locker(&m_needUpdateLock);
  m_needUpdate = true;
}

void OrvPhotoOnlineFilesSort::clearNeedUpdate() {
  QMutexLocker locker(&m_needUpdateLock);
  m_needUpdate = false;
}

bool OrvPhotoOnlineFilesSort::ifNeedUpdate() {
  QMutexLocker locker(&m_needUpdateLock);
  const bool need = m_needUpdate;
  m_needUpdate = false;
  return need;
}

void OrvPhotoOnlineFilesSort::saveMemory() {
  const auto release = [](const OrvViewPhotoOnlineFile& entry) {
    if (OrvPhotoOnlineFile* file = entry.getOrvPhotoOnlineFile()) file->saveMemory();
  };
  viewalgo::sweepMemoryWindow(m_entries, m_lastIndex, m_sweep, getCacheCount(), getCheckCount(),
                              release);
}
