#include "BackgroundDownloadFile.h"

#include <objbase.h>
#include <windows.h>
#include <win32/wstring.h>

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include "CommonFunc.h"
#include "OrvUPnPFile.h"
#include "OrvUPnPFiles.h"
#include "Quvex.h"
#include "VideoBasicInfo.h"
#include "VideoLibrary.h"
#include "core/BackgroundPriority.h"
#include "upnp/ManualResetEvent.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {

constexpr int kImageBox = 128;
constexpr int kVideoBox = 256;
constexpr int kMaxNameLength = 100;
constexpr int kMaxExtensionLength = 10;
constexpr size_t kThumbnailPathUnits = 520;  // 519 characters and the terminator
constexpr int kFileNameBytes = 255;          // the file systems' limit for one name

std::atomic_int g_transferLimitMs{30000};
std::atomic<BackgroundDownloadFile::TransferHook> g_transferStarted{nullptr};
// However steadily a picture comes, it comes whole within this time: at
// the least rate alone a picture without a size would take days.
std::atomic_int g_pictureLimitMs{BackgroundDownloadFile::kPictureTimeLimitMs};
// Names tried for one download before it is given up: each taken name
// moves the counter on.
constexpr int kNameAttempts = 1000;
// A picture must come at a least rate: the time limit starts again only
// once this much more has arrived, so a server that trickles a byte now and
// then cannot hold the queue (1 KiB/s at the default limit).
constexpr qint64 kLeastBytesPerPeriod = 32 * 1024;
// A picture's size when its server gives none: larger ones are not fetched.
constexpr qint64 kMaxPictureBytes = 256ll * 1024 * 1024;
// Beyond the size a server gives for a picture, what may still come.
constexpr qint64 kSizeSlackBytes = 4 * 1024 * 1024;
// What a transfer may keep unread in memory.
constexpr qint64 kReadBufferBytes = 256 * 1024;

// Only what a media server serves over HTTP is fetched; a "file:" URL would
// read the local disk.
bool isFetchable(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  return url.isValid() && !url.host().isEmpty() &&
         (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// stem cut (whole characters) so that stem and suffix fit one file name.
QString fitFileName(QString stem, const QString& suffix) {
  const int room = kFileNameBytes - suffix.toUtf8().size();
  while (!stem.isEmpty() && stem.toUtf8().size() > room) {
    stem.chop(stem.size() >= 2 && stem.at(stem.size() - 1).isLowSurrogate() ? 2 : 1);
  }
  return stem + suffix;
}

// Every byte written, or false.
bool writeAll(QFile* file, const QByteArray& bytes) {
  return bytes.isEmpty() || file->write(bytes) == bytes.size();
}

// Sets *cancel when stop becomes true or the time limit passes, whichever
// comes first, for as long as the object lives.
class CancelWatch {
 public:
  CancelWatch(const std::atomic_bool* stop, int limitMs, std::atomic_bool* cancel)
    : m_thread([=] { watch(stop, limitMs, cancel); }) {}
  ~CancelWatch() {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_over = true;
    }
    m_changed.notify_all();
    m_thread.join();
  }

 private:
  void watch(const std::atomic_bool* stop, int limitMs, std::atomic_bool* cancel) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_over && !*stop && std::chrono::steady_clock::now() < end)
      m_changed.wait_for(lock, std::chrono::milliseconds(50));
    if (!m_over) *cancel = true;
  }

  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_over = false;
  std::thread m_thread;  // last: starts once the members above exist
};

// The extension of the URL's path (of the whole URL when the path has none,
// as in "/get?file=a.jpg") with its dot, letters and digits only.
QString safeExtension(const QUrl& url) {
  QString extension = GetFileExtension(url.path());
  if (extension.isEmpty()) extension = GetFileExtension(url.toString(QUrl::RemoveFragment));
  QString safe;
  for (QChar c : extension.mid(1)) {
    if (c.isLetterOrNumber() && c.unicode() < 128) safe += c;
  }
  return safe.isEmpty() ? QString() : QLatin1Char('.') + safe.left(kMaxExtensionLength);
}

// A picture is asked for as it is ("identity"), which also keeps the
// network library from unpacking a compressed answer in memory; one that
// comes encoded all the same is not a picture.
bool isEncoded(QNetworkReply* reply) {
  const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed().toLower();
  return !encoding.isEmpty() && encoding != "identity";
}

bool isSuccess(QNetworkReply* reply) {
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  return reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
}

// One picture to fetch, handed from the worker to the transfer thread.
struct Transfer {
  std::mutex mutex;
  QNetworkRequest request;  // guarded by mutex, as the two below
  QFile* file = nullptr;    // written by the transfer thread while the worker waits
  qint64 maxBytes = 0;
  std::condition_variable changed;
  bool done = false;  // guarded by mutex
  bool ok = false;    // guarded by mutex
};

// Runs the transfers on a thread of its own at normal priority, whatever
// the worker's. The network manager reads on a thread of its own and hands
// the bytes over to the thread of the reply, holding them back beyond the
// reply's read buffer only once it has been told that buffer's size: a
// reply on a thread that gets few turns (the worker at background
// priority, on a busy machine) would take in all that the link brings before its size
// was even set, far beyond the picture's cap.
class Transfers : public QObject {
 public:
  // Fetches into the transfer's file, at most its maxBytes. Not ok when the
  // transfer failed, stalled or came too slowly for the time limit, took
  // longer than the picture time limit, came encoded, was larger than
  // maxBytes, could not be written in full, or was aborted.
  void fetch(Transfer& transfer) {
    QNetworkRequest request;
    QFile* file = nullptr;
    qint64 maxBytes = 0;
    {
      std::lock_guard<std::mutex> lock(transfer.mutex);
      request = transfer.request;
      file = transfer.file;
      maxBytes = transfer.maxBytes;
    }
    if (!m_network) m_network = new QNetworkAccessManager(this);
    QNetworkReply* reply = m_network->get(request);
    reply->setReadBufferSize(kReadBufferBytes);
    m_current = reply;
    bool written = true;
    qint64 received = 0;
    qint64 sincePeriod = 0;
    QTimer stall;
    stall.setSingleShot(true);
    stall.setInterval(g_transferLimitMs.load());
    QObject::connect(&stall, &QTimer::timeout, reply, &QNetworkReply::abort);
    QTimer overall;
    overall.setSingleShot(true);
    QObject::connect(&overall, &QTimer::timeout, reply, &QNetworkReply::abort);
    auto refuse = [&] {
      written = false;
      reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, [&] {
      const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
      if ((length.isValid() && length.toLongLong() > maxBytes) || isEncoded(reply)) refuse();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, [&] {
      const QByteArray bytes = reply->readAll();
      received += bytes.size();
      sincePeriod += bytes.size();
      if (sincePeriod >= kLeastBytesPerPeriod) {
        sincePeriod = 0;
        stall.start();
      }
      if (received > maxBytes || !writeAll(file, bytes)) refuse();
    });
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    stall.start();
    overall.start(g_pictureLimitMs.load());
    if (!reply->isFinished()) loop.exec();
    const bool finished = reply->isFinished();
    if (finished && written) {
      const QByteArray rest = reply->readAll();
      written = received + rest.size() <= maxBytes && writeAll(file, rest);
    }
    const bool ok = finished && written && isSuccess(reply) && file->flush();
    m_current = nullptr;
    reply->disconnect();
    if (!finished) reply->abort();
    delete reply;
    {
      std::lock_guard<std::mutex> lock(transfer.mutex);
      transfer.ok = ok;
      transfer.done = true;
    }
    transfer.changed.notify_all();
  }

  void abortCurrent() {
    if (m_current) m_current->abort();
  }

 private:
  QNetworkAccessManager* m_network = nullptr;  // made on the transfer thread
  QNetworkReply* m_current = nullptr;
};

}  // namespace

class BackgroundDownloadFile::Private {
 public:
  std::atomic<OrvUPnPFiles*> owner{nullptr};
  QString folder;
  ManualResetEvent wakeUp;
  Transfers* transfers = nullptr;  // lives on the transfer thread while run() runs
  qint64 nameCounter = 0;          // worker thread (and Start)
  QString lastHost;                // worker thread only
  QString user;                    // credentials of lastHost
  QString password;
  std::atomic_bool stopping{false};  // ends a transfer or video read in progress
  bool background = false;           // worker thread only
  std::mutex transferMutex;
  std::shared_ptr<Transfer> current;  // the transfer awaited; guarded by transferMutex

  void enterBackground() {
    if (background) return;
    background = true;
    enterBackgroundPriority();
  }

  void prepareHost(const QUrl& url) {
    if (url.host() == lastHost) return;
    lastHost = url.host();
    user = url.userName();
    password = url.password();
  }

  // Fetches url into file, at most maxBytes, on the transfer thread while
  // this thread waits; see Transfers::fetch. A stop ends the transfer.
  bool fetch(const QUrl& url, QFile* file, qint64 maxBytes) {
    prepareHost(url);
    auto transfer = std::make_shared<Transfer>();
    {
      // Handed over under the lock: the transfer thread reads them under it.
      std::lock_guard<std::mutex> lock(transfer->mutex);
      transfer->request = makeRequest(url);
      transfer->file = file;
      transfer->maxBytes = maxBytes;
    }
    {
      std::lock_guard<std::mutex> lock(transferMutex);
      current = transfer;
    }
    Transfers* runner = transfers;
    QMetaObject::invokeMethod(
        runner, [runner, transfer] { runner->fetch(*transfer); }, Qt::QueuedConnection);
    if (TransferHook started = g_transferStarted.load()) started();
    std::unique_lock<std::mutex> lock(transfer->mutex);
    transfer->changed.wait(lock, [&] { return transfer->done || stopping; });
    if (!transfer->done) {
      QMetaObject::invokeMethod(
          runner, [runner] { runner->abortCurrent(); }, Qt::QueuedConnection);
      transfer->changed.wait(lock, [&] { return transfer->done; });
    }
    const bool ok = transfer->ok && !stopping;
    lock.unlock();
    std::lock_guard<std::mutex> hold(transferMutex);
    current.reset();
    return ok;
  }

  // Wakes the wait for the transfer in progress (after stopping is set).
  void wakeTransfer() {
    std::shared_ptr<Transfer> transfer;
    {
      std::lock_guard<std::mutex> lock(transferMutex);
      transfer = current;
    }
    if (!transfer) return;
    { std::lock_guard<std::mutex> lock(transfer->mutex); }
    transfer->changed.notify_all();
  }

  // The usual name (title, counter, extension) when no file has it, or the
  // first free one as the counter goes on: a file is only ever made anew,
  // never one that another item holds opened again.
  bool createLocalFile(const QString& title, const QString& extension, QFile* file) {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
      file->setFileName(folder + LocalFileName(title, nameCounter++, extension));
      if (file->open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
        return true;
      if (!file->exists()) return false;  // not a taken name: the folder refuses
    }
    return false;
  }

  QNetworkRequest makeRequest(QUrl url) const {
    url.setUserInfo(QString());
    QNetworkRequest request(url);
    request.setRawHeader("HOST", url.host().toUtf8());
    request.setRawHeader("Pragma", "no-cache");
    request.setRawHeader("Cache-Control", "no-cache");
    request.setRawHeader("Connection", "close");
    request.setRawHeader("Accept-Encoding", "identity");
    if (!user.isEmpty()) {
      const QByteArray pair = (user + QLatin1Char(':') + password).toUtf8();
      request.setRawHeader("Authorization", "Basic " + pair.toBase64());
    }
    return request;
  }
};

BackgroundDownloadFile::BackgroundDownloadFile(OrvUPnPFiles* owner, QString folder)
  : QThread(nullptr), d(new Private) {
  d->owner = owner;
  d->folder = folder;
}

BackgroundDownloadFile::~BackgroundDownloadFile() { Stop(); }

bool BackgroundDownloadFile::Start(OrvUPnPFiles* owner) {
  if (isRunning()) return false;
  d->nameCounter = 0;
  d->stopping = false;
  d->background = false;
  d->owner = owner;
  start();
  return true;
}

bool BackgroundDownloadFile::WakeUp() {
  d->wakeUp.set();
  return true;
}

bool BackgroundDownloadFile::Stop() {
  // The owner goes first, so a download that the exit below ends is seen as
  // stopped, not as finished.
  d->owner = nullptr;
  d->stopping = true;
  d->wakeTransfer();
  exit(0);
  d->wakeUp.set();
  wait();
  return true;
}

bool BackgroundDownloadFile::WaitForNextFile() { return d->wakeUp.wait(); }

// The transfers run on a thread of their own, made here while this thread
// still runs at normal priority: the network manager's thread, made at its
// first transfer, takes that thread's priority. At a low priority a busy
// machine starves them: transfers would run out their time limit, the
// manager's teardown would give up waiting for its thread and leave it
// behind, and a reply would take in a whole flood before its read buffer
// applied. This thread itself runs at background priority (see
// BackgroundPriority.h) from its first item's end (or its first video
// read) on.
void BackgroundDownloadFile::run() {
  const HRESULT com = CoInitialize(nullptr);
  VideoLibInit();
  QThread transferThread;
  transferThread.setObjectName(QStringLiteral("PictureTransfer"));
  d->transfers = new Transfers;
  d->transfers->moveToThread(&transferThread);
  transferThread.start();
  while (OrvUPnPFiles* owner = d->owner.load()) {
    d->wakeUp.reset();
    if (OrvUPnPFile* file = owner->GetNextFileToDO()) {
      int result = 1;
      switch (file->m_fileInfo.mediaClass) {
        case 3:
          result = GetImageFile(file);
          break;
        case 1:
          result = GetVideoInfo(file);
          break;
        case 2:
          result = GetMusicInfo(file);
          break;
        default:
          break;
      }
      file->m_fileInfo.done = true;
      OrvUPnPFiles* current = d->owner.load();
      if (result != 0 && current) current->updatePhotoFile(file);
      delete file;
      if (result == 0 || !current) break;
    }
    if (!WaitForNextFile()) break;
  }
  if (SUCCEEDED(com)) CoUninitialize();
  VideoLibUninit();
  d->lastHost.clear();
  Transfers* transfers = d->transfers;
  d->transfers = nullptr;
  // The transfers go on their own thread, and only then does this thread end
  // it: a transfer thread that ended itself on this post could destroy its
  // event dispatcher while the post, past queueing the call, still went on
  // to wake that dispatcher.
  QMetaObject::invokeMethod(
      transfers, [transfers] { delete transfers; }, Qt::BlockingQueuedConnection);
  transferThread.quit();
  transferThread.wait();
}

QString BackgroundDownloadFile::SafeLocalName(const QString& title) {
  QString name;
  for (QChar c : title) {
    const bool control =
        c.category() == QChar::Other_Control || c.category() == QChar::Other_Format;
    name += (control || c == QLatin1Char('/') || c == QLatin1Char('\\')) ? QLatin1Char('_') : c;
  }
  while (name.contains(QLatin1String(".."))) name.replace(QLatin1String(".."), QLatin1String("_"));
  name = name.left(kMaxNameLength);
  if (name.startsWith(QLatin1Char('.'))) name[0] = QLatin1Char('_');
  return name.isEmpty() ? QStringLiteral("item") : name;
}

QString BackgroundDownloadFile::LocalFileName(const QString& title, qint64 counter,
                                              const QString& extension) {
  return fitFileName(SafeLocalName(title), QString::number(counter) + extension);
}

void BackgroundDownloadFile::SetTransferTimeLimit(int milliseconds) {
  g_transferLimitMs = milliseconds;
}

void BackgroundDownloadFile::SetPictureTimeLimit(int milliseconds) {
  g_pictureLimitMs = milliseconds;
}

void BackgroundDownloadFile::SetTransferStartedHook(TransferHook hook) { g_transferStarted = hook; }

int BackgroundDownloadFile::GetImageFile(OrvUPnPFile* item) {
  if (!d->transfers) return 1;
  UPnPFileInfo& info = item->m_fileInfo;
  const QUrl url(info.url);
  // Without a private folder there is nowhere safe to write.
  if (!isFetchable(url) || !QDir::isAbsolutePath(d->folder)) return 1;
  QFile file;
  if (!d->createLocalFile(info.title, safeExtension(url), &file)) return 1;
  const QString localPath = file.fileName();
  // The size that the server gives for the picture, with room for a figure
  // that is a little off, or the most we fetch.
  const qint64 maxBytes =
      info.size > 0 ? std::min(kMaxPictureBytes, info.size + info.size / 2 + kSizeSlackBytes)
                    : kMaxPictureBytes;
  const bool ok = d->fetch(url, &file, maxBytes);
  file.close();
  if (!d->owner.load()) return 0;  // stopping: the owner waits for the end
  d->enterBackground();
  if (!ok) {
    file.remove();  // a cut or failed download is no picture
    return 1;
  }
  info.localPath = localPath;
  WCHAR path[kThumbnailPathUnits];
  if (win32::wcopy(path, kThumbnailPathUnits, localPath)) {
    if (HGLOBAL dib = ZqOpenFileThumbnail(path, kImageBox, kImageBox, nullptr, nullptr)) {
      DibToBmpBytes(dib, &item->m_thumbnail);
      GlobalFree(dib);
    }
  }
  return 1;
}

int BackgroundDownloadFile::GetVideoInfo(OrvUPnPFile* item) {
  UPnPFileInfo& info = item->m_fileInfo;
  const QUrl url(info.url);
  info.format = GetFileExtension(url.path()).remove(QLatin1Char('.'));
  if (!isFetchable(url)) return 1;
  d->enterBackground();
  VideoBasicInfo video;
  std::atomic_bool cancel{false};
  HRESULT read = E_ABORT;
  {
    CancelWatch watch(&d->stopping, g_transferLimitMs.load(), &cancel);
    read = video.ReadFileWithThumbnail(info.url, kVideoBox, kVideoBox, &cancel);
  }
  if (read < 0) return 1;
  info.width = video.width;
  info.height = video.height;
  info.duration = video.duration / 1000;
  info.aspectRatioX = video.aspectRatioX;
  info.aspectRatioY = video.aspectRatioY;
  if (!video.artist.isEmpty()) info.artist = video.artist;
  item->setThumbnail(QImage::fromData(video.thumbnail, "BMP"));
  return 2;
}

int BackgroundDownloadFile::GetMusicInfo(OrvUPnPFile*) { return 1; }
