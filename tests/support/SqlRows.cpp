/*
 * Reads a SQLite file through a short-lived connection of its own and returns every result row as
 * its column values; scalar keeps the first cell.
 */
#include "SqlRows.h"

#include <QAtomicInt>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>

namespace testsupport {

QVector<Row> rows(const QString& path, const QString& sql, const QVariantList& values) {
  static QAtomicInt serial;
  // A new connection name per call, such as inspect0 then inspect1, keeps calls apart.
  const QString name = QStringLiteral("inspect%1").arg(serial.fetchAndAddRelaxed(1));
  QVector<Row> result;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(path);
    if (db.open()) {
      QSqlQuery query(db);
      query.prepare(sql);
      for (const QVariant& value : values) query.addBindValue(value);
      if (query.exec()) {
        while (query.next()) {
          Row row;
          for (int i = 0; i < query.record().count(); ++i) row.append(query.value(i));
          result.append(row);
        }
      }
    }
  }
  // Removed only after the block has destroyed db and query.
  QSqlDatabase::removeDatabase(name);
  return result;
}

QVariant scalar(const QString& path, const QString& sql, const QVariantList& values) {
  const QVector<Row> all = rows(path, sql, values);
  return all.isEmpty() || all.first().isEmpty() ? QVariant() : all.first().first();
}

}  // namespace testsupport
