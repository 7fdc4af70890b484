// Middle class of the four online-photo thumbnail tables (one file per size).
#pragma once

#include <QString>

#include "SQLiteDatabase.h"
#include "DBOnlineImageThumbnail.h"

// Statements of the OnlineImageThumbnail table, shared by the four size classes; each
// statement runs on the connection of the object it is called on. The size
// classes name the file.
class OnlineImageThumbnailDB : public SQLiteDatabase {
 public:
  OnlineImageThumbnailDB();
  ~OnlineImageThumbnailDB() override;

  bool insertRecord(DBOnlineImageThumbnail* thumbnail);
  // Rewrites the thumbnail of the path (true also when no row matched).
  bool updateRecord(DBOnlineImageThumbnail* thumbnail);
  bool deleteRecord(const QString& fullPath);
  // Creates the index; always true (it fails once it exists).
  bool createIndex();

 protected:
  // The CREATE TABLE statement every size file uses.
  static QString createStatement();
};
