#include "OrvPhotoFilesSort.h"

namespace {

// Every comparator answers true when either entry has no item.
template <class Key>
bool lessBy(const OrvViewPhotoFile& a, const OrvViewPhotoFile& b, Key key) {
  OrvPhotoFile* x = a.getOrvPhotoFile();
  OrvPhotoFile* y = b.getOrvPhotoFile();
  return !x || !y || key(x->m_dbImageInfo, y->m_dbImageInfo);
}

int textOrder(const QString& a, const QString& b) { return QString::localeAwareCompare(a, b); }

}  // namespace

OrvPhotoFilesSort::OrvPhotoFilesSort(PhotosFilterType filter, QObject* parent)
  : QObject(parent), m_filter(filter) {
  qRegisterMetaType<OrvPhotoFile*>("OrvPhotoFile*");
}

OrvPhotoFilesSort::~OrvPhotoFilesSort() = default;

OrvPhotoFilesSort& OrvPhotoFilesSort::operator=(OrvPhotoFilesSort& other) {
  if (this == &other) return *this;
  for (int i = m_view.count() - 1; i >= 0; --i) deletePhotoFileByIndex(i);
  for (OrvPhotoFile* item : other.m_view.itemsOf(&OrvViewPhotoFile::getOrvPhotoFile))
    addPhotoFile(-1, item);
  return *this;
}

bool OrvPhotoFilesSort::sortByDateTimeAscending(const OrvViewPhotoFile& a,
                                                const OrvViewPhotoFile& b) {
  return lessBy(a, b, [](const DBImageInfo& x, const DBImageInfo& y) {
    return x.mediaModifyDate < y.mediaModifyDate;
  });
}

bool OrvPhotoFilesSort::sortByDateTimeDescending(const OrvViewPhotoFile& a,
                                                 const OrvViewPhotoFile& b) {
  return lessBy(a, b, [](const DBImageInfo& x, const DBImageInfo& y) {
    return x.mediaModifyDate > y.mediaModifyDate;
  });
}

bool OrvPhotoFilesSort::sortByFileNameAscending(const OrvViewPhotoFile& a,
                                                const OrvViewPhotoFile& b) {
  return lessBy(a, b, [](const DBImageInfo& x, const DBImageInfo& y) {
    return textOrder(x.name, y.name) < 0;
  });
}

bool OrvPhotoFilesSort::sortByFileNameDescending(const OrvViewPhotoFile& a,
                                                 const OrvViewPhotoFile& b) {
  return lessBy(a, b, [](const DBImageInfo& x, const DBImageInfo& y) {
    return textOrder(x.name, y.name) > 0;
  });
}

bool OrvPhotoFilesSort::sortByWhoAscending(const OrvViewPhotoFile&, const OrvViewPhotoFile&) {
  return true;
}

bool OrvPhotoFilesSort::sortByWhoDescending(const OrvViewPhotoFile&, const OrvViewPhotoFile&) {
  return true;
}

bool OrvPhotoFilesSort::sortByWhereAscending(const OrvViewPhotoFile& a, const OrvViewPhotoFile& b) {
  return lessBy(a, b, [](const DBImageInfo& x, const DBImageInfo& y) {
    return textOrder(x.address, y.address) < 0;
  });
}

bool OrvPhotoFilesSort::sortByWhereDescending(const OrvViewPhotoFile& a,
                                              const OrvViewPhotoFile& b) {
  return lessBy(a, b, [](const DBImageInfo& x, const DBImageInfo& y) {
    return textOrder(x.address, y.address) > 0;
  });
}

bool OrvPhotoFilesSort::sortByTagsAscending(const OrvViewPhotoFile& a, const OrvViewPhotoFile& b) {
  return lessBy(a, b, [](const DBImageInfo& x, const DBImageInfo& y) {
    return textOrder(x.mediaTag, y.mediaTag) < 0;
  });
}

bool OrvPhotoFilesSort::sortByTagsDescending(const OrvViewPhotoFile& a, const OrvViewPhotoFile& b) {
  return lessBy(a, b, [](const DBImageInfo& x, const DBImageInfo& y) {
    return textOrder(x.mediaTag, y.mediaTag) > 0;
  });
}

bool OrvPhotoFilesSort::sortByRatingAscending(const OrvViewPhotoFile& a,
                                              const OrvViewPhotoFile& b) {
  return lessBy(a, b, [](const DBImageInfo& x, const DBImageInfo& y) {
    return x.mediaRating < y.mediaRating;
  });
}

bool OrvPhotoFilesSort::sortByRatingDescending(const OrvViewPhotoFile& a,
                                               const OrvViewPhotoFile& b) {
  return lessBy(a, b, [](const DBImageInfo& x, const DBImageInfo& y) {
    return y.mediaRating < x.mediaRating;
  });
}

OrvPhotoFilesSort::Compare OrvPhotoFilesSort::comparator(PhotosSortType type, Qt::SortOrder order) {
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

bool OrvPhotoFilesSort::keyOf(const OrvViewPhotoFile& entry, int* id) {
  if (!entry.getOrvPhotoFile()) return false;
  *id = entry.getOrvPhotoFile()->m_dbImageInfo.id;
  return true;
}

bool OrvPhotoFilesSort::accepts(OrvPhotoFile* file) const {
  if (m_filter == 1) return file->m_dbImageInfo.fIsPhotoRoll;
  if (m_filter == 2) return !file->m_dbImageInfo.fIsPhotoRoll;
  return true;
}

bool OrvPhotoFilesSort::checkBeforeAdd(OrvPhotoFile*) { return false; }

OrvPhotoFile* OrvPhotoFilesSort::getOrvPhotoFile(int index) {
  OrvViewPhotoFile* entry = getOrvViewPhotoFile(index);
  return entry ? entry->getOrvPhotoFile() : nullptr;
}

OrvPhotoFile* OrvPhotoFilesSort::getNextSelectedPhotoFile() {
  OrvViewPhotoFile* entry = m_view.nextSelected();
  return entry ? entry->getOrvPhotoFile() : nullptr;
}

void* OrvPhotoFilesSort::getSelectedObject(int n) {
  OrvViewPhotoFile* entry = m_view.selectedEntry(n, false);
  return entry ? entry->getOrvPhotoFile() : nullptr;
}

void OrvPhotoFilesSort::addPhotoFile(int, OrvPhotoFile* file) {
  if (!file || !accepts(file)) return;
  auto* entry = new OrvViewPhotoFile;
  entry->setOrvPhotoFile(file);
  m_view.insertNew(entry, comparator(m_sortType, m_sortOrder), int(m_sortType));
  setNeedUpdate();
  emit photoFileAdded(file);
}

void OrvPhotoFilesSort::updatePhotoFile(int, OrvPhotoFile* file) {
  if (file) m_view.updated(file->m_dbImageInfo.id);
  setNeedUpdate();
  emit photoFileUpdated(file);
}

void OrvPhotoFilesSort::deletePhotoFile(OrvPhotoFile* file) {
  if (file && m_view.removeFirstWithKey(file->m_dbImageInfo.id)) emit photoFileDeleted();
  setNeedUpdate();
}

void OrvPhotoFilesSort::deletePhotoFileByIndex(int index) {
  if (index < 0 || index >= m_view.count()) return;
  m_view.removeAt(index);
  emit photoFileDeleted();
}

void OrvPhotoFilesSort::sortBy(PhotosSortType type, Qt::SortOrder order, bool force) {
  using viewcore::Forced;
  if (m_view.sortBy(m_sortType, m_sortOrder, type, order, force, Forced::SortsAgain,
                    comparator(type, order)))
    emit resetModel();
}

void OrvPhotoFilesSort::saveMemory() {
  m_view.saveMemory(getCacheCount(), getCheckCount(), [](OrvViewPhotoFile* entry) {
    if (OrvPhotoFile* file = entry->getOrvPhotoFile()) file->saveMemory();
  });
}
