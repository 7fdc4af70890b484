#include "OrvPhotoAddresses.h"

#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

#include "DatabaseService.h"
#include "core/ModelSql.h"

namespace {

AddrListDB* addressTable() {
  DatabaseService* service = getDatabaseService();
  return service ? service->getAddrListDB() : nullptr;
}

}  // namespace

OrvPhotoAddresses::OrvPhotoAddresses(QObject* parent) : QObject(parent) {}

OrvPhotoAddresses::~OrvPhotoAddresses() = default;

bool OrvPhotoAddresses::caseInsensitiveLessThan(const QString& a, const QString& b) {
  return QString::localeAwareCompare(a, b) < 0;
}

QStringList& OrvPhotoAddresses::getAllPhotoFilesAddressList() {
  m_addresses.clear();
  AddrListDB* table = addressTable();
  if (!table) return m_addresses;
  QSqlQuery query = modelsql::run(table, modelsql::forTable(table, "select addr from %1"));
  while (query.next()) m_addresses << query.value(0).toString();
  std::stable_sort(m_addresses.begin(), m_addresses.end(), caseInsensitiveLessThan);
  return m_addresses;
}

bool OrvPhotoAddresses::addPhotoAddressToDB(DBAddressInfo& info) {
  AddrListDB* table = addressTable();
  if (!table) return false;
  const QString select = modelsql::forTable(table, "select id, count from %1 where addr=?");
  QSqlQuery found = modelsql::run(table, select, {info.addr});
  if (found.next()) {
    modelsql::exec(table, modelsql::forTable(table, "update %1 set count=%2 where id=%3")
                              .arg(found.value(1).toInt() + 1)
                              .arg(found.value(0).toInt()));
    return true;
  }
  table->insertRecord(info);
  modelsql::run(table, select, {info.addr});
  return true;
}

bool OrvPhotoAddresses::updatePhotoAddressToDB(DBAddressInfo& info) {
  return addPhotoAddressToDB(info);
}

bool OrvPhotoAddresses::deletePhotoAddressToDB(QString& address) {
  AddrListDB* table = addressTable();
  if (!table) return false;
  QSqlQuery found = modelsql::run(
      table, modelsql::forTable(table, "select id, count from %1 where addr=?"), {address});
  if (!found.next()) return true;
  const int count = found.value(1).toInt() - 1;
  if (count == 0)
    table->deleteRecord(address);
  else
    modelsql::exec(table, modelsql::forTable(table, "update %1 set count=%2 where id=%3")
                              .arg(count)
                              .arg(found.value(0).toInt()));
  return true;
}

bool OrvPhotoAddresses::GetGPSBy(QString& address, DBAddressInfo& out) {
  AddrListDB* table = addressTable();
  if (!table) return false;
  QSqlQuery found = modelsql::run(
      table, modelsql::forTable(table, "select latitude, longitude, altitude from %1 where addr=?"),
      {address});
  if (!found.next()) return false;
  out.latitude = found.value(0).toDouble();
  out.longitude = found.value(1).toDouble();
  out.altitude = found.value(2).toDouble();
  return true;
}
