// Posted to a browsing list with one chunk of browsed media items, already
// filtered by kind and file type. The conversion runs in the constructor,
// on the agent's thread, and issues a further browse request for every
// folder of the chunk.
#pragma once

#include <QEvent>
#include <QList>

#include <utility>
#include <vector>

#include "MEDIA_ITEM_TYPE.h"
#include "UPnPFileInfo.h"
#include "Yarrowlink.h"
#include "imaging/SupportMediaTypes.h"

class CUPnPControler;

class UPnPFileEvent : public QEvent {
 public:
  static constexpr QEvent::Type kType = QEvent::Type(1101);
  // Converts items[first .. count) (count is one past the chunk's end).
  // request may be null: then folders are skipped and no handle is set.
  UPnPFileEvent(CUPnPControler* controller, int value, BrowseContentItem* items, unsigned count,
                unsigned first, _BrowseContentParams* request, MEDIA_ITEM_TYPE kind);
  // Deletes every record still in the list.
  ~UPnPFileEvent() override;

  int m_value;                   // carried from the answer; unused
  QList<UPnPFileInfo*> m_files;  // owned
  // The UPnPTextHash of each record's url and id, made with the records
  // while their texts are at hand; a list reads them only when there is one
  // pair per record.
  std::vector<std::pair<uint, uint>> m_keyHashes;
  SupportMediaTypes m_types;

 private:
  UPnPFileEvent(const UPnPFileEvent&) = delete;
  UPnPFileEvent& operator=(const UPnPFileEvent&) = delete;

  bool isSupported(const BrowseContentResource& resource, MEDIA_ITEM_TYPE kind);
  bool isSupportedType(QString& extension, MEDIA_ITEM_TYPE kind);
  static const BrowseContentResource* chooseResource(const BrowseContentItem& item,
                                                     MEDIA_ITEM_TYPE kind);
  static UPnPFileInfo* makeRecord(const BrowseContentItem& item,
                                  const BrowseContentResource& resource,
                                  const _BrowseContentParams* request);
};

// The object id as the list keeps it: cut after the first "}." when the id
// also holds a "{".
QString UPnPTrimObjectId(const QString& objectId);

// The hash that the browsed list finds urls and ids by.
uint UPnPTextHash(const QString& text);
