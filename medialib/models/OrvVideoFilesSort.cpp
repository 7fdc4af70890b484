/*
 * Keeps a filtered list of video entries, each an OrvViewVideoFile wrapping an OrvVideoFile plus
 * an id, in caller order or sorted by one of the numbered keys in the Keys table. Every addition
 * first passes accepts, then changes the list under m_listLock and emits photoFileAdded. Entries
 * are found and removed by the video's database id, and sortBy re-sorts the list and emits
 * resetModel when the view reports a change.
 */
#include "OrvVideoFilesSort.h"

#include <QMutexLocker>

#include "core/SortKeys.h"

namespace {

// video<&DBVideoInfo::name> names the name column reached through an OrvVideoFile's m_dbVideoInfo,
// which keeps each table row below short.
template <auto Field>
constexpr auto video = sortkeys::field<&OrvVideoFile::m_dbVideoInfo, Field>;

struct Keys {
  using Entry = OrvViewVideoFile;
  static OrvVideoFile* itemOf(const Entry& entry) { return entry.getOrvPhotoFile(); }
  // Maps each sort key number to how two videos compare: text columns go through byText, the rest
  // through byValue, and there is no row for 7.
  static constexpr sortkeys::Key<OrvVideoFile> table[] = {
      {1, sortkeys::byText<video<&DBVideoInfo::name>>},
      {2, sortkeys::byValue<video<&DBVideoInfo::modifyDate>>},
      {3, sortkeys::byText<video<&DBVideoInfo::artist>>},
      {4, sortkeys::byText<video<&DBVideoInfo::genre>>},
      {5, sortkeys::byValue<video<&DBVideoInfo::duration>>},
      {6, sortkeys::byValue<video<&DBVideoInfo::rating>>},
      {8, sortkeys::byValue<video<&DBVideoInfo::year>>},
      {9, sortkeys::byValue<video<&DBVideoInfo::lastPlayed>>},
      {10, sortkeys::byValue<video<&DBVideoInfo::mostPlayed>>},
      {11, sortkeys::byText<video<&DBVideoInfo::format>>},
  };
};

}  // namespace

// The parent argument is not used, so the object has no QObject parent; registering the pointer
// type lets OrvVideoFile* pass through queued signal connections.
OrvVideoFilesSort::OrvVideoFilesSort(QObject*, int filterMask)
  : QObject(nullptr), m_filterMask(filterMask) {
  qRegisterMetaType<OrvVideoFile*>("OrvVideoFile*");
}

OrvVideoFilesSort::~OrvVideoFilesSort() { clearPhotoFiles(); }

// Rebuilds from other's entries by re-adding each video with its entry id at the end, so this
// object's own filter and sort key apply and videos it rejects are left out.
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
  return sortkeys::less<Keys>(a, b, key, order != Qt::DescendingOrder);
}

OrvVideoFilesSort::Less OrvVideoFilesSort::lessFor(int key, Qt::SortOrder order) {
  return sortkeys::comparatorOrEqual<Keys>(key, order != Qt::DescendingOrder);
}

// A video passes when both of its flags are allowed: bit 0x1 or 0x2 for captured or not, bit 0x4
// or 0x8 for deleted or not. A mask of 11 lets in any capture state but only videos that are not
// deleted.
bool OrvVideoFilesSort::accepts(OrvVideoFile* file) const {
  if (!file) return false;
  const DBVideoInfo& row = file->m_dbVideoInfo;
  const bool capture =
      (row.fIsCaptured && (m_filterMask & 0x1)) || (!row.fIsCaptured && (m_filterMask & 0x2));
  const bool deletion =
      (row.fIsDeleted && (m_filterMask & 0x4)) || (!row.fIsDeleted && (m_filterMask & 0x8));
  return capture && deletion;
}

// Identifies an entry by the video's database id, not by the entry id set through SetID.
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
    // With no sort key the caller's position is kept; with one, the index is ignored and the entry
    // goes to its sorted place.
    if (m_sortKey == 0) {
      // A collection's index can lie past the end of a filtered view.
      if (index < 0 || index > m_view.count()) index = m_view.count();
      m_view.insertAt(index, entry);
    } else {
      m_view.insertSorted(entry, m_view.byEntry(lessFor(m_sortKey, m_sortOrder)));
    }
  }
  setNeedUpdate();
  emit photoFileAdded(file);
}

// The index is ignored; only a video present in this view triggers the update signal.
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

// Walks backwards so takeAt leaves unvisited indices unchanged, and lowers the target once for
// each selected entry before it. With five entries, 1 and 3 selected and index 4, index drops to
// 2; taken holds 3 then 1, and inserting each at 2 gives 0, 2, 1, 3, 4, keeping the selected
// entries in their old order.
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

// Locks the view's needUpdate lock, not m_listLock, while emptying the list and zeroing lastIndex
// and sweep.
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
