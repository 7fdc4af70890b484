#include "OrvPhotoTags.h"

#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

#include "DatabaseService.h"
#include "core/ModelSql.h"

namespace {

TagListDB* tagTable() {
  DatabaseService* service = getDatabaseService();
  return service ? service->getTagListDB() : nullptr;
}

}  // namespace

OrvPhotoTags::OrvPhotoTags(QObject* parent) : QObject(parent) {}

OrvPhotoTags::~OrvPhotoTags() = default;

bool OrvPhotoTags::caseInsensitiveLessThan(const QString& a, const QString& b) {
  return QString::localeAwareCompare(a, b) < 0;
}

QStringList& OrvPhotoTags::getAllPhotoFilesTagList() {
  m_tags.clear();
  TagListDB* table = tagTable();
  if (!table) return m_tags;
  QSqlQuery query = modelsql::run(table, modelsql::forTable(table, "select tag from %1"));
  while (query.next()) m_tags << query.value(0).toString();
  std::stable_sort(m_tags.begin(), m_tags.end(), caseInsensitiveLessThan);
  return m_tags;
}

bool OrvPhotoTags::raiseCount(QString& tag, bool selectAfterInsert) {
  TagListDB* table = tagTable();
  if (!table) return false;
  const QString select = modelsql::forTable(table, "select id, count from %1 where tag=?");
  QSqlQuery found = modelsql::run(table, select, {tag});
  if (found.next()) {
    modelsql::exec(table, modelsql::forTable(table, "update %1 set count=%2 where id=%3")
                              .arg(found.value(1).toInt() + 1)
                              .arg(found.value(0).toInt()));
    return true;
  }
  table->insertRecord(tag);
  if (selectAfterInsert) modelsql::run(table, select, {tag});
  return true;
}

bool OrvPhotoTags::addPhotoTagToDB(QString& tag) { return raiseCount(tag, true); }

bool OrvPhotoTags::updatePhotoTagToDB(QString& tag) { return raiseCount(tag, false); }

bool OrvPhotoTags::deletePhotoTagToDB(QString& tag) {
  TagListDB* table = tagTable();
  if (!table) return false;
  QSqlQuery found = modelsql::run(
      table, modelsql::forTable(table, "select id, count from %1 where tag=?"), {tag});
  if (!found.next()) return true;
  const int count = found.value(1).toInt() - 1;
  if (count == 0)
    table->deleteRecord(tag);
  else
    modelsql::exec(table, modelsql::forTable(table, "update %1 set count=%2 where id=%3")
                              .arg(count)
                              .arg(found.value(0).toInt()));
  return true;
}

bool OrvPhotoTags::deletePhotoTagsOf(const QString& mediaTag) {
  if (!tagTable()) return false;
  for (QString tag : mediaTag.split(QLatin1Char(','), Qt::SkipEmptyParts)) deletePhotoTagToDB(tag);
  return true;
}
