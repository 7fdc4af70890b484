/*
 * Runs one prepared statement with positional bind values and logs a failure.
 */
#include "ingest/IngestSql.h"

#include <QDebug>
#include <QSqlError>

namespace ingestsql {

QSqlQuery run(SQLiteDatabase* table, const QString& sql, const QVariantList& values, bool* ok) {
  bool done = false;
  QSqlQuery query = table->prepare(sql, &done);
  // A failed prepare skips binding and exec, so ok reports false and the warning still fires.
  if (done) {
    for (const QVariant& value : values) query.addBindValue(value);
    done = query.exec();
  }
  if (!done) qWarning() << "ingest statement failed:" << sql << query.lastError().text();
  if (ok) *ok = done;
  return query;
}

}  // namespace ingestsql
