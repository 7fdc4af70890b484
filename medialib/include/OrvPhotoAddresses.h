// Place names given to the library's photos, with a use count and a GPS
// position per address in AddrList.
#pragma once

#include <QObject>
#include <QStringList>

#include "DBAddressInfo.h"

// No lock: used from one thread at a time, which must have opened its
// AddrList connection. The writes do not touch the member list.
class OrvPhotoAddresses : public QObject {
  Q_OBJECT

 public:
  explicit OrvPhotoAddresses(QObject* parent = nullptr);
  ~OrvPhotoAddresses() override;

  // Refills the member list from the table, in locale-aware order.
  QStringList& getAllPhotoFilesAddressList();
  // Raises the address's count (its stored position stays), or adds the
  // address with count 1 and info's position. False when a statement
  // failed.
  bool addPhotoAddressToDB(DBAddressInfo& info);
  bool updatePhotoAddressToDB(DBAddressInfo& info);
  bool deletePhotoAddressToDB(QString& address);
  // Lowers the address's count as deletePhotoAddressToDB does; false when
  // a statement failed.
  bool deletePhotoAddressOf(const QString& address);
  // Copies the stored position into out; false (out untouched) when the
  // address is unknown.
  bool GetGPSBy(QString& address, DBAddressInfo& out);

 private:
  static bool caseInsensitiveLessThan(const QString& a, const QString& b);

  QStringList m_addresses;
};
