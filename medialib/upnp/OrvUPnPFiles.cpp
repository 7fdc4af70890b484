#include "OrvUPnPFiles.h"

#include <win32/files.h>

#include <stdlib.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QMutexLocker>
#include <QVector>

#include <algorithm>

#include "BackgroundDownloadFile.h"
#include "BrowseEvent.h"
#include "CUPnPControler.h"
#include "UPnPFileEvent.h"
#include "core/ViewAlgorithms.h"

namespace {

QString folderName(MEDIA_ITEM_TYPE type) {
  switch (type) {
    case MEDIA_ITEM_IMAGE:
      return QStringLiteral("OrvImage");
    case MEDIA_ITEM_VIDEO:
      return QStringLiteral("OrvVideo");
    case MEDIA_ITEM_MUSIC:
      return QStringLiteral("OrvMusic");
    default:
      return QStringLiteral("OrvOther");
  }
}

// Carries a batch of cleared items round the list thread's queue: posted
// at low priority, it comes after every event queued before it, and each
// round comes after what the receivers of those events queued meanwhile.
class ReleaseEvent : public QEvent {
 public:
  static QEvent::Type type() {
    static const QEvent::Type registered = QEvent::Type(QEvent::registerEventType());
    return registered;
  }
  ReleaseEvent(quint64 batch, int rounds) : QEvent(type()), batch(batch), rounds(rounds) {}
  const quint64 batch;
  const int rounds;
};

// A list, a view following it and a host following the view: each hop a
// queued signal, each delivered before the next round.
constexpr int kRetireRounds = 3;

template <class Listed>
bool byTitle(const Listed& a, const Listed& b) {
  return UPnPTitleOrder::less(*a.key, *b.key);
}

template <class Files, class Listed>
Files filesOf(const std::vector<Listed>& listed) {
  Files files;
  files.reserve(int(listed.size()));
  for (const Listed& entry : listed) files.append(entry.file);
  return files;
}

// A folder of its own under the private temporary folder (under the
// temporary folder when that one is refused): made by mkdtemp, so nobody
// can make it first. Empty when none can be made.
QString makeDownloadBase() {
  QString parent = win32::privateTempFolder();
  if (parent.isEmpty()) parent = QDir::tempPath();
  QByteArray pattern = QFile::encodeName(parent + QStringLiteral("/upnp-XXXXXX"));
  if (!mkdtemp(pattern.data())) return QString();
  return QFile::decodeName(pattern) + QLatin1Char('/');
}

}  // namespace

OrvUPnPFiles::OrvUPnPFiles(QObject* parent, MEDIA_ITEM_TYPE type)
  : QObject(parent), m_controler(new CUPnPControler(this, type)), m_downloader(nullptr) {
  qRegisterMetaType<OrvUPnPFile*>("OrvUPnPFile*");
  // A private folder: nobody else can plant or read files there.
  m_downloadBase = makeDownloadBase();
  if (!m_downloadBase.isEmpty())
    m_tempFolder = m_downloadBase + folderName(type) + QLatin1Char('/');
  if (type == MEDIA_ITEM_VIDEO || type == MEDIA_ITEM_MUSIC || type == MEDIA_ITEM_IMAGE) {
    m_downloader = new BackgroundDownloadFile(this, m_tempFolder);
    m_downloader->Start(this);
  }
}

OrvUPnPFiles::~OrvUPnPFiles() {
  // The downloader hands its items back through the controller's budget.
  if (m_downloader) m_downloader->Stop();
  delete m_controler;
  delete m_downloader;
  clearPhotoFiles();
  for (const QList<OrvUPnPFile*>& batch : m_retired) qDeleteAll(batch);
  if (!m_tempFolder.isEmpty()) QDir().rmdir(m_tempFolder);
  if (!m_downloadBase.isEmpty()) QDir().rmdir(m_downloadBase);
}

void OrvUPnPFiles::LoadUPnPFileList(void* serverHandle, char* objectId) {
  if (m_downloader && m_downloader->isFinished()) m_downloader->Start(this);
  if (m_controler) m_controler->BrowseContent(serverHandle, objectId);
}

void OrvUPnPFiles::CancelLoadingUPnPFiles() {
  if (!m_controler) return;
  m_controler->CancelBrowsing();
  // What the cancelled browse posted before the cancel must not refill the
  // list or end a later browse.
  QCoreApplication::removePostedEvents(this, UPnPFileEvent::kType);
  QCoreApplication::removePostedEvents(this, BrowseEvent::kType);
  if (m_downloader) m_downloader->Stop();
  retirePhotoFiles();
  _RemoveTempFolder();
  emit signal_clear();
}

void OrvUPnPFiles::customEvent(QEvent* event) {
  if (event->type() == UPnPFileEvent::kType) {
    auto* files = static_cast<UPnPFileEvent*>(event);
    const bool hashed = files->m_keyHashes.size() == size_t(files->m_files.size());
    _BrowseContentResult(files->m_files, hashed ? files->m_keyHashes.data() : nullptr);
  } else if (event->type() == BrowseEvent::kType) {
    emit signal_browseFinish();
    qDebug() << "signal_browseFinish";
  } else if (event->type() == ReleaseEvent::type()) {
    auto* release = static_cast<ReleaseEvent*>(event);
    releaseRetired(release->batch, release->rounds);
  }
}

void OrvUPnPFiles::_BrowseContentResult(QList<UPnPFileInfo*>& files,
                                        const std::pair<uint, uint>* keyHashes) {
  // Before any item is listed: the downloader may take one at once.
  if (m_downloader && !files.isEmpty()) _CreateTempFolder();
  size_t added = 0;
  {
    QMutexLocker lock(&m_mutex);
    ListedFiles fresh;
    fresh.reserve(size_t(files.size()));
    // The records are the event's: the contents of each new one are taken
    // and the record freed at once, while it is still in the caches (a
    // large chunk's records are out of them by the time the event goes).
    for (int i = 0; i < files.size(); ++i) {
      UPnPFileInfo* info = files[i];
      const auto hashes = keyHashes
                              ? keyHashes[i]
                              : std::make_pair(UPnPTextHash(info->url), UPnPTextHash(info->id));
      if (m_keys.contains(*info, hashes.first, hashes.second)) continue;
      auto* file = new OrvUPnPFile;
      file->m_fileInfo = std::move(*info);
      delete info;
      files[i] = nullptr;
      m_keys.add(file, hashes.first, hashes.second);
      fresh.push_back(listed(file));
    }
    added = fresh.size();
    _mergePhotoFiles(std::move(fresh));
  }
  if (added > 0 && m_downloader) m_downloader->WakeUp();
}

int OrvUPnPFiles::photoFilesCount() {
  QMutexLocker lock(&m_mutex);
  return int(m_files.size());
}

OrvUPnPFile* OrvUPnPFiles::getPhotoFile(int index) {
  QMutexLocker lock(&m_mutex);
  return index >= 0 && size_t(index) < m_files.size() ? m_files[size_t(index)].file : nullptr;
}

OrvUPnPFile* OrvUPnPFiles::findPhotoFile(QString& url) {
  const int index = getPhotoFileIndex(url);
  return index < 0 ? nullptr : getPhotoFile(index);
}

int OrvUPnPFiles::getPhotoFileIndex(QString& url) {
  QMutexLocker lock(&m_mutex);
  for (size_t i = 0; i < m_files.size(); ++i) {
    if (m_files[i].file->m_fileInfo.url == url) return int(i);
  }
  return -1;
}

OrvUPnPFile* OrvUPnPFiles::findPhotoFileByID(QString id) {
  QMutexLocker lock(&m_mutex);
  const int index = indexOfId(id);
  return index < 0 ? nullptr : m_files[size_t(index)].file;
}

bool OrvUPnPFiles::addPhotoFile(OrvUPnPFile* file) {
  QMutexLocker lock(&m_mutex);
  if (_isSameFile(file)) return false;
  auto* stored = new OrvUPnPFile(*file);
  m_keys.add(stored);
  const int index = _addPhotoFile(stored);
  emit photoFileAdded(index, stored);
  return true;
}

// A thumbnail that does not fit the browse's byte budget is not kept.
bool OrvUPnPFiles::updatePhotoFile(OrvUPnPFile* file) {
  const qint64 pictures = file ? file->pictureBytes() : 0;
  if (pictures > 0 && m_controler && !m_controler->KeepBytes(pictures)) file->dropPictures();
  const int index = _updatePhotoFile(file);
  emit photoFileUpdated(index, getPhotoFile(index));
  return true;
}

bool OrvUPnPFiles::deletePhotoFile(OrvUPnPFile* file) {
  _deletePhotoFile(file);
  emit photoFileDeleted(file);
  return true;
}

void OrvUPnPFiles::lockBuffer() { m_mutex.lock(); }

void OrvUPnPFiles::unlockBuffer() { m_mutex.unlock(); }

void OrvUPnPFiles::copyBuffer(QVector<OrvUPnPFile*>& buffer) {
  buffer = filesOf<QVector<OrvUPnPFile*>>(m_files);
}

void OrvUPnPFiles::copyBuffer(QList<OrvUPnPFile*>& buffer) {
  buffer = filesOf<QList<OrvUPnPFile*>>(m_files);
}

QStringList OrvUPnPFiles::getAllPhotoFilesTagList() { return QStringList(); }

// From where the last search stopped: a download pass over the list reads
// each item once, not the whole list before it once per item.
OrvUPnPFile* OrvUPnPFiles::GetNextFileToDO() {
  QMutexLocker lock(&m_mutex);
  while (m_nextToDo < m_files.size() && m_files[m_nextToDo].file->m_fileInfo.done) ++m_nextToDo;
  if (m_nextToDo == m_files.size()) return nullptr;
  if (m_downloader) m_downloader->WakeUp();
  return new OrvUPnPFile(*m_files[m_nextToDo].file);
}

void OrvUPnPFiles::notDoneAt(size_t index) { m_nextToDo = std::min(m_nextToDo, index); }

void OrvUPnPFiles::clearPhotoFiles() {
  {
    QMutexLocker lock(&m_mutex);
    for (const Listed& entry : m_files) delete entry.file;
    m_files.clear();
    m_keys.clear();
    m_rankSpace = UPnPTitleOrder::newRankSpace();
    m_titlesInOrder = true;
    m_nextToDo = 0;
  }
  _RemoveTempFolder();
}

void OrvUPnPFiles::retirePhotoFiles() {
  QMutexLocker lock(&m_mutex);
  // Signals already on their way (queued, or passed on by a view through a
  // queued connection of its own, to any thread) still carry these items:
  // they stay valid as long as the list.
  const quint64 batch = ++m_lastRetired;
  m_retired.insert(batch, filesOf<QList<OrvUPnPFile*>>(m_files));
  ListedFiles().swap(m_files);
  m_keys.clear();
  m_rankSpace = UPnPTitleOrder::newRankSpace();
  m_titlesInOrder = true;
  m_nextToDo = 0;
  QCoreApplication::postEvent(this, new ReleaseEvent(batch, kRetireRounds), Qt::LowEventPriority);
}

void OrvUPnPFiles::releaseRetired(quint64 batch, int rounds) {
  if (rounds > 1) {
    QCoreApplication::postEvent(this, new ReleaseEvent(batch, rounds - 1), Qt::LowEventPriority);
    return;
  }
  QList<OrvUPnPFile*> files;
  {
    QMutexLocker lock(&m_mutex);
    files = m_retired.take(batch);
  }
  qDeleteAll(files);
}

// One chunk goes in with one pass over the list instead of one insertion
// (and one move of the list's tail) per item: a large folder stays linear.
// The order is the one that adding the items one by one gives: among equal
// titles the last stored item stays last, and the items added before it
// keep their order; a title new to the list keeps its first item last.
// photoFileAdded is emitted from the front, so each index is where the
// item stands once the items before it are in.
// The merge is done in the list itself: a large folder allocates its list
// only when it outgrows it (by doubling), and writes its entries over the
// memory it has just read.
void OrvUPnPFiles::_mergePhotoFiles(ListedFiles fresh) {
  if (fresh.empty()) return;
  AddedAt addedAt;
  addedAt.reserve(fresh.size());
  viewalgo::mergeAsIfAddedOneByOneInPlace(
      m_files, std::move(fresh), byTitle<Listed>,
      [&addedAt](const viewalgo::FreshPlace& place) { addedAt.push_back(place); });
  rankNewKeys(addedAt, true);
  notDoneAt(size_t(addedAt.front().index));
  for (const viewalgo::FreshPlace& added : addedAt)
    emit photoFileAdded(added.index, m_files[size_t(added.index)].file);
}

// The key replaces any the item brought along without ending the views'
// era: the item is new to every view.
OrvUPnPFiles::Listed OrvUPnPFiles::listed(OrvUPnPFile* file) const {
  auto key = std::make_shared<UPnPTitleKey>(m_titleOrder.keyOf(file->m_fileInfo.title));
  static_cast<UPnPTitleKeyRef::Base&>(file->m_titleKey) = key;
  return Listed{file, key.get(), 0};
}

int OrvUPnPFiles::_addPhotoFile(OrvUPnPFile* file) {
  Listed entry = listed(file);
  const int index = viewalgo::insertPosition(m_files, entry, byTitle<Listed>);
  m_files.insert(m_files.begin() + index, std::move(entry));
  rankNewKeys(AddedAt{{index, true, true}}, false);
  notDoneAt(size_t(index));
  return index;
}

// Runs of new items between consecutive ranked stored items, each ranked
// on its own.
void OrvUPnPFiles::rankNewKeys(const AddedAt& added, bool merged) {
  std::ptrdiff_t lower = -1;
  size_t scan = 0;
  for (size_t first = 0; first < added.size();) {
    for (; scan < size_t(added[first].index); ++scan) {
      if (m_files[scan].rank) lower = std::ptrdiff_t(scan);
    }
    size_t last = first + 1;
    std::ptrdiff_t upper = -1;
    for (size_t at = size_t(added[first].index) + 1; at < m_files.size(); ++at) {
      if (last < added.size() && size_t(added[last].index) == at) {
        ++last;
      } else if (m_files[at].rank) {
        upper = std::ptrdiff_t(at);
        break;
      }
    }
    rankRun(added, first, last, lower, upper, merged);
    first = last;
    scan = upper >= 0 ? size_t(upper) : m_files.size();
  }
}

namespace {

// Between two ranked neighbours the new ranks spread evenly; at either end
// of the list they leave this step, room for billions of items more.
constexpr quint64 kEndRankStep = quint64(1) << 32;
constexpr quint64 kNoUpperRank = ~quint64(0);

}  // namespace

// New items equal to a neighbour take its rank; each other group of equal
// titles takes a rank of its own, strictly between. While the stored
// titles are in order, a merge has placed the run between its neighbours
// and only a group with equal stored items can equal one; otherwise the
// run is checked against them. When they do not bound it (a title changed
// in place breaks the order the merge relies on) or no rank is left
// between them, the run stays unranked: its items then compare by their
// keys.
void OrvUPnPFiles::rankRun(const AddedAt& added, size_t first, size_t last, std::ptrdiff_t lower,
                           std::ptrdiff_t upper, bool merged) {
  const Listed* below = lower >= 0 ? &m_files[size_t(lower)] : nullptr;
  const Listed* above = upper >= 0 ? &m_files[size_t(upper)] : nullptr;
  const Listed& lowest = m_files[size_t(added[first].index)];
  const Listed& highest = m_files[size_t(added[last - 1].index)];
  const quint64 lo = below ? below->rank : 0;
  const quint64 hi = above ? above->rank : kNoUpperRank;
  if (lo > hi) return;
  const bool placed = merged && m_titlesInOrder;
  bool lowestIsBelow = false;
  bool highestIsAbove = false;
  if (below && (!placed || added[first].equalsStored)) {
    if (!placed && byTitle(lowest, *below)) return;
    lowestIsBelow = !byTitle(*below, lowest);
  }
  if (above && (!placed || added[last - 1].equalsStored)) {
    if (!placed && byTitle(*above, highest)) return;
    highestIsAbove = !byTitle(highest, *above);
  }
  size_t groups = 1;
  for (size_t i = first + 1; i < last; ++i) groups += added[i].beginsGroup ? 1 : 0;
  const bool equalToBoth = groups == 1 && lowestIsBelow && highestIsAbove;
  if (equalToBoth && lo != hi) return;
  // The groups that need ranks of their own.
  const size_t fresh =
      equalToBoth ? 0 : groups - (lowestIsBelow ? 1 : 0) - (highestIsAbove ? 1 : 0);
  const quint64 span = hi - lo;
  if (fresh > 0 && span <= quint64(fresh)) return;
  quint64 step = fresh > 0 ? span / (quint64(fresh) + 1) : 0;
  if (!below || !above) step = std::min(step, kEndRankStep);
  quint64 next = lo + step;
  if (!below && above) next = hi - step * quint64(fresh);
  if (!below && !above) next = (quint64(1) << 63) - step * quint64(fresh / 2);
  size_t group = 0;
  quint64 rank = 0;
  for (size_t i = first; i < last; ++i) {
    if (i == first || added[i].beginsGroup) {
      const bool isFirst = i == first;
      if (!isFirst) ++group;
      if (isFirst && lowestIsBelow) {
        rank = lo;
      } else if (group == groups - 1 && highestIsAbove) {
        rank = hi;
      } else {
        rank = next;
        next += step;
      }
    }
    Listed& entry = m_files[size_t(added[i].index)];
    entry.rank = rank;
    entry.key->rank = rank;
    entry.key->rankSpace = m_rankSpace;
  }
}

int OrvUPnPFiles::_updatePhotoFile(OrvUPnPFile* file) {
  QMutexLocker lock(&m_mutex);
  const int index = indexOfId(file->m_fileInfo.id);
  if (index < 0) return -1;
  Listed& entry = m_files[size_t(index)];
  m_keys.remove(entry.file, m_files);
  // A title left as it was keeps its key (and rank): downloads update
  // every item, and views keep comparing it by its rank.
  const bool sameTitle = entry.key->title == file->m_fileInfo.title;
  if (sameTitle && file->m_titleKey.get() != entry.key) {
    OrvUPnPFile update(*file);
    static_cast<UPnPTitleKeyRef::Base&>(update.m_titleKey) = entry.file->m_titleKey;
    *entry.file = update;
  } else {
    *entry.file = *file;
  }
  m_keys.add(entry.file);
  if (!entry.file->m_fileInfo.done) notDoneAt(size_t(index));
  // Not moved: the list keeps its order as it was, but later items are
  // placed against the new title, as they always were. Its key is not
  // ranked: it may stand out of order.
  if (!sameTitle) {
    m_titlesInOrder = false;
    auto key = std::make_shared<UPnPTitleKey>(m_titleOrder.keyOf(entry.file->m_fileInfo.title));
    entry.file->m_titleKey = key;
    entry = Listed{entry.file, key.get(), 0};
  }
  return index;
}

int OrvUPnPFiles::_deletePhotoFile(OrvUPnPFile* file) {
  QMutexLocker lock(&m_mutex);
  const int index = indexOfId(file->m_fileInfo.id);
  if (index < 0) return -1;
  m_keys.remove(m_files[size_t(index)].file, m_files);
  m_files.erase(m_files.begin() + index);
  if (size_t(index) < m_nextToDo) --m_nextToDo;
  return index;
}

int OrvUPnPFiles::indexOfId(const QString& id) const {
  const OrvUPnPFile* holder = m_keys.ids.holderOf(id);
  if (!holder) return -1;
  if (m_nextToDo < m_files.size() && m_files[m_nextToDo].file == holder) return int(m_nextToDo);
  auto first = m_files.begin();
  auto last = m_files.end();
  const UPnPTitleKey* key = holder->m_titleKey.get();
  if (m_titlesInOrder && key) {
    first = std::lower_bound(first, last, key, [](const Listed& entry, const UPnPTitleKey* probe) {
      return UPnPTitleOrder::less(*entry.key, *probe);
    });
  }
  const auto isHolder = [holder](const Listed& entry) { return entry.file == holder; };
  auto found = std::find_if(first, last, isHolder);
  if (found != last) return int(found - m_files.begin());
  found = std::find_if(m_files.begin(), first, isHolder);
  return found == first ? -1 : int(found - m_files.begin());
}

bool OrvUPnPFiles::_isSameFile(OrvUPnPFile* file) {
  return file && m_keys.contains(file->m_fileInfo);
}

bool OrvUPnPFiles::sortByFileNameAscending(const OrvUPnPFile* a, const OrvUPnPFile* b) {
  return !a || !b || QString::localeAwareCompare(a->m_fileInfo.title, b->m_fileInfo.title) < 0;
}

void OrvUPnPFiles::Keys::add(OrvUPnPFile* file) {
  add(file, UPnPTextHash(file->m_fileInfo.url), UPnPTextHash(file->m_fileInfo.id));
}

void OrvUPnPFiles::Keys::add(OrvUPnPFile* file, uint urlHash, uint idHash) {
  urls.add(file, urlHash);
  ids.add(file, idHash);
}

void OrvUPnPFiles::Keys::remove(const OrvUPnPFile* file, const ListedFiles& stored) {
  urls.remove(file, stored);
  ids.remove(file, stored);
}

bool OrvUPnPFiles::Keys::contains(const UPnPFileInfo& info) const {
  return contains(info, UPnPTextHash(info.url), UPnPTextHash(info.id));
}

bool OrvUPnPFiles::Keys::contains(const UPnPFileInfo& info, uint urlHash, uint idHash) const {
  return urls.contains(info.url, urlHash) || ids.contains(info.id, idHash);
}

void OrvUPnPFiles::Keys::clear() {
  urls.clear();
  ids.clear();
}

const QString& OrvUPnPFiles::TextCounts::textOf(const OrvUPnPFile* file) const {
  return file->m_fileInfo.*m_field;
}

// Open addressing with linear probing, at most three quarters full.
int OrvUPnPFiles::TextCounts::find(const QString& text, uint hash, int* free) const {
  if (m_slots.empty()) {
    if (free) *free = -1;
    return -1;
  }
  const size_t mask = m_slots.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& slot = m_slots[i];
    if (slot.count == 0) {
      if (free) *free = int(i);
      return -1;
    }
    if (slot.hash == hash && textOf(slot.holder) == text) return int(i);
  }
}

void OrvUPnPFiles::TextCounts::add(OrvUPnPFile* holder, uint hash) {
  if (size_t(m_used + 1) * 4 > m_slots.size() * 3) grow();
  int free = -1;
  const int slot = find(textOf(holder), hash, &free);
  if (slot >= 0) {
    ++m_slots[size_t(slot)].count;
    return;
  }
  m_slots[size_t(free)] = Slot{holder, hash, 1};
  ++m_used;
}

// A text that other items still have passes to one of them when its
// holder goes: only updates and removals get here, which go through the
// list anyway.
void OrvUPnPFiles::TextCounts::remove(const OrvUPnPFile* holder, const ListedFiles& stored) {
  const QString& text = textOf(holder);
  const int found = find(text, UPnPTextHash(text));
  if (found < 0) return;
  Slot& slot = m_slots[size_t(found)];
  if (--slot.count > 0 && slot.holder == holder) {
    const auto other = std::find_if(stored.begin(), stored.end(), [&](const Listed& entry) {
      return entry.file != holder && textOf(entry.file) == text;
    });
    if (other != stored.end()) {
      slot.holder = other->file;
      return;
    }
    slot.count = 0;  // nothing else holds it
  }
  if (slot.count <= 0) erase(found);
}

bool OrvUPnPFiles::TextCounts::contains(const QString& text, uint hash) const {
  return find(text, hash) >= 0;
}

const OrvUPnPFile* OrvUPnPFiles::TextCounts::holderOf(const QString& text) const {
  const int slot = find(text, UPnPTextHash(text));
  return slot < 0 ? nullptr : m_slots[size_t(slot)].holder;
}

void OrvUPnPFiles::TextCounts::clear() {
  std::vector<Slot>().swap(m_slots);
  m_used = 0;
}

// The slots move by their stored hashes: the texts are not read again.
void OrvUPnPFiles::TextCounts::grow() {
  std::vector<Slot> old(std::max<size_t>(16, 2 * m_slots.size()));
  old.swap(m_slots);
  const size_t mask = m_slots.size() - 1;
  for (const Slot& slot : old) {
    if (slot.count == 0) continue;
    size_t i = slot.hash & mask;
    while (m_slots[i].count != 0) i = (i + 1) & mask;
    m_slots[i] = slot;
  }
}

// Frees a slot and moves back the slots after it that would no longer be
// found past the gap, so probes never need markers of removed texts.
void OrvUPnPFiles::TextCounts::erase(int slot) {
  const size_t mask = m_slots.size() - 1;
  size_t gap = size_t(slot);
  for (size_t i = (gap + 1) & mask; m_slots[i].count != 0; i = (i + 1) & mask) {
    const size_t home = m_slots[i].hash & mask;
    // Slot i stays when its home lies cyclically in (gap, i].
    const bool stays = gap < i ? (home > gap && home <= i) : (home > gap || home <= i);
    if (stays) continue;
    m_slots[gap] = m_slots[i];
    gap = i;
  }
  m_slots[gap] = Slot{};
  --m_used;
}

void OrvUPnPFiles::_CreateTempFolder() {
  if (m_tempFolder.isEmpty()) return;
  QDir folder(m_tempFolder);
  if (!folder.exists()) QDir().mkpath(m_tempFolder);
}

void OrvUPnPFiles::_RemoveTempFolder() {
  if (m_tempFolder.isEmpty()) return;
  QDir folder(m_tempFolder);
  if (!folder.exists()) return;
  const QStringList names =
      folder.entryList(QStringList{QStringLiteral("*")}, QDir::Files | QDir::Hidden);
  for (const QString& name : names) folder.remove(name);
}
