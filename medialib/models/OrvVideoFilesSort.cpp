#include "OrvVideoFilesSort.h"

#include <QMutexLocker>

namespace {

bool byComparison(int comparison, Qt::SortOrder order) {
  return order != Qt::DescendingOrder ? comparison < 0 : comparison > 0;
}

bool byDate(const QDateTime& a, const QDateTime& b, Qt::SortOrder order) {
  return order != Qt::DescendingOrder ? a < b : a > b;
}

int text(const QString& a, const QString& b) { return QString::localeAwareCompare(a, b); }

}  // namespace

OrvVideoFilesSort::OrvVideoFilesSort(QObject*, int filterMask)
  : QObject(nullptr), m_filterMask(filterMask) {
  qRegisterMetaType<OrvVideoFile*>("OrvVideoFile*");
}

OrvVideoFilesSort::~OrvVideoFilesSort() { clearPhotoFiles(); }

OrvVideoFilesSort& OrvVideoFilesSort::operator=(OrvVideoFilesSort& other) {
  if (this == &other) return *this;
  clearPhotoFiles();
  QVector<QPair<OrvVideoFile*, int>> theirs;
  for (int i = 0; i < other.m_view.count(); ++i)
    theirs << qMakePair(other.m_view.peek(i)->getOrvPhotoFile(), other.m_view.peek(i)->GetID());
  for (const auto& item : qAsConst(theirs)) addPhotoFilePlusID(-1, item.first, item.second);
  return *this;
}

bool OrvVideoFilesSort::MyLessThan(const OrvViewVideoFile* a, const OrvViewVideoFile* b, int key,
                                   Qt::SortOrder order) {
  if (!a || !b || !a->getOrvPhotoFile() || !b->getOrvPhotoFile()) return true;
  const DBVideoInfo& x = a->getOrvPhotoFile()->m_dbVideoInfo;
  const DBVideoInfo& y = b->getOrvPhotoFile()->m_dbVideoInfo;
  switch (key) {
    case 1:
      return byComparison(text(x.name, y.name), order);
    case 2:
      return byDate(x.modifyDate, y.modifyDate, order);
    case 3:
      return byComparison(text(x.artist, y.artist), order);
    case 4:
      return byComparison(text(x.genre, y.genre), order);
    case 5:
      return byComparison(x.duration - y.duration, order);
    case 6:
      return byComparison(x.rating - y.rating, order);
    case 8:
      return byComparison(x.year - y.year, order);
    case 9:
      return byDate(x.lastPlayed, y.lastPlayed, order);
    case 10:
      return byComparison(x.mostPlayed - y.mostPlayed, order);
    case 11:
      return byComparison(text(x.format, y.format), order);
    default:
      return false;
  }
}

OrvVideoFilesSort::Less OrvVideoFilesSort::lessFor(int key, Qt::SortOrder order) {
  return [key, order](const OrvViewVideoFile* a, const OrvViewVideoFile* b) {
    return MyLessThan(a, b, key, order);
  };
}

bool OrvVideoFilesSort::accepts(OrvVideoFile* file) const {
  if (!file) return false;
  const DBVideoInfo& row = file->m_dbVideoInfo;
  const bool capture =
      (row.fIsCaptured && (m_filterMask & 0x1)) || (!row.fIsCaptured && (m_filterMask & 0x2));
  const bool deletion =
      (row.fIsDeleted && (m_filterMask & 0x4)) || (!row.fIsDeleted && (m_filterMask & 0x8));
  return capture && deletion;
}

bool OrvVideoFilesSort::keyOf(const OrvViewVideoFile& entry, int* id) {
  if (!entry.getOrvPhotoFile()) return false;
  *id = entry.getOrvPhotoFile()->m_dbVideoInfo.id;
  return true;
}

OrvVideoFile* OrvVideoFilesSort::getOrvPhotoFile(int index) {
  OrvViewVideoFile* entry = getOrvViewPhotoFile(index);
  return entry ? entry->getOrvPhotoFile() : nullptr;
}

OrvVideoFile* OrvVideoFilesSort::getNextSelectedPhotoFile() {
  OrvViewVideoFile* entry = m_view.nextSelected();
  return entry ? entry->getOrvPhotoFile() : nullptr;
}

void* OrvVideoFilesSort::getSelectedObject(int n) { return m_view.selectedEntry(n, true); }

void OrvVideoFilesSort::addPhotoFile(int index, OrvVideoFile* file) {
  addPhotoFilePlusID(index, file, -1);
}

void OrvVideoFilesSort::addPhotoFilePlusID(int index, OrvVideoFile* file, int id) {
  if (!accepts(file)) return;
  auto* entry = new OrvViewVideoFile;
  entry->setOrvPhotoFile(file);
  entry->SetID(id);
  {
    QMutexLocker locker(&m_listLock);
    if (m_sortKey == 0) {
      // A collection's index can lie past the end of a filtered view.
      if (index < 0 || index > m_view.count()) index = m_view.count();
      m_view.insertAt(index, entry);
    } else {
      m_view.insertSorted(entry, lessFor(m_sortKey, m_sortOrder));
    }
  }
  setNeedUpdate();
  emit photoFileAdded(file);
}

void OrvVideoFilesSort::updatePhotoFile(int, OrvVideoFile* file) {
  if (PhotoFileToIndex(file) < 0) return;
  setNeedUpdate();
  emit photoFileUpdated(file);
}

int OrvVideoFilesSort::PhotoFileToIndex(OrvVideoFile* file) {
  return file ? m_view.indexOfKey(file->m_dbVideoInfo.id) : -1;
}

void OrvVideoFilesSort::deletePhotoFile(OrvVideoFile* file) {
  if (!file) return;
  QMutexLocker locker(&m_listLock);
  m_view.removeAllWithKey(file->m_dbVideoInfo.id, [this] { emit photoFileDeleted(); });
}

void OrvVideoFilesSort::deletePhotoFileByIndex(int index) {
  if (index < 0 || index >= m_view.count()) return;
  QMutexLocker locker(&m_listLock);
  m_view.removeAt(index);
  emit photoFileDeleted();
}

void OrvVideoFilesSort::moveSelectedPhotoFilesToIndex(int index) {
  QVector<OrvViewVideoFile*>& entries = m_view.entries();
  const int n = entries.size();
  if (index < 0) index = n;
  QVector<OrvViewVideoFile*> taken;
  for (int i = n - 1; i >= 0; --i) {
    if (!entries.at(i)->isSelected()) continue;
    taken << entries.takeAt(i);
    if (index < n && index > i && index > 0) --index;
  }
  if (index > entries.size()) index = entries.size();
  for (OrvViewVideoFile* entry : qAsConst(taken)) entries.insert(index, entry);
  m_view.changed();
}

void OrvVideoFilesSort::sortBy(int key, Qt::SortOrder order, bool force) {
  using viewcore::Forced;
  if (m_view.sortBy(m_sortKey, m_sortOrder, key, order, force, Forced::OnlyResets,
                    lessFor(key, order), &m_listLock))
    emit resetModel();
}

void OrvVideoFilesSort::clearPhotoFiles() {
  QMutexLocker locker(&m_view.needUpdate.lock());
  m_view.clear();
  m_view.lastIndex = 0;
  m_view.sweep = 0;
}

void OrvVideoFilesSort::saveMemory() {
  m_view.saveMemory(getCacheCount(), getCheckCount(), [](OrvViewVideoFile* entry) {
    if (OrvVideoFile* file = entry->getOrvPhotoFile()) file->saveMemory();
  });
}
