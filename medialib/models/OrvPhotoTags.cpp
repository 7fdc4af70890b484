/*
 * Keeps tag names with a use count in the tag list table. Raising a count hands the counting
 * helper an insert to use for a new tag. Lowering a count hands it a delete of the record. The
 * full list is read back sorted by locale-aware comparison.
 */
#include "OrvPhotoTags.h"

#include "DatabaseService.h"
#include "core/CountedNames.h"

namespace {

TagListDB* tagTable() {
  DatabaseService* service = getDatabaseService();
  return service ? service->getTagListDB() : nullptr;
}

}  // namespace

OrvPhotoTags::OrvPhotoTags(QObject* parent) : QObject(parent) {}

OrvPhotoTags::~OrvPhotoTags() = default;

bool OrvPhotoTags::caseInsensitiveLessThan(const QString& a, const QString& b) {
  // Despite the name, this follows the platform's locale collation and is not a plain case fold.
  return QString::localeAwareCompare(a, b) < 0;
}

QStringList& OrvPhotoTags::getAllPhotoFilesTagList() {
  // The member list is rebuilt on every call, and the returned reference is shared with later
  // calls.
  m_tags.clear();
  if (TagListDB* table = tagTable())
    countednames::readAll(table, "tag", m_tags, caseInsensitiveLessThan);
  return m_tags;
}

bool OrvPhotoTags::raiseCount(QString& tag, bool selectAfterInsert) {
  TagListDB* table = tagTable();
  if (!table) return false;
  return countednames::addUse(
      table, "tag", tag, [&] { return table->insertRecord(tag); }, selectAfterInsert);
}

bool OrvPhotoTags::addPhotoTagToDB(QString& tag) { return raiseCount(tag, true); }

bool OrvPhotoTags::updatePhotoTagToDB(QString& tag) { return raiseCount(tag, false); }

bool OrvPhotoTags::deletePhotoTagToDB(QString& tag) {
  TagListDB* table = tagTable();
  if (!table) return false;
  // The result of the count-down is ignored, so this reports true whenever the table exists.
  lowerCount(table, tag);
  return true;
}

bool OrvPhotoTags::lowerCount(TagListDB* table, const QString& tag) {
  return countednames::lowerCount(table, "tag", tag, [&] { return table->deleteRecord(tag); });
}

bool OrvPhotoTags::deletePhotoTagsOf(const QString& mediaTag) {
  TagListDB* table = tagTable();
  if (!table) return false;
  // mediaTag holds comma-separated tags, and empty pieces are skipped. The first failure stops the
  // loop, and counts lowered before it stay lowered unless an enclosing transaction is undone.
  for (const QString& tag : mediaTag.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    if (!lowerCount(table, tag)) return false;
  }
  return true;
}
