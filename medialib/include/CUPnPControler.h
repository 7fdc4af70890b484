// The layer over the UPnP client agent: starts and ends it, issues browse
// requests and turns its callbacks into events posted to the owner
// (ServerEvent, UPnPFileEvent, BrowseEvent).
//
// Process-wide: the browse counts (reset by every construction) and the
// server-notification switch. A BrowseEvent is posted once the answers
// equal the requests issued.
#pragma once

#include <QHash>
#include <QObject>
#include <QPair>

#include "MEDIA_ITEM_TYPE.h"
#include "Yarrowlink.h"

class CUPnPControler {
 public:
  // owner receives the events and must outlive the controller.
  CUPnPControler(QObject* owner, MEDIA_ITEM_TYPE kind);
  // Cancels this controller's requests and waits for its running callbacks;
  // the last controller also cancels everything and stops the agent. Then
  // the owner's pending ServerEvents and UPnPFileEvents are removed.
  virtual ~CUPnPControler();

  static void EnableServerNotify(bool on);

  // Starts the agent with server notifications to this controller.
  int Initialize();
  // Browses objectId on the server (class criteria when the server allows).
  int BrowseContent(void* serverHandle, char* objectId);
  // Cancels every browse request of the process. The cancelled requests
  // will never be answered, so the counts start again from 0.
  int CancelBrowsing();

  static int ServerCallback(UPnPDeviceInfo* device, int added, void* context);
  static int BrowseCallback(int error, int value, BrowseContentItem* items, unsigned count,
                            int fifth, _BrowseContentParams* request, void* context);

  // One counted request: counted before it is handed to the agent, uncounted
  // when the agent refuses it. Used for the first request and every folder.
  int BrowseFolder(void* serverHandle, const char* objectId, const char* criteria);
  // A folder found inside parentId: browsed once per browse, down to
  // kMaxFolderDepth levels below the folder the browse started from, so a
  // server whose folders list themselves or each other cannot loop.
  int BrowseSubFolder(void* serverHandle, const char* parentId, const char* objectId);

  static constexpr int kMaxFolderDepth = 32;

  // Bounds of one browse (the first request and every folder it finds):
  // objects answered and requests issued. Past either, the browse ends with
  // what it has: no more folders are asked for and further objects are
  // dropped. Generous by default (a library of 100,000 items passes);
  // process-wide.
  static void SetBrowseLimits(int maxObjects, int maxRequests);
  static constexpr int kMaxBrowseObjects = 400000;
  static constexpr int kMaxBrowseRequests = 20000;
  // A third bound, of the list that the browses fill: the bytes its items
  // hold (their texts as they arrive, the thumbnails the downloads keep),
  // whatever number of browses brought them; it starts again when the
  // browsing is cancelled. Once met, the browse ends with what it has, as
  // above, further thumbnails are not kept, and a warning says so. The
  // budget's size is process-wide.
  static void SetBrowseByteBudget(qint64 bytes);
  static constexpr qint64 kBrowseByteBudget = qint64(1) << 30;
  // Takes bytes that an item of this browse is to keep out of the budget;
  // false (and nothing taken) when they do not fit. Any thread.
  bool KeepBytes(qint64 bytes);

  // The browse counts, for diagnostics and tests.
  static int issuedBrowses();
  static int answeredBrowses();

 protected:
  void OnBrowseResult(int error, int value, BrowseContentItem* items, unsigned count, int fifth,
                      _BrowseContentParams* request);

 private:
  CUPnPControler(const CUPnPControler&) = delete;
  CUPnPControler& operator=(const CUPnPControler&) = delete;
  // Called with the count lock held: posts a BrowseEvent when balanced.
  void postBrowseEventIfBalanced();

  using FolderKey = QPair<quintptr, QByteArray>;  // server handle, object id
  static FolderKey folderKey(void* serverHandle, const char* objectId);

  QObject* m_owner;
  MEDIA_ITEM_TYPE m_kind;
  // Called with the count lock held: the objects this answer may still add.
  unsigned objectRoomLocked() const;
  // Called with the count lock held: the items of items[0, count) that fit
  // the byte budget, which they take.
  unsigned takeByteRoomLocked(const BrowseContentItem* items, unsigned count);
  void budgetMetLocked();

  QHash<FolderKey, int> m_folderDepths;  // folders of this browse; guarded by the count lock
  int m_browseObjects = 0;               // answered in this browse; guarded by the count lock
  int m_browseRequests = 0;              // issued in this browse; guarded by the count lock
  qint64 m_browseBytes = 0;              // held by this browse's items; guarded by the count lock
  bool m_budgetMet = false;              // guarded by the count lock
};
