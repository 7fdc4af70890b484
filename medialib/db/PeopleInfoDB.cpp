/*
 * Stores people, each with a name, email, description and peopleGUID, in PeopleInfo of
 * MediaInfo.db, the file PeopleFace shares.
 */
#include "PeopleInfoDB.h"

#include "CommonFunc.h"
#include "db/TableSchemas.h"

PeopleInfoDB::PeopleInfoDB() = default;

PeopleInfoDB::~PeopleInfoDB() = default;

bool PeopleInfoDB::createTable() {
  return createTableIfMissing(QLatin1String(schema::PeopleInfo::kCreate));
}

QString PeopleInfoDB::getConnectionName() { return QStringLiteral("PeopleInfo"); }

QString PeopleInfoDB::getDatabaseName() { return QStringLiteral("MediaInfo.db"); }

QString PeopleInfoDB::getTableName() { return QStringLiteral("PeopleInfo"); }

QString PeopleInfoDB::getDataFolder() { return GetOrvPhotoDataPath(); }

bool PeopleInfoDB::insertRecord(PEOPLE_INFO* info) {
  return execBound(QStringLiteral("INSERT INTO PeopleInfo(name, email, description, peopleGUID) "
                                  "VALUES(?, ?, ?, ?)"),
                   {info->name, info->email, info->description, info->peopleGUID});
}

// Returns false without running anything.
bool PeopleInfoDB::updateRecord(PEOPLE_INFO*) { return false; }

// Deletes by name, not by GUID, so every person with that name goes. A name that matches no row
// still reports success.
bool PeopleInfoDB::deleteRecord(const QString& name) {
  return execBound(QStringLiteral("DELETE FROM PeopleInfo where name=?"), {name});
}
