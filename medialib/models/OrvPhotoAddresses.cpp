/*
 * Reads and maintains the photo address list in the AddrList table through the countednames
 * helpers. The actual row insert and delete are handed to those helpers as callbacks. GetGPSBy
 * reads the coordinates stored with one address. getAllPhotoFilesAddressList returns a member list
 * that is refilled on each call.
 */
#include "OrvPhotoAddresses.h"

#include <QSqlQuery>
#include <QVariant>

#include "DatabaseService.h"
#include "core/CountedNames.h"

namespace {

AddrListDB* addressTable() {
  DatabaseService* service = getDatabaseService();
  return service ? service->getAddrListDB() : nullptr;
}

}  // namespace

OrvPhotoAddresses::OrvPhotoAddresses(QObject* parent) : QObject(parent) {}

OrvPhotoAddresses::~OrvPhotoAddresses() = default;

// Orders by QString::localeAwareCompare, so the result follows the system locale's collation
// rather than a fixed case fold.
bool OrvPhotoAddresses::caseInsensitiveLessThan(const QString& a, const QString& b) {
  return QString::localeAwareCompare(a, b) < 0;
}

// The returned reference points at a member, so a later call rewrites the list the caller holds.
// Without a service the list comes back empty.
QStringList& OrvPhotoAddresses::getAllPhotoFilesAddressList() {
  m_addresses.clear();
  if (AddrListDB* table = addressTable())
    countednames::readAll(table, "addr", m_addresses, caseInsensitiveLessThan);
  return m_addresses;
}

bool OrvPhotoAddresses::addPhotoAddressToDB(DBAddressInfo& info) {
  AddrListDB* table = addressTable();
  if (!table) return false;
  return countednames::addUse(
      table, "addr", info.addr, [&] { return table->insertRecord(info); }, true);
}

bool OrvPhotoAddresses::updatePhotoAddressToDB(DBAddressInfo& info) {
  return addPhotoAddressToDB(info);
}

// The result says only whether the table exists, not whether any row changed.
bool OrvPhotoAddresses::deletePhotoAddressToDB(QString& address) {
  deletePhotoAddressOf(address);
  return addressTable() != nullptr;
}

bool OrvPhotoAddresses::deletePhotoAddressOf(const QString& address) {
  AddrListDB* table = addressTable();
  if (!table) return false;
  return countednames::lowerCount(table, "addr", address,
                                  [&] { return table->deleteRecord(address); });
}

bool OrvPhotoAddresses::GetGPSBy(QString& address, DBAddressInfo& out) {
  AddrListDB* table = addressTable();
  if (!table) return false;
  QSqlQuery found = modelsql::run(
      table, modelsql::forTable(table, "select latitude, longitude, altitude from %1 where addr=?"),
      {address});
  // Only the first matching row is read. With no match, out is left untouched and the method
  // returns false.
  if (!found.next()) return false;
  out.latitude = found.value(QStringLiteral("latitude")).toDouble();
  out.longitude = found.value(QStringLiteral("longitude")).toDouble();
  out.altitude = found.value(QStringLiteral("altitude")).toDouble();
  return true;
}
