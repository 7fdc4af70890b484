/*
 * Links people to groups in PeopleGroupPeopleList of ImageInfo.db, each row pairing a
 * peopleGroupGUID with a peopleGUID. Links are added one at a time and removed a whole group at
 * once; updates are refused.
 */
#include "PeopleGroupPeopleListDB.h"

#include "CommonFunc.h"
#include "db/TableSchemas.h"

PeopleGroupPeopleListDB::PeopleGroupPeopleListDB() = default;

PeopleGroupPeopleListDB::~PeopleGroupPeopleListDB() = default;

bool PeopleGroupPeopleListDB::createTable() {
  return createTableIfMissing(QLatin1String(schema::PeopleGroupPeopleList::kCreate));
}

QString PeopleGroupPeopleListDB::getConnectionName() {
  return QStringLiteral("PeopleGroupPeopleList");
}

QString PeopleGroupPeopleListDB::getDatabaseName() { return QStringLiteral("ImageInfo.db"); }

QString PeopleGroupPeopleListDB::getTableName() { return QStringLiteral("PeopleGroupPeopleList"); }

QString PeopleGroupPeopleListDB::getDataFolder() { return GetOrvPhotoDataPath(); }

bool PeopleGroupPeopleListDB::insertRecord(DBPeopleGroupPeopleList* member) {
  return execBound(QStringLiteral("INSERT INTO PeopleGroupPeopleList(peopleGroupGUID, peopleGUID) "
                                  "VALUES(?, ?)"),
                   {member->peopleGroupGUID, member->peopleGUID});
}

bool PeopleGroupPeopleListDB::updateRecord(DBPeopleGroupPeopleList*) { return false; }

// Every link of the group goes in one statement, so this empties a group rather than dropping one
// person from it.
bool PeopleGroupPeopleListDB::deleteRecord(const QString& peopleGroupGUID) {
  return execBound(QStringLiteral("DELETE FROM PeopleGroupPeopleList where peopleGroupGUID=?"),
                   {peopleGroupGUID});
}
