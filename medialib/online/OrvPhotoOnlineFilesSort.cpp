#include "OrvPhotoOnlineFilesSort.h"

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
  for (int i = m_view.count() - 1; i >= 0; --i) deletePhotoOnlineFileByIndex(i);
  const auto get = &OrvViewPhotoOnlineFile::getOrvPhotoOnlineFile;
  for (OrvPhotoOnlineFile* item : other.m_view.itemsOf(get)) addPhotoOnlineFile(-1, item);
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

bool OrvPhotoOnlineFilesSort::keyOf(const OrvViewPhotoOnlineFile& entry, int* id) {
  if (!entry.getOrvPhotoOnlineFile()) return false;
  *id = entry.getOrvPhotoOnlineFile()->m_dbOnlineImageInfo.id;
  return true;
}

OrvPhotoOnlineFile* OrvPhotoOnlineFilesSort::getOrvPhotoOnlineFile(int index) {
  OrvViewPhotoOnlineFile* entry = getOrvViewPhotoOnlineFile(index);
  return entry ? entry->getOrvPhotoOnlineFile() : nullptr;
}

OrvPhotoOnlineFile* OrvPhotoOnlineFilesSort::getNextSelectedPhotoOnlineFile() {
  OrvViewPhotoOnlineFile* entry = m_view.nextSelected();
  return entry ? entry->getOrvPhotoOnlineFile() : nullptr;
}

void* OrvPhotoOnlineFilesSort::getSelectedObject(int n) {
  OrvViewPhotoOnlineFile* entry = m_view.selectedEntry(n, false);
  return entry ? entry->getOrvPhotoOnlineFile() : nullptr;
}

void OrvPhotoOnlineFilesSort::addPhotoOnlineFile(int, OrvPhotoOnlineFile* file) {
  if (!file) return;
  auto* entry = new OrvViewPhotoOnlineFile;
  entry->setOrvPhotoOnlineFile(file);
  m_view.insertNew(entry, comparator(m_sortType, m_sortOrder), int(m_sortType));
  setNeedUpdate();
  emit photoOnlineFileAdded(file);
}

void OrvPhotoOnlineFilesSort::updatePhotoOnlineFile(int, OrvPhotoOnlineFile* file) {
  if (file) m_view.updated(file->m_dbOnlineImageInfo.id);
  setNeedUpdate();
  emit photoOnlineFileUpdated(file);
}

void OrvPhotoOnlineFilesSort::deletePhotoOnlineFile(OrvPhotoOnlineFile* file) {
  if (file && m_view.removeFirstWithKey(file->m_dbOnlineImageInfo.id))
    emit photoOnlineFileDeleted();
  setNeedUpdate();
}

void OrvPhotoOnlineFilesSort::deletePhotoOnlineFileByIndex(int index) {
  if (index < 0 || index >= m_view.count()) return;
  m_view.removeAt(index);
  emit photoOnlineFileDeleted();
}

void OrvPhotoOnlineFilesSort::sortBy(OnlinePhotosSortType type, Qt::SortOrder order) {
  using viewcore::Forced;
  if (m_view.sortBy(m_sortType, m_sortOrder, type, order, false, Forced::SortsAgain,
                    comparator(type, order)))
    emit resetModel();
}

void OrvPhotoOnlineFilesSort::saveMemory() {
  m_view.saveMemory(getCacheCount(), getCheckCount(), [](OrvViewPhotoOnlineFile* entry) {
    if (OrvPhotoOnlineFile* file = entry->getOrvPhotoOnlineFile()) file->saveMemory();
  });
}
