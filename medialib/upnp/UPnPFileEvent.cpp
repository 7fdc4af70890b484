#include "UPnPFileEvent.h"

#include <QHash>
#include <QMimeDatabase>
#include <QUrl>

#include "CUPnPControler.h"
#include "CommonFunc.h"

namespace {

QString utf8(const char* text) { return text ? QString::fromUtf8(text) : QString(); }

QStringList utf8List(const char* const* texts, int count) {
  QStringList list;
  for (int i = 0; texts && i < count; ++i) list << utf8(texts[i]);
  return list;
}

// Larger wins by width; when a resource has no width, by height.
bool isLargerImage(const BrowseContentResource& candidate, const BrowseContentResource& chosen) {
  if (candidate.width > 0) return candidate.width > chosen.width;
  return candidate.height > 0 && candidate.height > chosen.height;
}

// The fields of a protocolInfo text: protocol, network, MIME type, extras.
QString protocolField(const char* protocolInfo, int index) {
  return utf8(protocolInfo).section(QLatin1Char(':'), index, index);
}

// Servers offer resized copies of a picture next to the original: their
// URL carries the size as a query, or the extras flag them as converted
// content ("DLNA.ORG_CI=1").
bool isOriginal(const BrowseContentResource& resource) {
  if (QUrl(utf8(resource.url)).hasQuery()) return false;
  const QStringList extras = protocolField(resource.protocolInfo, 3).split(QLatin1Char(';'));
  return !extras.contains(QLatin1String("DLNA.ORG_CI=1"), Qt::CaseInsensitive);
}

bool isBetterImage(const BrowseContentResource& candidate, const BrowseContentResource& chosen) {
  const bool original = isOriginal(candidate);
  if (original != isOriginal(chosen)) return original;
  return isLargerImage(candidate, chosen);
}

// The usual suffixes of the MIME type that protocolInfo names.
QStringList suffixesOfMimeType(const BrowseContentResource& resource) {
  const QString mime = protocolField(resource.protocolInfo, 2);
  QStringList suffixes;
  if (mime.isEmpty()) return suffixes;
  for (const QString& suffix : QMimeDatabase().mimeTypeForName(mime).suffixes())
    suffixes << QLatin1Char('.') + suffix;
  return suffixes;
}

}  // namespace

// Qt hashes a text with the CPU's CRC32 only under a seed other than 0;
// QHash's own random seed keeps texts that a server chose from piling up.
uint UPnPTextHash(const QString& text) {
  static const uint seed = uint(qGlobalQHashSeed()) | 1u;
  return qHash(text, seed);
}

QString UPnPTrimObjectId(const QString& objectId) {
  if (!objectId.contains(QLatin1Char('{'))) return objectId;
  const int end = objectId.indexOf(QLatin1String("}."));
  return end < 0 ? objectId : objectId.left(end + 2);
}

UPnPFileEvent::UPnPFileEvent(CUPnPControler* controller, int value, BrowseContentItem* items,
                             unsigned count, unsigned first, _BrowseContentParams* request,
                             MEDIA_ITEM_TYPE kind)
  : QEvent(kType), m_value(value) {
  for (unsigned i = first; items && i < count; ++i) {
    const BrowseContentItem& item = items[i];
    if (item.containerFlag) {
      if (request && controller && item.objectId)
        controller->BrowseSubFolder(request->serverHandle, request->objectId, item.objectId);
      continue;
    }
    if (item.mediaClass != kind || !item.firstResource) continue;
    const BrowseContentResource* resource = chooseResource(item, kind);
    if (!isSupported(*resource, kind)) continue;
    UPnPFileInfo* record = makeRecord(item, *resource, request);
    m_files.append(record);
    m_keyHashes.emplace_back(UPnPTextHash(record->url), UPnPTextHash(record->id));
  }
}

UPnPFileEvent::~UPnPFileEvent() { qDeleteAll(m_files); }

// The type is the extension of the URL's path or, when that one is not
// supported, one that the MIME type in protocolInfo is known by.
bool UPnPFileEvent::isSupported(const BrowseContentResource& resource, MEDIA_ITEM_TYPE kind) {
  QString extension = GetFileExtension(QUrl(utf8(resource.url)).path());
  if (isSupportedType(extension, kind)) return true;
  for (QString& suffix : suffixesOfMimeType(resource)) {
    if (isSupportedType(suffix, kind)) return true;
  }
  return false;
}

bool UPnPFileEvent::isSupportedType(QString& extension, MEDIA_ITEM_TYPE kind) {
  switch (kind) {
    case MEDIA_ITEM_VIDEO:
      return m_types.isSupportedVideoFile(extension);
    case MEDIA_ITEM_MUSIC:
      return m_types.isSupportedMusicFile(extension);
    case MEDIA_ITEM_IMAGE:
      return m_types.isSupportedImageFile(extension);
    default:
      return false;
  }
}

const BrowseContentResource* UPnPFileEvent::chooseResource(const BrowseContentItem& item,
                                                           MEDIA_ITEM_TYPE kind) {
  const BrowseContentResource* chosen = item.firstResource;
  if (kind != MEDIA_ITEM_IMAGE) return chosen;
  for (const BrowseContentResource* r = chosen->nextResource; r; r = r->nextResource) {
    if (isBetterImage(*r, *chosen)) chosen = r;
  }
  return chosen;
}

UPnPFileInfo* UPnPFileEvent::makeRecord(const BrowseContentItem& item,
                                        const BrowseContentResource& resource,
                                        const _BrowseContentParams* request) {
  auto* info = new UPnPFileInfo();
  info->id = UPnPTrimObjectId(utf8(item.objectId));
  info->artist = utf8(item.artist);
  info->duration = resource.duration;
  info->size = resource.size;
  info->width = resource.width;
  info->height = resource.height;
  if (resource.url) info->url = utf8(resource.url);
  if (resource.protocolInfo) info->protocolInfo = utf8(resource.protocolInfo);
  info->mediaClass = item.mediaClass;
  // 0 is what the agent gives for an item without a date.
  if (item.date != 0) info->date = QDateTime::fromSecsSinceEpoch(item.date, Qt::LocalTime);
  info->title = utf8(item.title);
  if (request) info->serverHandle = request->serverHandle;
  info->albums = utf8List(item.albums, item.albumCount);
  info->genres = utf8List(item.genres, item.genreCount);
  return info;
}
