#include "UPnPFileEvent.h"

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

}  // namespace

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
        controller->BrowseFolder(request->serverHandle, item.objectId, nullptr);
      continue;
    }
    if (item.mediaClass != kind || !item.firstResource) continue;
    const BrowseContentResource* resource = chooseResource(item, kind);
    if (!isSupported(utf8(resource->url), kind)) continue;
    m_files.append(makeRecord(item, *resource, request));
  }
}

UPnPFileEvent::~UPnPFileEvent() { qDeleteAll(m_files); }

bool UPnPFileEvent::isSupported(const QString& url, MEDIA_ITEM_TYPE kind) {
  QString extension = GetFileExtension(url);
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
    if (isLargerImage(*r, *chosen)) chosen = r;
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
  info->date = QDateTime::fromSecsSinceEpoch(item.date, Qt::LocalTime);
  info->title = utf8(item.title);
  if (request) info->serverHandle = request->serverHandle;
  info->albums = utf8List(item.albums, item.albumCount);
  info->genres = utf8List(item.genres, item.genreCount);
  return info;
}
