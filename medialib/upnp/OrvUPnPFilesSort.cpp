#include "OrvUPnPFilesSort.h"

#include <QMutexLocker>

#include "core/ViewAlgorithms.h"

namespace {

using Entry = OrvViewUPnPFile;

// Every comparator answers true when either entry has no item.
template <class Key>
bool lessBy(const Entry& a, const Entry& b, Key key) {
  OrvUPnPFile* x = a.getOrvPhotoFile();
  OrvUPnPFile* y = b.getOrvPhotoFile();
  return !x || !y || key(x->m_fileInfo, y->m_fileInfo);
}

int textOrder(const QString& a, const QString& b) { return QString::localeAwareCompare(a, b); }

template <bool Up>
bool byDate(const Entry& a, const Entry& b) {
  return lessBy(a, b, [](const UPnPFileInfo& x, const UPnPFileInfo& y) {
    return Up ? x.date < y.date : x.date > y.date;
  });
}

template <bool Up, QString UPnPFileInfo::*Field>
bool byText(const Entry& a, const Entry& b) {
  return lessBy(a, b, [](const UPnPFileInfo& x, const UPnPFileInfo& y) {
    const int order = textOrder(x.*Field, y.*Field);
    return Up ? order < 0 : order > 0;
  });
}

template <bool Up, int UPnPFileInfo::*Field>
bool byNumber(const Entry& a, const Entry& b) {
  return lessBy(a, b, [](const UPnPFileInfo& x, const UPnPFileInfo& y) {
    return Up ? x.*Field < y.*Field : x.*Field > y.*Field;
  });
}

// The first text of a list; true as well when either list is empty.
template <bool Up, QStringList UPnPFileInfo::*Field>
bool byFirstText(const Entry& a, const Entry& b) {
  return lessBy(a, b, [](const UPnPFileInfo& x, const UPnPFileInfo& y) {
    if ((x.*Field).isEmpty() || (y.*Field).isEmpty()) return true;
    const int order = textOrder((x.*Field).first(), (y.*Field).first());
    return Up ? order < 0 : order > 0;
  });
}

bool always(const Entry&, const Entry&) { return true; }

}  // namespace

OrvUPnPFilesSort::OrvUPnPFilesSort(QObject*) : QObject(nullptr) {
  qRegisterMetaType<OrvUPnPFile*>("OrvUPnPFile*");
}

OrvUPnPFilesSort::~OrvUPnPFilesSort() = default;

OrvUPnPFilesSort& OrvUPnPFilesSort::operator=(OrvUPnPFilesSort& other) {
  if (this == &other) return *this;
  const QVector<Entry> entries = other.m_entries;
  for (const Entry& entry : entries) addPhotoFile(-1, entry.getOrvPhotoFile());
  return *this;
}

OrvUPnPFilesSort::Compare OrvUPnPFilesSort::comparator(UPnPFilesSortType type,
                                                       Qt::SortOrder order) {
  const bool up = order == Qt::AscendingOrder;
  switch (type) {
    case 1:
      return up ? byDate<true> : byDate<false>;
    case 2:
      return up ? byText<true, &UPnPFileInfo::title> : byText<false, &UPnPFileInfo::title>;
    case 3:
      return always;
    case 4:
      return up ? byText<true, &UPnPFileInfo::where> : byText<false, &UPnPFileInfo::where>;
    case 5:
      return up ? byText<true, &UPnPFileInfo::tags> : byText<false, &UPnPFileInfo::tags>;
    case 6:
      return up ? byNumber<true, &UPnPFileInfo::rating> : byNumber<false, &UPnPFileInfo::rating>;
    case 7:
      return up ? byFirstText<true, &UPnPFileInfo::albums>
                : byFirstText<false, &UPnPFileInfo::albums>;
    case 8:
      return up ? byText<true, &UPnPFileInfo::artist> : byText<false, &UPnPFileInfo::artist>;
    case 9:
      return up ? byFirstText<true, &UPnPFileInfo::genres>
                : byFirstText<false, &UPnPFileInfo::genres>;
    case 10:
      return up ? byNumber<true, &UPnPFileInfo::duration>
                : byNumber<false, &UPnPFileInfo::duration>;
    case 11:
      return up ? byText<true, &UPnPFileInfo::format> : byText<false, &UPnPFileInfo::format>;
    default:
      return nullptr;
  }
}

int OrvUPnPFilesSort::photoFilesCount() { return m_entries.size(); }

OrvUPnPFile* OrvUPnPFilesSort::getOrvPhotoFile(int index) {
  Entry* entry = getOrvViewPhotoFile(index);
  return entry ? entry->getOrvPhotoFile() : nullptr;
}

OrvViewUPnPFile* OrvUPnPFilesSort::getOrvViewPhotoFile(int index) {
  if (index < 0 || index >= m_entries.size()) return nullptr;
  m_lastIndex = index;
  return &m_entries[index];
}

int OrvUPnPFilesSort::getFocusIndex() { return viewalgo::focusIndex(m_entries, m_focus); }

void OrvUPnPFilesSort::setFocusIndex(int index) {
  viewalgo::setFocusIndex(m_entries, m_focus, index);
}

int OrvUPnPFilesSort::getSelectedPhotoFilesCount() {
  return viewalgo::selectedIndexes(m_entries).size();
}

void OrvUPnPFilesSort::resetSelectedEnum() { m_selectionCursor = -1; }

OrvUPnPFile* OrvUPnPFilesSort::getNextSelectedPhotoFile() {
  const auto at = [this](int i) { return getOrvViewPhotoFile(i); };
  Entry* entry = viewalgo::nextSelected(m_entries.size(), m_selectionCursor, at);
  return entry ? entry->getOrvPhotoFile() : nullptr;
}

QList<int> OrvUPnPFilesSort::getAllSelectedIndex() { return viewalgo::selectedIndexes(m_entries); }

int OrvUPnPFilesSort::getSelectedObjectCount() { return getSelectedPhotoFilesCount(); }

void* OrvUPnPFilesSort::getSelectedObject(int n) {
  const QList<int> selected = getAllSelectedIndex();
  if (n < 0 || n >= selected.size()) return nullptr;
  return m_entries.at(selected.at(n)).getOrvPhotoFile();
}

void OrvUPnPFilesSort::addPhotoFile(int, OrvUPnPFile* file) {
  Entry entry;
  entry.setOrvPhotoFile(file);
  viewalgo::insertNew(m_entries, entry, comparator(m_sortType, m_sortOrder), int(m_sortType));
  setNeedUpdate();
  emit photoFileAdded(file);
}

void OrvUPnPFilesSort::updatePhotoFile(int, OrvUPnPFile* file) {
  setNeedUpdate();
  emit photoFileUpdated(file);
}

void OrvUPnPFilesSort::deletePhotoFile(OrvUPnPFile* file) {
  if (file) {
    for (int i = 0; i < m_entries.size(); ++i) {
      OrvUPnPFile* held = m_entries.at(i).getOrvPhotoFile();
      if (held && held->m_fileInfo.id == file->m_fileInfo.id) {
        deletePhotoFileByIndex(i);
        break;
      }
    }
  }
  setNeedUpdate();
}

void OrvUPnPFilesSort::deletePhotoFileByIndex(int index) {
  if (index < 0 || index >= m_entries.size()) return;
  if (index == getFocusIndex()) setFocusIndex(0);
  m_entries.remove(index);
  viewalgo::clampMemoryWindow(m_entries.size(), m_lastIndex, m_sweep);
  emit photoFileDeleted();
}

void OrvUPnPFilesSort::slot_clear() {
  m_entries.clear();
  clearNeedUpdate();
  m_lastIndex = 0;
  m_sweep = 0;
  m_sortType = 0;
  m_focus = -1;
  m_selectionCursor = -1;
}

void OrvUPnPFilesSort::sortBy(UPnPFilesSortType type, Qt::SortOrder order, bool force) {
  if (type == m_sortType && order == m_sortOrder) {
    if (force) emit resetModel();
    return;
  }
  if (Compare less = comparator(type, order)) viewalgo::stableSort(m_entries, less);
  m_sortType = type;
  m_sortOrder = order;
  emit resetModel();
}

void OrvUPnPFilesSort::setNeedUpdate() {
  QMutexLocker locker(&m_needUpdateLock);
  m_needUpdate = true;
}

void OrvUPnPFilesSort::clearNeedUpdate() {
  QMutexLocker locker(&m_needUpdateLock);
  m_needUpdate = false;
}

bool OrvUPnPFilesSort::ifNeedUpdate() {
  QMutexLocker locker(&m_needUpdateLock);
  const bool need = m_needUpdate;
  m_needUpdate = false;
  return need;
}

void OrvUPnPFilesSort::saveMemory() {
  const auto release = [](const Entry& entry) {
    if (OrvUPnPFile* file = entry.getOrvPhotoFile()) file->saveMemory();
  };
  viewalgo::sweepMemoryWindow(m_entries, m_lastIndex, m_sweep, getCacheCount(), getCheckCount(),
                              release);
}
