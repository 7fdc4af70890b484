// Statement helpers shared by the in-memory models of the media library.
#pragma once

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVector>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <optional>
#include <utility>

#include "SQLiteDatabase.h"

namespace modelsql {

// sql with its "%1" replaced by the table's name.
inline QString forTable(SQLiteDatabase* table, const QString& sql) {
  return sql.arg(table->getTableName());
}

inline QString forTable(SQLiteDatabase* table, const char* sql) {
  return forTable(table, QString::fromLatin1(sql));
}

// One warning per failed statement or transaction step, with the text that
// failed and the driver's reason, so that no failure passes unheard.
inline void warnFailed(const QString& what, const QSqlError& error) {
  qWarning().noquote() << "SQL failed:" << what << "--" << error.text();
}

// Prepares sql on the calling thread's connection of table, binds values in
// order and runs it. ok (when given) receives the result of exec(); a
// failed prepare or exec is logged, and a batch that SQLite rolled back
// with it is marked lost (SQLiteDatabase::noteFailedStatement).
// A write is not run once the thread's batch on the table's file is lost
// (SQLiteDatabase::batchLost), and says so.
// A write takes the process's write turn on the file for its run
// (SQLiteDatabase::WriteTurn); one that waited for it in vain is not run
// and says so.
inline QSqlQuery run(SQLiteDatabase* table, const QString& sql, const QVariantList& values = {},
                     bool* ok = nullptr) {
  QSqlQuery query(table->getDatabase());
  const bool writes = !sql.trimmed().startsWith(QLatin1String("select"), Qt::CaseInsensitive);
  if (writes && table->batchLost()) {
    qWarning().noquote() << "SQL not run:" << sql << "-- SQLite rolled back the batch on"
                         << table->getDatabasePath();
    if (ok) *ok = false;
    return query;
  }
  std::optional<SQLiteDatabase::WriteTurn> turn;
  if (writes && table->getDatabase().isOpen()) {
    turn.emplace(table);
    if (!turn->taken()) {
      qWarning().noquote() << "SQL not run:" << sql << "-- another writer kept"
                           << table->getDatabasePath() << "for the whole wait";
      if (ok) *ok = false;
      return query;
    }
  }
  // Rows are only ever read forward, once: a query that may go back keeps
  // every row it has read, which doubled what loading a large table held.
  query.setForwardOnly(true);
  bool done = query.prepare(sql);
  if (done) {
    for (const QVariant& value : values) query.addBindValue(value);
    done = query.exec();
  }
  if (!done) {
    warnFailed(sql, query.lastError());
    table->noteFailedStatement(query.lastError());
  }
  if (ok) *ok = done;
  return query;
}

// Whether a loop over query.next() ended on its last row. A failed step (a
// damaged page, a lock) ends the loop just as the last row does and only
// the query's error tells them apart: such a read is logged, with what, and
// answers false, so that the caller knows it read only part.
inline bool readToEnd(const QSqlQuery& query, const QString& what) {
  if (!query.lastError().isValid()) return true;
  warnFailed(what, query.lastError());
  return false;
}

// The result of exec() of sql on table.
inline bool exec(SQLiteDatabase* table, const QString& sql, const QVariantList& values = {}) {
  bool ok = false;
  run(table, sql, values, &ok);
  return ok;
}

// One row of a select: its values by position and by column name. The
// names are shared by every row of one select.
class Row {
 public:
  Row() = default;
  Row(const QStringList& columns, QVector<QVariant> values)
    : m_columns(columns), m_values(std::move(values)) {}

  // Invalid for a position outside the row.
  QVariant value(int position) const { return m_values.value(position); }
  // The value of the column so named (as the select names it: "id", or
  // the alias after "as"); invalid, with a warning, for a name the select
  // does not have.
  QVariant value(const QString& column) const {
    const int position = m_columns.indexOf(column);
    if (position < 0)
      qWarning().noquote() << "no column" << column << "in the row of" << m_columns.join(',');
    return value(position);
  }
  QVariant value(const char* column) const { return value(QLatin1String(column)); }
  int count() const { return m_values.size(); }

 private:
  QStringList m_columns;
  QVector<QVariant> m_values;
};

// Every row of a select, read to the end, so that the statement no longer
// holds its read lock when the caller writes (through this or another
// connection to the same file). ok (when given) is false when the select
// failed, also when a step after the first row failed: the rows read until
// then are returned and the failure is logged.
inline QVector<Row> rows(SQLiteDatabase* table, const QString& sql, const QVariantList& values = {},
                         bool* ok = nullptr) {
  QVector<Row> result;
  bool done = false;
  QSqlQuery query = run(table, sql, values, &done);
  const QSqlRecord record = query.record();
  QStringList columns;
  for (int i = 0; i < record.count(); ++i) columns << record.fieldName(i);
  while (query.next()) {
    QVector<QVariant> row;
    row.reserve(columns.size());
    for (int i = 0; i < columns.size(); ++i) row.append(query.value(i));
    result.append(Row(columns, std::move(row)));
  }
  if (done && !readToEnd(query, sql)) {
    table->noteFailedStatement(query.lastError());
    done = false;
  }
  if (ok) *ok = done;
  return result;
}

// The id of the row last inserted on the calling thread's connection of
// table, which inside a SQLiteDatabase::Transaction is the transaction's
// own: the only one that sees the row before it commits. 0 when it cannot
// be read.
inline qint64 lastInsertedId(SQLiteDatabase* table) {
  const QVector<Row> found = rows(table, QStringLiteral("select last_insert_rowid()"));
  return found.isEmpty() ? 0 : found.first().value(0).toLongLong();
}

// Takes table into the calling thread's batch (SQLiteDatabase::beginBatch);
// a refusal is logged.
inline bool beginTransactionOn(SQLiteDatabase* table) { return table->beginBatch(); }

// Ends table's part in the calling thread's batch, which commits with the
// last part (SQLiteDatabase::endBatch); a failure, and a batch that SQLite
// rolled back on the way, is logged.
inline bool commitOn(SQLiteDatabase* table) { return table->endBatch(); }

// Takes each table into the calling thread's batch, in order. True when
// every one joined.
template <class... Tables>
bool beginTransaction(Tables*... tables) {
  bool all = true;
  ((all = beginTransactionOn(tables) && all), ...);
  return all;
}

// Ends each table's part in the batch, in order. True when every one ended
// and, with the last, the batch committed.
template <class... Tables>
bool commit(Tables*... tables) {
  bool all = true;
  ((all = commitOn(tables) && all), ...);
  return all;
}

// Runs sql on each table, in order. True when every run succeeded.
template <class... Tables>
bool execEach(const QString& sql, Tables*... tables) {
  bool all = true;
  ((all = exec(tables, sql) && all), ...);
  return all;
}

// Runs save, which answers whether every one of its writes succeeded, in
// one transaction on the database file of table (every table of that file
// takes part, SQLiteDatabase::Transaction): a failed write, or a failed
// commit, rolls all of it back. True when all of it was written; false,
// with nothing written, otherwise (save does not run when the transaction
// could not begin).
template <class Save>
bool allOrNothing(SQLiteDatabase* table, Save save) {
  SQLiteDatabase::Transaction transaction(table);
  if (!transaction.isOpen()) return false;
  if (save()) return transaction.commit();
  transaction.rollBack();
  return false;
}

// Builds "update ... set a, b, ... where id=N" piece by piece.
class UpdateStatement {
 public:
  explicit UpdateStatement(const QString& table)
    : m_sql(QStringLiteral("update %1 set ").arg(table)) {}

  void bound(const char* column, const QVariant& value) {
    append(QStringLiteral("%1=? ").arg(QLatin1String(column)));
    m_values << value;
  }

  void literal(const char* column, const QString& text) {
    append(QStringLiteral("%1=%2 ").arg(QLatin1String(column), text));
  }

  // A ready piece of several columns with the values of its placeholders.
  void piece(const QString& text, const QVariantList& values) {
    append(text);
    m_values += values;
  }

  bool isEmpty() const { return m_count == 0; }

  QString sql(int id) const { return m_sql + QStringLiteral("where id=%1").arg(id); }
  const QVariantList& values() const { return m_values; }

 private:
  void append(const QString& piece) {
    if (m_count++ > 0) m_sql += QStringLiteral(", ");
    m_sql += piece;
  }

  QString m_sql;
  QVariantList m_values;
  int m_count = 0;
};

}  // namespace modelsql
