#include "OrvUPnPFilesSort.h"

#include "upnp/UPnPTitleOrder.h"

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

// Titles by the keys that the list gave its items (the same order as
// comparing the titles, without collating them on every comparison).
template <bool Up>
bool byTitle(const Entry& a, const Entry& b) {
  OrvUPnPFile* x = a.getOrvPhotoFile();
  OrvUPnPFile* y = b.getOrvPhotoFile();
  if (!x || !y) return true;
  if (x->m_titleKey && y->m_titleKey)
    return Up ? UPnPTitleOrder::less(*x->m_titleKey, *y->m_titleKey)
              : UPnPTitleOrder::less(*y->m_titleKey, *x->m_titleKey);
  const int order = textOrder(x->m_fileInfo.title, y->m_fileInfo.title);
  return Up ? order < 0 : order > 0;
}

bool always(const Entry&, const Entry&) { return true; }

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
  const bool up = order == Qt::AscendingOrder;
  switch (type) {
    case 1:
      return up ? byDate<true> : byDate<false>;
    case 2:
      return up ? byTitle<true> : byTitle<false>;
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
