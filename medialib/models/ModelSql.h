// Statement helpers shared by the in-memory models of the media library.
#pragma once

#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include "SQLiteDatabase.h"

namespace modelsql {

// sql with its "%1" replaced by the table's name.
inline QString forTable(SQLiteDatabase* table, const char* sql)
{
  return QString::fromLatin1(sql).arg(table->getTableName());
}

// Prepares sql on the calling thread's connection of table, binds values in
// order and runs it. ok (when given) receives the result of exec().
inline QSqlQuery run(SQLiteDatabase* table, const QString& sql,
                     const QVariantList& values = {}, bool* ok = nullptr)
{
  QSqlQuery query(table->getDatabase());
  bool done = query.prepare(sql);
  if (done) {
    for (const QVariant& value : values)
      query.addBindValue(value);
    done = query.exec();
  }
  if (ok)
    *ok = done;
  return query;
}

// The result of exec() of sql on table.
inline bool exec(SQLiteDatabase* table, const QString& sql, const QVariantList& values = {})
{
  bool ok = false;
  run(table, sql, values, &ok);
  return ok;
}

// Starts a transaction on the calling thread's connection of each table.
template <class... Tables>
void beginTransaction(Tables*... tables)
{
  (tables->getDatabase().transaction(), ...);
}

template <class... Tables>
void commit(Tables*... tables)
{
  (tables->getDatabase().commit(), ...);
}

template <class... Tables>
void execEach(const QString& sql, Tables*... tables)
{
  (exec(tables, sql), ...);
}

} // namespace modelsql
