/*
 * Address list table of the photo data file ImageInfo.db: creating its schema, inserting, renaming
 * and deleting addresses by their text, reading every address, and an index on addr.
 */
#include "AddrListDB.h"

#include "CommonFunc.h"
#include "db/TableSchemas.h"

AddrListDB::AddrListDB() = default;

AddrListDB::~AddrListDB() = default;

bool AddrListDB::createTable() {
  return createTableIfMissing(QLatin1String(schema::AddrList::kCreate));
}

QString AddrListDB::getConnectionName() { return QStringLiteral("AddrList"); }

QString AddrListDB::getDatabaseName() { return QStringLiteral("ImageInfo.db"); }

QString AddrListDB::getTableName() { return QStringLiteral("AddrList"); }

QString AddrListDB::getDataFolder() { return GetOrvPhotoDataPath(); }

bool AddrListDB::insertRecord(const DBAddressInfo& info) {
  // A new address starts with count 1, and the four values fill the ? marks in column order.
  return execBound(QStringLiteral("INSERT INTO AddrList(id, addr, count, latitude, longitude, "
                                  "altitude) VALUES(NULL, ?, 1, ?, ?, ?)"),
                   {info.addr, info.latitude, info.longitude, info.altitude});
}

bool AddrListDB::updateRecord(const QString& addr, const DBAddressInfo& info) {
  // The old address is bound last, for the where clause, so every row holding that text is
  // rewritten.
  return execBound(QStringLiteral("update AddrList set addr=?, latitude=?, longitude=?, "
                                  "altitude=? where addr=?"),
                   {info.addr, info.latitude, info.longitude, info.altitude, addr});
}

bool AddrListDB::deleteRecord(const QString& addr) {
  return execBound(QStringLiteral("DELETE FROM AddrList where addr=?"), {addr});
}

QStringList AddrListDB::queryRecord() {
  return selectSortedTexts(QStringLiteral("SELECT addr FROM AddrList"));
}

// The statement has no IF NOT EXISTS, so it fails on a file that already holds the index; the
// service calls this at every photo Initialize.
bool AddrListDB::createIndex() {
  return runIgnoringFailures(
      {QStringLiteral("CREATE INDEX [IDX_AddrList_addr] ON [AddrList] ([addr] ASC);")});
}
