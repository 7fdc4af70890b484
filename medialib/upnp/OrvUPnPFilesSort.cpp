#include "OrvUPnPFilesSort.h"

#include "core/SortKeys.h"
#include "upnp/UPnPTitleOrder.h"

namespace {

using Entry = OrvViewUPnPFile;

// Titles by the keys that the list gave its items (the same order as
// comparing the titles, without collating them on every comparison).
bool byTitle(OrvUPnPFile& x, OrvUPnPFile& y) {
  if (x.m_titleKey && y.m_titleKey) return UPnPTitleOrder::less(*x.m_titleKey, *y.m_titleKey);
  return QString::localeAwareCompare(x.m_fileInfo.title, y.m_fileInfo.title) < 0;
}

// The same for entries, by the ranks they copied when the ranks allow.
template <bool Ascending>
bool entriesByTitle(const Entry& a, const Entry& b) {
  const Entry& x = Ascending ? a : b;
  const Entry& y = Ascending ? b : a;
  OrvUPnPFile* first = x.getOrvPhotoFile();
  OrvUPnPFile* second = y.getOrvPhotoFile();
  if (!first || !second) return true;
  if (UPnPTitleRank::comparable(x.titleRank(), y.titleRank()))
    return x.titleRank().rank < y.titleRank().rank;
  return byTitle(*first, *second);
}

template <auto Field>
constexpr auto info = sortkeys::field<&OrvUPnPFile::m_fileInfo, Field>;

struct Keys {
  using Entry = OrvViewUPnPFile;
  static OrvUPnPFile* itemOf(const Entry& entry) { return entry.getOrvPhotoFile(); }
  static constexpr sortkeys::Key<OrvUPnPFile> table[] = {
      {1, sortkeys::byValue<info<&UPnPFileInfo::date>>},        // DateTime
      {2, byTitle},                                             // FileName
      {3, sortkeys::unordered<OrvUPnPFile>},                    // Who
      {4, sortkeys::byText<info<&UPnPFileInfo::where>>},        // Where
      {5, sortkeys::byText<info<&UPnPFileInfo::tags>>},         // Tags
      {6, sortkeys::byValue<info<&UPnPFileInfo::rating>>},      // Rating
      {7, sortkeys::byFirstText<info<&UPnPFileInfo::albums>>},  // Album
      {8, sortkeys::byText<info<&UPnPFileInfo::artist>>},       // Artist
      {9, sortkeys::byFirstText<info<&UPnPFileInfo::genres>>},  // Genre
      {10, sortkeys::byValue<info<&UPnPFileInfo::duration>>},   // Duration
      {11, sortkeys::byText<info<&UPnPFileInfo::format>>},      // Format
  };
};

}  // namespace

OrvUPnPFilesSort::OrvUPnPFilesSort(QObject*) : QObject(nullptr) {
  qRegisterMetaType<OrvUPnPFile*>("OrvUPnPFile*");
}

OrvUPnPFilesSort::~OrvUPnPFilesSort() = default;

OrvUPnPFilesSort& OrvUPnPFilesSort::operator=(OrvUPnPFilesSort& other) {
  if (this == &other) return *this;
  for (OrvUPnPFile* item : other.m_view.itemsOf(&Entry::getOrvPhotoFile)) addPhotoFile(-1, item);
  return *this;
}

OrvUPnPFilesSort::Compare OrvUPnPFilesSort::comparator(UPnPFilesSortType type,
                                                       Qt::SortOrder order) {
  if (type == 2) return order == Qt::AscendingOrder ? entriesByTitle<true> : entriesByTitle<false>;
  return sortkeys::comparator<Keys>(type, order == Qt::AscendingOrder);
}

bool OrvUPnPFilesSort::keyOf(const OrvViewUPnPFile& entry, QString* id) {
  if (!entry.getOrvPhotoFile()) return false;
  *id = entry.getOrvPhotoFile()->m_fileInfo.id;
  return true;
}

// The keys whose comparators order the items (a strict weak order): an
// added item may wait to be merged in with the rest of its chunk. Who
// answers always true and the album and genre keys true for an empty list.
bool OrvUPnPFilesSort::isStrictOrder(UPnPFilesSortType type) {
  return type >= 1 && type <= 11 && type != 3 && type != 7 && type != 9;
}

OrvUPnPFile* OrvUPnPFilesSort::getOrvPhotoFile(int index) {
  Entry* entry = getOrvViewPhotoFile(index);
  return entry ? entry->getOrvPhotoFile() : nullptr;
}

OrvUPnPFile* OrvUPnPFilesSort::getNextSelectedPhotoFile() {
  Entry* entry = m_view.nextSelected();
  return entry ? entry->getOrvPhotoFile() : nullptr;
}

void* OrvUPnPFilesSort::getSelectedObject(int n) {
  Entry* entry = m_view.selectedEntry(n, false);
  return entry ? entry->getOrvPhotoFile() : nullptr;
}

void OrvUPnPFilesSort::addPhotoFile(int, OrvUPnPFile* file) {
  auto* entry = new Entry;
  entry->setOrvPhotoFile(file);
  if (file) entry->setTitleRank(UPnPTitleRank::of(file->m_titleKey));
  // A browsed chunk arrives one item at a time: a sorted view merges the
  // items in when it is next read, instead of one insertion each.
  if (file && isStrictOrder(m_sortType))
    m_view.queueSorted(entry, comparator(m_sortType, m_sortOrder));
  else
    m_view.insertNew(entry, comparator(m_sortType, m_sortOrder), int(m_sortType));
  setNeedUpdate();
  emit photoFileAdded(file);
}

void OrvUPnPFilesSort::updatePhotoFile(int, OrvUPnPFile* file) {
  if (file) m_view.updated(file->m_fileInfo.id);
  setNeedUpdate();
  emit photoFileUpdated(file);
}

void OrvUPnPFilesSort::deletePhotoFile(OrvUPnPFile* file) {
  if (file && m_view.removeFirstWithKey(file->m_fileInfo.id)) emit photoFileDeleted();
  setNeedUpdate();
}

void OrvUPnPFilesSort::deletePhotoFileByIndex(int index) {
  if (index < 0 || index >= m_view.count()) return;
  m_view.removeAt(index);
  emit photoFileDeleted();
}

void OrvUPnPFilesSort::slot_clear() {
  m_view.clear();
  clearNeedUpdate();
  m_view.lastIndex = 0;
  m_view.sweep = 0;
  m_sortType = 0;
  m_view.focus = -1;
  m_view.cursor = -1;
}

void OrvUPnPFilesSort::sortBy(UPnPFilesSortType type, Qt::SortOrder order, bool force) {
  using viewcore::Forced;
  if (m_view.sortBy(m_sortType, m_sortOrder, type, order, force, Forced::OnlyResets,
                    comparator(type, order)))
    emit resetModel();
}

void OrvUPnPFilesSort::saveMemory() {
  m_view.saveMemory(getCacheCount(), getCheckCount(), [](Entry* entry) {
    if (OrvUPnPFile* file = entry->getOrvPhotoFile()) file->saveMemory();
  });
}
