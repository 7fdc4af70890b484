#include "OrvUPnPFiles.h"

#include <win32/files.h>

#include <QDebug>
#include <QDir>
#include <QMutexLocker>

#include "BackgroundDownloadFile.h"
#include "BrowseEvent.h"
#include "CUPnPControler.h"
#include "UPnPFileEvent.h"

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

}  // namespace

OrvUPnPFiles::OrvUPnPFiles(QObject* parent, MEDIA_ITEM_TYPE type)
    : QObject(parent), m_controler(new CUPnPControler(this, type)), m_downloader(nullptr) {
  qRegisterMetaType<OrvUPnPFile*>("OrvUPnPFile*");
  // A private per-user folder: nobody else can plant or read files there.
  QString base = win32::privateTempFolder();
  if (!base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
  m_tempFolder = base + folderName(type) + QLatin1Char('/');
  if (type == MEDIA_ITEM_VIDEO || type == MEDIA_ITEM_MUSIC || type == MEDIA_ITEM_IMAGE) {
    m_downloader = new BackgroundDownloadFile(this, m_tempFolder);
    m_downloader->Start(this);
  }
}

OrvUPnPFiles::~OrvUPnPFiles() {
  delete m_controler;
  delete m_downloader;
  clearPhotoFiles();
  for (const QList<OrvUPnPFile*>& batch : m_retired) qDeleteAll(batch);
}

void OrvUPnPFiles::LoadUPnPFileList(void* serverHandle, char* objectId) {
  if (m_downloader && m_downloader->isFinished()) m_downloader->Start(this);
  if (m_controler) m_controler->BrowseContent(serverHandle, objectId);
}

void OrvUPnPFiles::CancelLoadingUPnPFiles() {
  if (!m_controler) return;
  m_controler->CancelBrowsing();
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
  for (const UPnPFileInfo* info : files) {
    OrvUPnPFile file;
    file.m_fileInfo = *info;
    if (addPhotoFile(&file)) ++added;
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
  }
  _RemoveTempFolder();
}

void OrvUPnPFiles::retirePhotoFiles() {
  {
    QMutexLocker lock(&m_mutex);
    m_retired.append(m_files);
    m_files.clear();
  }
  // Signals queued to this thread before now still carry these items; the
  // queued call below runs after them.
  QMetaObject::invokeMethod(
      this, [this] { qDeleteAll(m_retired.takeFirst()); }, Qt::QueuedConnection);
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
      *m_files[i] = *file;
      return i;
    }
  }
  return -1;
}

int OrvUPnPFiles::_deletePhotoFile(OrvUPnPFile* file) {
  QMutexLocker lock(&m_mutex);
  for (int i = 0; i < m_files.size(); ++i) {
    if (m_files.at(i)->m_fileInfo.id == file->m_fileInfo.id) {
      m_files.removeAt(i);
      return i;
    }
  }
  return -1;
}

bool OrvUPnPFiles::_isSameFile(OrvUPnPFile* file) {
  for (OrvUPnPFile* stored : m_files) {
    if (stored->IsSameFile(file)) return true;
  }
  return false;
}

void OrvUPnPFiles::_CreateTempFolder() {
  QDir folder(m_tempFolder);
  if (!folder.exists()) QDir().mkpath(m_tempFolder);
}

void OrvUPnPFiles::_RemoveTempFolder() {
  QDir folder(m_tempFolder);
  if (!folder.exists()) return;
  const QStringList names =
      folder.entryList(QStringList{QStringLiteral("*")}, QDir::Files | QDir::Hidden);
  for (const QString& name : names) folder.remove(name);
}

bool OrvUPnPFiles::sortByFileNameAscending(const OrvUPnPFile* a, const OrvUPnPFile* b) {
  return !a || !b || QString::localeAwareCompare(a->m_fileInfo.title, b->m_fileInfo.title) < 0;
}
