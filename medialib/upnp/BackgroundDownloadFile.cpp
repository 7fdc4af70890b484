#include "BackgroundDownloadFile.h"

#include <objbase.h>
#include <windows.h>
#include <win32/wstring.h>

#include <QEventLoop>
#include <QFile>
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
#include "upnp/ManualResetEvent.h"

namespace {

constexpr int kImageBox = 128;
constexpr int kVideoBox = 256;
constexpr int kMaxNameLength = 100;
constexpr int kMaxExtensionLength = 10;
constexpr size_t kThumbnailPathUnits = 520;  // 519 characters and the terminator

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

bool isSuccess(QNetworkReply* reply) {
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  return reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
}

}  // namespace

class BackgroundDownloadFile::Private {
 public:
  std::atomic<OrvUPnPFiles*> owner{nullptr};
  QString folder;
  ManualResetEvent wakeUp;
  QNetworkAccessManager* network = nullptr;  // worker thread only
  qint64 nameCounter = 0;                    // worker thread (and Start)
  QString lastHost;                          // worker thread only
  QString user;                              // credentials of lastHost
  QString password;
  std::atomic_bool stopping{false};  // ends a video read in progress

  void prepareHost(const QUrl& url) {
    if (url.host() == lastHost) return;
    lastHost = url.host();
    user = url.userName();
    password = url.password();
  }

  QNetworkRequest makeRequest(QUrl url) const {
    url.setUserInfo(QString());
    QNetworkRequest request(url);
    request.setRawHeader("HOST", url.host().toUtf8());
    request.setRawHeader("Pragma", "no-cache");
    request.setRawHeader("Cache-Control", "no-cache");
    request.setRawHeader("Connection", "close");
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
  d->owner = owner;
  start(QThread::IdlePriority);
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
  exit(0);
  d->wakeUp.set();
  wait();
  return true;
}

bool BackgroundDownloadFile::WaitForNextFile() { return d->wakeUp.wait(); }

void BackgroundDownloadFile::run() {
  const HRESULT com = CoInitialize(nullptr);
  VideoLibInit();
  d->network = new QNetworkAccessManager();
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
  delete d->network;
  d->network = nullptr;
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

int BackgroundDownloadFile::GetImageFile(OrvUPnPFile* item) {
  if (!d->network) return 1;
  UPnPFileInfo& info = item->m_fileInfo;
  const QUrl url(info.url);
  const QString localPath = d->folder + SafeLocalName(info.title) +
                            QString::number(d->nameCounter++) + safeExtension(url);
  QFile file(localPath);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 1;
  info.localPath = localPath;

  d->prepareHost(url);
  QNetworkReply* reply = d->network->get(d->makeRequest(url));
  QObject::connect(reply, &QNetworkReply::readyRead, [&] { file.write(reply->readAll()); });
  QEventLoop loop;
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  if (!reply->isFinished()) loop.exec();  // Stop's exit(0) ends it as well
  const bool finished = reply->isFinished();
  if (finished) file.write(reply->readAll());
  file.close();
  const bool ok = finished && isSuccess(reply);
  reply->disconnect();
  if (!finished) reply->abort();
  delete reply;

  if (!d->owner.load()) return 0;
  if (!ok) {
    file.remove();
    info.localPath.clear();
    return 1;
  }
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
  info.format = GetFileExtension(info.url).remove(QLatin1Char('.'));
  VideoBasicInfo video;
  if (video.ReadFileWithThumbnail(info.url, kVideoBox, kVideoBox, &d->stopping) < 0) return 1;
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
