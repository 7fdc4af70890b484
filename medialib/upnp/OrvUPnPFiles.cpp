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

// Bisection over the stored items: equal titles place the new item just
// before the last of them, a larger one goes last.
int insertPosition(const QList<OrvUPnPFile*>& files, const OrvUPnPFile* file,
                   bool (*less)(const OrvUPnPFile*, const OrvUPnPFile*)) {
  qint64 lo = 0;
  qint64 hi = qint64(files.size()) - 1;
  if (hi < 0) return 0;
  qint64 mid = (lo + hi + 1) / 2;
  while (lo != hi) {
    if (less(file, files.at(int(mid))))
      hi = mid - 1;
    else
      lo = mid;
    mid = (lo + hi + 1) / 2;
  }
  return less(files.at(int(mid)), file) ? int(mid) + 1 : int(mid);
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
  if (!m_downloadBase.isEmpty()) m_tempFolder = m_downloadBase + folderName(type) + QLatin1Char('/');
  if (type == MEDIA_ITEM_VIDEO || type == MEDIA_ITEM_MUSIC || type == MEDIA_ITEM_IMAGE) {
    m_downloader = new BackgroundDownloadFile(this, m_tempFolder);
    m_downloader->Start(this);
  }
}

OrvUPnPFiles::~OrvUPnPFiles() {
  delete m_controler;
  delete m_downloader;
  clearPhotoFiles();
  qDeleteAll(m_retired);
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
    _BrowseContentResult(unsigned(files->m_value), files->m_files, nullptr);
  } else if (event->type() == BrowseEvent::kType) {
    emit signal_browseFinish();
    qDebug() << "signal_browseFinish";
  }
}

void OrvUPnPFiles::_BrowseContentResult(unsigned, QList<UPnPFileInfo*> files,
                                        _BrowseContentParams*) {
  int added = 0;
  {
    QMutexLocker lock(&m_mutex);
    QList<OrvUPnPFile*> fresh;
    for (const UPnPFileInfo* info : files) {
      OrvUPnPFile file;
      file.m_fileInfo = *info;
      if (_isSameFile(&file)) continue;
      fresh << new OrvUPnPFile(file);
      m_keys.add(fresh.last()->m_fileInfo);
    }
    added = fresh.size();
    _mergePhotoFiles(fresh);
  }
  if (added > 0 && m_downloader) {
    _CreateTempFolder();
    m_downloader->WakeUp();
  }
}

int OrvUPnPFiles::photoFilesCount() {
  QMutexLocker lock(&m_mutex);
  return m_files.size();
}

OrvUPnPFile* OrvUPnPFiles::getPhotoFile(int index) {
  QMutexLocker lock(&m_mutex);
  return index >= 0 && index < m_files.size() ? m_files.at(index) : nullptr;
}

OrvUPnPFile* OrvUPnPFiles::findPhotoFile(QString& url) {
  const int index = getPhotoFileIndex(url);
  return index < 0 ? nullptr : getPhotoFile(index);
}

int OrvUPnPFiles::getPhotoFileIndex(QString& url) {
  QMutexLocker lock(&m_mutex);
  for (int i = 0; i < m_files.size(); ++i) {
    if (m_files.at(i)->m_fileInfo.url == url) return i;
  }
  return -1;
}

OrvUPnPFile* OrvUPnPFiles::findPhotoFileByID(QString id) {
  QMutexLocker lock(&m_mutex);
  for (OrvUPnPFile* file : m_files) {
    if (file->m_fileInfo.id == id) return file;
  }
  return nullptr;
}

bool OrvUPnPFiles::addPhotoFile(OrvUPnPFile* file) {
  QMutexLocker lock(&m_mutex);
  if (_isSameFile(file)) return false;
  auto* stored = new OrvUPnPFile(*file);
  m_keys.add(stored->m_fileInfo);
  const int index = _addPhotoFile(stored);
  emit photoFileAdded(index, stored);
  return true;
}

bool OrvUPnPFiles::updatePhotoFile(OrvUPnPFile* file) {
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

void OrvUPnPFiles::copyBuffer(QVector<OrvUPnPFile*>& buffer) { buffer = m_files.toVector(); }

void OrvUPnPFiles::copyBuffer(QList<OrvUPnPFile*>& buffer) { buffer = m_files; }

QStringList OrvUPnPFiles::getAllPhotoFilesTagList() { return QStringList(); }

OrvUPnPFile* OrvUPnPFiles::GetNextFileToDO() {
  QMutexLocker lock(&m_mutex);
  for (OrvUPnPFile* file : m_files) {
    if (!file->m_fileInfo.done) {
      if (m_downloader) m_downloader->WakeUp();
      return new OrvUPnPFile(*file);
    }
  }
  return nullptr;
}

void OrvUPnPFiles::clearPhotoFiles() {
  {
    QMutexLocker lock(&m_mutex);
    qDeleteAll(m_files);
    m_files.clear();
    m_keys.clear();
  }
  _RemoveTempFolder();
}

void OrvUPnPFiles::retirePhotoFiles() {
  QMutexLocker lock(&m_mutex);
  // Signals already on their way (queued, or passed on by a view through a
  // queued connection of its own, to any thread) still carry these items:
  // they stay valid as long as the list.
  m_retired.append(m_files);
  m_files.clear();
  m_keys.clear();
}

// One chunk goes in with one pass over the list instead of one insertion
// (and one move of the list's tail) per item: a large folder stays linear.
// The order is the one that adding the items one by one gives: among equal
// titles the last stored item stays last, and the items added before it
// keep their order; a title new to the list keeps its first item last.
// photoFileAdded is emitted from the front, so each index is where the
// item stands once the items before it are in.
void OrvUPnPFiles::_mergePhotoFiles(QList<OrvUPnPFile*> fresh) {
  if (fresh.isEmpty()) return;
  auto less = [](const OrvUPnPFile* a, const OrvUPnPFile* b) {
    return QString::localeAwareCompare(a->m_fileInfo.title, b->m_fileInfo.title) < 0;
  };
  QVector<int> addedAt;  // indexes in the merged list, ascending
  m_files = viewalgo::mergeAsIfAddedOneByOne<OrvUPnPFile*>(m_files, fresh, less,
                                                           [&addedAt](int i) { addedAt << i; })
                .toList();
  for (int index : addedAt) emit photoFileAdded(index, m_files.at(index));
}

int OrvUPnPFiles::_addPhotoFile(OrvUPnPFile* file) {
  const int index = insertPosition(m_files, file, &OrvUPnPFiles::sortByFileNameAscending);
  m_files.insert(index, file);
  return index;
}

int OrvUPnPFiles::_updatePhotoFile(OrvUPnPFile* file) {
  QMutexLocker lock(&m_mutex);
  for (int i = 0; i < m_files.size(); ++i) {
    if (m_files.at(i)->m_fileInfo.id == file->m_fileInfo.id) {
      m_keys.remove(m_files.at(i)->m_fileInfo);
      *m_files[i] = *file;
      m_keys.add(m_files.at(i)->m_fileInfo);
      return i;
    }
  }
  return -1;
}

int OrvUPnPFiles::_deletePhotoFile(OrvUPnPFile* file) {
  QMutexLocker lock(&m_mutex);
  for (int i = 0; i < m_files.size(); ++i) {
    if (m_files.at(i)->m_fileInfo.id == file->m_fileInfo.id) {
      m_keys.remove(m_files.at(i)->m_fileInfo);
      m_files.removeAt(i);
      return i;
    }
  }
  return -1;
}

bool OrvUPnPFiles::_isSameFile(OrvUPnPFile* file) { return file && m_keys.contains(file->m_fileInfo); }

void OrvUPnPFiles::Keys::add(const UPnPFileInfo& info) {
  ++urls[info.url];
  ++ids[info.id];
}

void OrvUPnPFiles::Keys::remove(const UPnPFileInfo& info) {
  if (--urls[info.url] <= 0) urls.remove(info.url);
  if (--ids[info.id] <= 0) ids.remove(info.id);
}

bool OrvUPnPFiles::Keys::contains(const UPnPFileInfo& info) const {
  return urls.contains(info.url) || ids.contains(info.id);
}

void OrvUPnPFiles::Keys::clear() {
  urls.clear();
  ids.clear();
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

bool OrvUPnPFiles::sortByFileNameAscending(const OrvUPnPFile* a, const OrvUPnPFile* b) {
  return !a || !b || QString::localeAwareCompare(a->m_fileInfo.title, b->m_fileInfo.title) < 0;
}
