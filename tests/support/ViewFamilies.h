// The families of sorted views share one shape under different member
// names: file views follow a files collection, album views an albums
// collection, and the mixed photo view names its entries after objects.
// The names of each, for code that drives every family alike (the view
// tests and the catalogue benchmark). For code that links the media
// library.
#pragma once

#include <QObject>

#include "OrvPhotoAlbum.h"
#include "OrvPhotoFile.h"
#include "OrvVideoFile.h"
#include "OrvVideoPlaylist.h"

namespace viewfamilies {

// Ids live in a record named after the item type.
inline int& idOf(OrvPhotoFile& item) { return item.m_dbImageInfo.id; }
inline int& idOf(OrvVideoFile& item) { return item.m_dbVideoInfo.id; }
inline int& idOf(OrvPhotoAlbum& item) { return item.m_dbAlbumInfo.id; }
inline int& idOf(OrvVideoPlaylist& item) { return item.m_dbPlaylistInfo.id; }

// The view follows the collection's additions and deletions at once.
template <class Collection, class View, class Item>
void follow(Collection& collection, View& view, void (Collection::*added)(int, Item*),
            void (View::*add)(int, Item*), void (Collection::*deleted)(Item*),
            void (View::*remove)(Item*)) {
  QObject::connect(&collection, added, &view, add, Qt::DirectConnection);
  QObject::connect(&collection, deleted, &view, remove, Qt::DirectConnection);
}

struct FileNames {
  template <class Files, class View>
  static void wire(Files& files, View& view) {
    follow(files, view, &Files::photoFileAdded, &View::addPhotoFile, &Files::photoFileDeleted,
           &View::deletePhotoFile);
  }
  template <class Files, class Item>
  static void add(Files& files, Item& item) {
    files.addPhotoFile(&item);
  }
  template <class Files, class Item>
  static void remove(Files& files, Item& item) {
    files.deletePhotoFile(&item);
  }
  template <class View>
  static auto viewDeleted() {
    return &View::photoFileDeleted;
  }
  template <class View>
  static int count(View& view) {
    return view.photoFilesCount();
  }
  // The first read by index, which closes the holes deletions left.
  template <class View>
  static void readFirst(View& view) {
    view.getOrvPhotoFile(0);
  }
  template <class View>
  static auto entryAt(View& view, int i) {
    return view.getOrvViewPhotoFile(i);
  }
  template <class Entry>
  static int idOfEntry(Entry* entry) {
    return idOf(*entry->getOrvPhotoFile());
  }
};

struct ObjectNames : FileNames {
  template <class View>
  static auto viewDeleted() {
    return &View::photoObjectDeleted;
  }
  template <class View>
  static int count(View& view) {
    return view.photoObjectsCount();
  }
  template <class View>
  static void readFirst(View& view) {
    view.getOrvViewPhotoObject(0);
  }
  template <class View>
  static auto entryAt(View& view, int i) {
    return view.getOrvViewPhotoObject(i);
  }
};

struct AlbumNames {
  template <class Albums, class View>
  static void wire(Albums& albums, View& view) {
    follow(albums, view, &Albums::photoAlbumAdded, &View::addPhotoAlbum, &Albums::photoAlbumDeleted,
           &View::deletePhotoAlbum);
  }
  template <class Albums, class Item>
  static void add(Albums& albums, Item& item) {
    albums.addPhotoAlbum(&item);
  }
  template <class Albums, class Item>
  static void remove(Albums& albums, Item& item) {
    albums.deletePhotoAlbum(&item);
  }
  template <class View>
  static auto viewDeleted() {
    return &View::photoAlbumDeleted;
  }
  template <class View>
  static int count(View& view) {
    return view.photoAlbumsCount();
  }
  template <class View>
  static void readFirst(View& view) {
    view.getOrvPhotoAlbum(0);
  }
  template <class View>
  static auto entryAt(View& view, int i) {
    return view.getOrvViewPhotoAlbum(i);
  }
  template <class Entry>
  static int idOfEntry(Entry* entry) {
    return idOf(*entry->getOrvPhotoAlbum());
  }
};

}  // namespace viewfamilies
