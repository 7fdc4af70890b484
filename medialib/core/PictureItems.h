// What the local and the online photo items do alike: their thumbnails,
// read from one of four thumbnail tables and kept until dropped, their tag
// lists and the names of the people found on them. Each runs on the
// calling thread's connections of the tables named.
#pragma once

#include <QPixmap>
#include <QString>
#include <QStringList>

#include "DatabaseService.h"

class SQLiteDatabase;

namespace pictureitems {

// The sizes of both items, in thumbnail-table order, and "none asked yet".
enum Size { Mini = 0, Small = 1, Medium = 2, Large = 3, NoSize = 4 };

// Whether Item numbers its sizes as above.
template <class Item>
constexpr bool sameSizes() {
  return int(Item::Mini) == Mini && int(Item::Small) == Small && int(Item::Medium) == Medium &&
         int(Item::Large) == Large && int(Item::NoSize) == NoSize;
}

// The thumbnail table of size (Mini to Large) among the four the service
// gives through the getters; null without the service or for another size.
template <auto MiniTable, auto SmallTable, auto MediumTable, auto LargeTable>
SQLiteDatabase* thumbnailTable(int size) {
  DatabaseService* service = getDatabaseService();
  if (!service) return nullptr;
  switch (size) {
    case Mini:
      return (service->*MiniTable)();
    case Small:
      return (service->*SmallTable)();
    case Medium:
      return (service->*MediumTable)();
    case Large:
      return (service->*LargeTable)();
    default:
      return nullptr;
  }
}

// The stored thumbnail bytes of fullPath in table; empty when there is no
// table or row. found tells whether a row was there.
QByteArray storedThumbnail(SQLiteDatabase* table, const QString& fullPath, bool* found);

// cached, or else the thumbnail of fullPath decoded from table into cached
// (which stays null when the table has no row for the path).
QPixmap cachedThumbnail(QPixmap& cached, SQLiteDatabase* table, const QString& fullPath);

// The size that "the size asked last" means: Mini when none was asked;
// -1 for a value that is no size.
int recentSize(int lastSize);

// The tags of a mediaTag text: its comma-separated pieces, empty ones left out.
QStringList tagList(const QString& mediaTag);

// The names of the people whose faces were found on the photo at fullPath
// (ImageFaceInfo and PeopleInfo), one per face in face-row order, empty
// for a face whose person is unknown.
QStringList peopleNames(const QString& fullPath);

}  // namespace pictureitems
