/*
 * Keeps the photo tags in the TagList table of ImageInfo.db. Each tag is added with a count of 1,
 * renamed or deleted by its text, and the tag texts are read back as a list.
 */
#include "TagListDB.h"

#include "CommonFunc.h"
#include "db/TableSchemas.h"

TagListDB::TagListDB() = default;

TagListDB::~TagListDB() = default;

bool TagListDB::createTable() {
  return createTableIfMissing(QLatin1String(schema::TagList::kCreate));
}

QString TagListDB::getConnectionName() { return QStringLiteral("TagList"); }

QString TagListDB::getDatabaseName() { return QStringLiteral("ImageInfo.db"); }

QString TagListDB::getTableName() { return QStringLiteral("TagList"); }

QString TagListDB::getDataFolder() { return GetOrvPhotoDataPath(); }

bool TagListDB::insertRecord(const QString& tag) {
  // id is bound as NULL so the AUTOINCREMENT key picks it. tag is not unique, so inserting an
  // existing tag adds a second row.
  return execBound(QStringLiteral("INSERT INTO TagList(id, tag, count) VALUES(NULL, ?, 1)"), {tag});
}

bool TagListDB::updateRecord(const QString& oldTag, const QString& newTag) {
  return execBound(QStringLiteral("update TagList set tag=? where tag=?"), {newTag, oldTag});
}

bool TagListDB::deleteRecord(const QString& tag) {
  return execBound(QStringLiteral("DELETE FROM TagList where tag=?"), {tag});
}

QStringList TagListDB::queryRecord() {
  return selectSortedTexts(QStringLiteral("SELECT tag FROM TagList"));
}

bool TagListDB::createIndex() {
  return runIgnoringFailures(
      {QStringLiteral("CREATE INDEX [IDX_TagList_tag] ON [TagList] ([tag] ASC);")});
}
