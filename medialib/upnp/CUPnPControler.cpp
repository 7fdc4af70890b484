#include "CUPnPControler.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

#include <atomic>
#include <cstring>

#include "BrowseEvent.h"
#include "ServerEvent.h"
#include "UPnPFileEvent.h"

namespace {

// Guards the counts and the set of live controllers. Callbacks test the
// set under this lock, so a destroyed controller is never called back.
QMutex& countLock() {
  static QMutex lock;
  return lock;
}

int g_controllers = 0;               // guarded by countLock()
int g_issued = 0;                    // guarded by countLock()
int g_answered = 0;                  // guarded by countLock()
QSet<const CUPnPControler*> g_live;  // guarded by countLock()
std::atomic_bool g_serverNotify{false};
std::atomic_int g_maxBrowseObjects{CUPnPControler::kMaxBrowseObjects};
std::atomic_int g_maxBrowseRequests{CUPnPControler::kMaxBrowseRequests};
std::atomic<qint64> g_browseByteBudget{CUPnPControler::kBrowseByteBudget};

constexpr unsigned kChunk = 5000;

qint64 textBytes(const char* text) { return text ? 2 * qint64(std::strlen(text)) : 0; }

// What one browsed item comes to in the list: its record and entry, and
// its texts as UTF-16 (no fewer units than the UTF-8 bytes).
qint64 bytesOf(const BrowseContentItem& item) {
  constexpr qint64 kRecordBytes = 1024;
  qint64 bytes =
      kRecordBytes + textBytes(item.objectId) + textBytes(item.title) + textBytes(item.artist);
  for (int i = 0; item.genres && i < item.genreCount; ++i) bytes += textBytes(item.genres[i]);
  for (int i = 0; item.albums && i < item.albumCount; ++i) bytes += textBytes(item.albums[i]);
  for (const BrowseContentResource* r = item.firstResource; r; r = r->nextResource)
    bytes += textBytes(r->url) + textBytes(r->protocolInfo);
  return bytes;
}

const char* criteriaFor(MEDIA_ITEM_TYPE kind) {
  switch (kind) {
    case MEDIA_ITEM_VIDEO:
      return "upnp:class derivedfrom \"object.item.videoItem\"";
    case MEDIA_ITEM_MUSIC:
      return "upnp:class derivedfrom \"object.item.audioItem\"";
    case MEDIA_ITEM_IMAGE:
      return "upnp:class derivedfrom \"object.item.imageItem\"";
    default:
      return nullptr;
  }
}

}  // namespace

CUPnPControler::CUPnPControler(QObject* owner, MEDIA_ITEM_TYPE kind)
  : m_owner(owner), m_kind(kind) {
  QMutexLocker lock(&countLock());
  ++g_controllers;
  g_issued = 0;
  g_answered = 0;
  g_live.insert(this);
}

CUPnPControler::~CUPnPControler() {
  bool last = false;
  {
    QMutexLocker lock(&countLock());
    g_live.remove(this);
    last = --g_controllers == 0;
  }
  // Waits for a callback of ours that already passed the live test.
  yrlCancelBrowsingContent(this);
  if (last) {
    yrlCancelBrowsingContent(nullptr);
    yrlUninitialize();
  }
  if (m_owner) {
    QCoreApplication::removePostedEvents(m_owner, ServerEvent::kType);
    QCoreApplication::removePostedEvents(m_owner, UPnPFileEvent::kType);
  }
}

void CUPnPControler::EnableServerNotify(bool on) { g_serverNotify = on; }

void CUPnPControler::SetBrowseLimits(int maxObjects, int maxRequests) {
  g_maxBrowseObjects = qMax(1, maxObjects);
  g_maxBrowseRequests = qMax(1, maxRequests);
}

void CUPnPControler::SetBrowseByteBudget(qint64 bytes) {
  g_browseByteBudget = qMax<qint64>(1, bytes);
}

unsigned CUPnPControler::objectRoomLocked() const {
  if (m_budgetMet) return 0;
  return unsigned(qMax(0, g_maxBrowseObjects - m_browseObjects));
}

unsigned CUPnPControler::takeByteRoomLocked(const BrowseContentItem* items, unsigned count) {
  for (unsigned i = 0; items && i < count; ++i) {
    const bool dropped = !items[i].containerFlag && items[i].mediaClass != m_kind;
    const qint64 bytes = dropped ? 0 : bytesOf(items[i]);
    if (m_browseBytes + bytes > g_browseByteBudget) {
      budgetMetLocked();
      return i;
    }
    m_browseBytes += bytes;
  }
  return count;
}

void CUPnPControler::budgetMetLocked() {
  if (m_budgetMet) return;
  m_budgetMet = true;
  qWarning().noquote() << QString("browse stopped: its items hold the byte budget of %1 bytes")
                              .arg(g_browseByteBudget.load());
  // What the requests still gathering would bring is not kept: they end now
  // (each is still answered, later and on the agent's thread).
  yrlEndBrowsingContent(this);
}

bool CUPnPControler::KeepBytes(qint64 bytes) {
  QMutexLocker lock(&countLock());
  if (m_browseBytes + bytes > g_browseByteBudget) {
    budgetMetLocked();
    return false;
  }
  m_browseBytes += bytes;
  return true;
}

int CUPnPControler::issuedBrowses() {
  QMutexLocker lock(&countLock());
  return g_issued;
}

int CUPnPControler::answeredBrowses() {
  QMutexLocker lock(&countLock());
  return g_answered;
}

int CUPnPControler::Initialize() {
  return yrlInitialize("OrvHC", 1, &CUPnPControler::ServerCallback, this);
}

int CUPnPControler::BrowseContent(void* serverHandle, char* objectId) {
  {
    QMutexLocker lock(&countLock());
    // A new browse begins. Its items join those the list holds already, so
    // the byte budget is the list's: it starts again only when the list is
    // emptied (CancelBrowsing).
    if (g_issued == g_answered) {
      m_folderDepths.clear();
      m_browseObjects = 0;
      m_browseRequests = 0;
    }
    m_folderDepths.insert(folderKey(serverHandle, objectId), 0);
  }
  int capabilities = 0;
  yrlGetSearchCapabilities(serverHandle, &capabilities);
  const char* criteria = (capabilities & YRL_SEARCH_CLASS) ? criteriaFor(m_kind) : nullptr;
  return BrowseFolder(serverHandle, objectId, criteria);
}

int CUPnPControler::BrowseFolder(void* serverHandle, const char* objectId, const char* criteria) {
  // The agent gathers no more objects than the browse has room for.
  _BrowseContentParams request{serverHandle, objectId, 0, -1, 0, 0, criteria};
  {
    QMutexLocker lock(&countLock());
    ++g_issued;
    ++m_browseRequests;
    request.requestedCount = int32_t(qMax(1u, objectRoomLocked()));
  }
  const int result = yrlBrowseServerContent(&CUPnPControler::BrowseCallback, this, &request, 0);
  if (result != YRL_OK) {
    QMutexLocker lock(&countLock());
    --g_issued;
    postBrowseEventIfBalanced();
  }
  return result;
}

int CUPnPControler::BrowseSubFolder(void* serverHandle, const char* parentId,
                                    const char* objectId) {
  {
    QMutexLocker lock(&countLock());
    const FolderKey key = folderKey(serverHandle, objectId);
    if (m_folderDepths.contains(key)) return YRL_OK;
    if (m_browseRequests >= g_maxBrowseRequests || objectRoomLocked() == 0) return YRL_OK;
    const int depth = m_folderDepths.value(folderKey(serverHandle, parentId), 0) + 1;
    if (depth > kMaxFolderDepth) return YRL_OK;
    m_folderDepths.insert(key, depth);
  }
  return BrowseFolder(serverHandle, objectId, nullptr);
}

CUPnPControler::FolderKey CUPnPControler::folderKey(void* serverHandle, const char* objectId) {
  return FolderKey(quintptr(serverHandle), QByteArray(objectId ? objectId : ""));
}

int CUPnPControler::CancelBrowsing() {
  const int result = yrlCancelBrowsingContent(nullptr);
  // No callback of a cancelled request runs any more: nothing that was
  // issued will be answered.
  QMutexLocker lock(&countLock());
  g_issued = 0;
  g_answered = 0;
  m_folderDepths.clear();
  m_browseObjects = 0;
  m_browseRequests = 0;
  m_browseBytes = 0;
  m_budgetMet = false;
  return result;
}

int CUPnPControler::ServerCallback(UPnPDeviceInfo* device, int added, void* context) {
  if (!g_serverNotify || !context) return 0;
  auto* controller = static_cast<CUPnPControler*>(context);
  QMutexLocker lock(&countLock());
  if (g_live.contains(controller) && controller->m_owner)
    QCoreApplication::postEvent(controller->m_owner, new ServerEvent(device, added));
  return 0;
}

int CUPnPControler::BrowseCallback(int error, int value, BrowseContentItem* items, unsigned count,
                                   int fifth, _BrowseContentParams* request, void* context) {
  if (!context) return 0;
  auto* controller = static_cast<CUPnPControler*>(context);
  {
    QMutexLocker lock(&countLock());
    if (!g_live.contains(controller)) return 0;
  }
  // Still alive here: its destructor's cancel waits for this callback.
  controller->OnBrowseResult(error, value, items, count, fifth, request);
  return 0;
}

void CUPnPControler::OnBrowseResult(int error, int value, BrowseContentItem* items, unsigned count,
                                    int /*fifth*/, _BrowseContentParams* request) {
  qDebug() << QString("file count = %1").arg(count);
  {
    QMutexLocker lock(&countLock());
    count = qMin(count, objectRoomLocked());
    if (error == 0) count = takeByteRoomLocked(items, count);
    m_browseObjects += int(count);
  }
  if (error == 0 && m_owner) {
    for (unsigned first = 0; first < count; first += kChunk) {
      const unsigned n = qMin(kChunk, count - first);
      QCoreApplication::postEvent(
          m_owner, new UPnPFileEvent(this, value, items, first + n, first, request, m_kind));
    }
  }
  // The answer is counted only now, after the folders of this answer were
  // issued, and tested in the same section: exactly one BrowseEvent.
  QMutexLocker lock(&countLock());
  ++g_answered;
  postBrowseEventIfBalanced();
}

void CUPnPControler::postBrowseEventIfBalanced() {
  if (g_issued == g_answered && m_owner) QCoreApplication::postEvent(m_owner, new BrowseEvent());
}
