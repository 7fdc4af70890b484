/*
 * Stores groups of people, keyed by peopleGroupGUID, with a name, description, creation time and
 * thumbnail. The table is PeopleGroup, in ImageInfo.db beside ImageInfo and PeopleGroupPeopleList.
 */
#include "PeopleGroupDB.h"

#include "CommonFunc.h"
#include "db/TableSchemas.h"

PeopleGroupDB::PeopleGroupDB() = default;

PeopleGroupDB::~PeopleGroupDB() = default;

bool PeopleGroupDB::createTable() {
  return createTableIfMissing(QLatin1String(schema::PeopleGroup::kCreate));
}

QString PeopleGroupDB::getConnectionName() { return QStringLiteral("PeopleGroup"); }

QString PeopleGroupDB::getDatabaseName() { return QStringLiteral("ImageInfo.db"); }

QString PeopleGroupDB::getTableName() { return QStringLiteral("PeopleGroup"); }

QString PeopleGroupDB::getDataFolder() { return GetOrvPhotoDataPath(); }

bool PeopleGroupDB::insertRecord(DBPeopleGroup* group) {
  return execBound(QStringLiteral("INSERT INTO PeopleGroup(name, description, createTime, "
                                  "thumbnail, peopleGroupGUID) VALUES(?, ?, ?, ?, ?)"),
                   {group->name, group->description, group->createTime, group->thumbnail,
                    group->peopleGroupGUID});
}

// Returns false and leaves the row unchanged.
bool PeopleGroupDB::updateRecord(DBPeopleGroup*) { return false; }

// Removes the group row only. Its members are kept in PeopleGroupPeopleList, which has its own
// delete by the same GUID.
bool PeopleGroupDB::deleteRecord(const QString& peopleGroupGUID) {
  return execBound(QStringLiteral("DELETE FROM PeopleGroup where peopleGroupGUID=?"),
                   {peopleGroupGUID});
}
