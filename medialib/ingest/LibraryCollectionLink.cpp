/*
 * Holds the single installed link in a file-wide pointer behind a recursive read-write lock:
 * install swaps it under the write lock, and withLink reads it between lockShared and
 * unlockShared.
 */
#include "ingest/LibraryCollectionLink.h"

#include <QReadWriteLock>

namespace {

QReadWriteLock g_lock(QReadWriteLock::Recursive);
LibraryCollectionLink* g_link = nullptr;  // guarded by g_lock

}  // namespace

LibraryCollectionLink::~LibraryCollectionLink() = default;

bool LibraryCollectionLink::addPhoto(DBImageInfo&) { return false; }
bool LibraryCollectionLink::updatePhoto(DBImageInfo&) { return false; }
bool LibraryCollectionLink::addOnlinePhoto(DBOnlineImageInfo&) { return false; }
bool LibraryCollectionLink::updateOnlinePhoto(DBOnlineImageInfo&) { return false; }
bool LibraryCollectionLink::addVideo(DBVideoInfo&) { return false; }
bool LibraryCollectionLink::updateVideo(DBVideoInfo&) { return false; }

void LibraryCollectionLink::install(LibraryCollectionLink* link) {
  QWriteLocker locker(&g_lock);
  g_link = link;
}

LibraryCollectionLink* LibraryCollectionLink::lockShared() {
  // Recursive, so a link may hand over again from inside a call.
  g_lock.lockForRead();
  return g_link;
}

// Releases the read lock taken by lockShared; withLink pairs each lockShared with exactly one
// unlockShared, so a missing link still unlocks.
void LibraryCollectionLink::unlockShared() { g_lock.unlock(); }
