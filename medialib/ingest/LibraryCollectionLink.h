// The hand-over from the folder scan to the library's in-memory collections.
//
// The scan tells a collection of a row it has written (the video collection
// of a new video, the online photo collection of a new online photo). The
// collections install a link while the service root holds them; without a
// link every hand-over reports false ("no collection"), which the scan
// ignores. The link is called on the scanning thread.
#pragma once

#include "DBImageInfo.h"
#include "DBOnlineImageInfo.h"
#include "DBVideoInfo.h"

class LibraryCollectionLink {
 public:
  virtual ~LibraryCollectionLink();

  // Each stores a copy of the row in its collection and emits the
  // collection's signal; false when the collection does not exist. The
  // defaults report false.
  virtual bool addPhoto(DBImageInfo& row);
  virtual bool updatePhoto(DBImageInfo& row);
  virtual bool addOnlinePhoto(DBOnlineImageInfo& row);
  virtual bool updateOnlinePhoto(DBOnlineImageInfo& row);
  virtual bool addVideo(DBVideoInfo& row);
  virtual bool updateVideo(DBVideoInfo& row);

  // Installs link (not owned; null removes). Blocks until calls through the
  // previous link have returned, so its owner may delete it afterwards.
  // Must not be called from inside a call through a link.
  static void install(LibraryCollectionLink* link);

  // Calls f(link) with the installed link under a shared lock and returns
  // its result; false without a link.
  template <typename F>
  static bool withLink(F f);

 private:
  static LibraryCollectionLink* lockShared();
  static void unlockShared();
};

template <typename F>
bool LibraryCollectionLink::withLink(F f) {
  LibraryCollectionLink* link = lockShared();
  const bool result = link ? f(*link) : false;
  unlockShared();
  return result;
}
