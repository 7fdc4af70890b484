// Statement helpers shared by the in-memory models of the media library.
#pragma once

#include <QSqlQuery>
#include <QSqlRecord>
#include <QVector>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include "SQLiteDatabase.h"

namespace modelsql {

// sql with its "%1" replaced by the table's name.
inline QString forTable(SQLiteDatabase* table, const char* sql) {
  return QString::fromLatin1(sql).arg(table->getTableName());
}

// Prepares sql on the calling thread's connection of table, binds values in
// order and runs it. ok (when given) receives the result of exec().
inline QSqlQuery run(SQLiteDatabase* table, const QString& sql, const QVariantList& values = {},
                     bool* ok = nullptr) {
  QSqlQuery query(table->getDatabase());
  bool done = query.prepare(sql);
  if (done) {
    for (const QVariant& value : values) query.addBindValue(value);
    done = query.exec();
  }
  if (ok) *ok = done;
  return query;
}

// The result of exec() of sql on table.
inline bool exec(SQLiteDatabase* table, const QString& sql, const QVariantList& values = {}) {
  bool ok = false;
  run(table, sql, values, &ok);
  return ok;
}

using Row = QVector<QVariant>;

// Every row of a select, read to the end, so that the statement no longer
// holds its read lock when the caller writes (through this or another
// connection to the same file).
inline QVector<Row> rows(SQLiteDatabase* table, const QString& sql,
                         const QVariantList& values = {}) {
  QVector<Row> result;
  QSqlQuery query = run(table, sql, values);
  const int columns = query.record().count();
  while (query.next()) {
    Row row;
    row.reserve(columns);
    for (int i = 0; i < columns; ++i) row.append(query.value(i));
    result.append(row);
  }
  return result;
}

// Starts a transaction on the calling thread's connection of each table.
template <class... Tables>
void beginTransaction(Tables*... tables) {
  (tables->getDatabase().transaction(), ...);
}

template <class... Tables>
void commit(Tables*... tables) {
  (tables->getDatabase().commit(), ...);
}

template <class... Tables>
void execEach(const QString& sql, Tables*... tables) {
  (exec(tables, sql), ...);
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
