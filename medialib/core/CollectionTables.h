// The database files behind one collection and what the collections do to
// all of them at once: connections, bulk transactions, sync mode, and the
// thumbnail upsert keyed by path.
#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVector>

#include "core/ModelSql.h"

namespace collcore {

class TableList {
 public:
  TableList() = default;
  TableList(std::initializer_list<SQLiteDatabase*> tables) : m_tables(tables) {}

  bool complete() const { return !m_tables.isEmpty() && !m_tables.contains(nullptr); }

  // Each in order, stopping at the first missing table.
  void openConnections() const {
    for (SQLiteDatabase* table : m_tables) {
      if (!table) return;
      table->openConnection();
    }
  }

  void closeConnections() const {
    for (SQLiteDatabase* table : m_tables) {
      if (!table) return;
      table->closeConnection();
    }
  }

  // The bulk operations do nothing unless every table is there (and then
  // return false). Each goes on to the next table after a failure, which
  // is logged; true when every table's step succeeded.
  bool beginTransaction() const {
    return forEach([](SQLiteDatabase* table) { return modelsql::beginTransactionOn(table); });
  }

  bool commit() const {
    return forEach([](SQLiteDatabase* table) { return modelsql::commitOn(table); });
  }

  // "PRAGMA synchronous = 2" on, "= 0" off.
  bool setSynchronous(bool on) const {
    const QString sql =
        on ? QStringLiteral("PRAGMA synchronous = 2") : QStringLiteral("PRAGMA synchronous = 0");
    return forEach([&sql](SQLiteDatabase* table) { return modelsql::exec(table, sql); });
  }

 private:
  template <class Step>
  bool forEach(Step step) const {
    if (!complete()) return false;
    bool all = true;
    for (SQLiteDatabase* table : m_tables) all = step(table) && all;
    return all;
  }

  QVector<SQLiteDatabase*> m_tables;
};

// Upsert of one thumbnail row keyed by fullPath; the dates are not compared
// and the write's result is not looked at. False only without a table.
template <class Table, class Thumbnail>
bool upsertThumbnail(Table* table, Thumbnail& thumbnail) {
  if (!table) return false;
  QSqlQuery query = modelsql::run(
      table, modelsql::forTable(table, "select mediaModifyDate from %1 where fullPath=?"),
      {thumbnail.fullPath});
  const bool exists = query.next();
  query.finish();
  if (exists)
    table->updateRecord(&thumbnail);
  else
    table->insertRecord(&thumbnail);
  return true;
}

// Moves the row id of a collection's main table into the trash can or out
// of it, whatever its flag was; the result of exec().
inline bool setDeleted(SQLiteDatabase* table, int id, bool deleted) {
  return modelsql::exec(table, modelsql::forTable(table, "update %1 set fIsDeleted=%2 where id=%3")
                                   .arg(deleted ? QStringLiteral("1") : QStringLiteral("0"))
                                   .arg(id));
}

// The trash-can statements on one row of a collection's main table, by row
// id. Each is the result of exec(), false without a table.
inline bool trashRow(SQLiteDatabase* table, int id) {
  return table &&
         modelsql::exec(
             table, modelsql::forTable(table, "update %1 set fIsDeleted=1 where id=%2").arg(id));
}

// Only a row in the trash can comes back.
inline bool restoreRow(SQLiteDatabase* table, int id) {
  return table &&
         modelsql::exec(table, modelsql::forTable(
                                   table, "update %1 set fIsDeleted=0 where fIsDeleted=1 and id=%2")
                                   .arg(id));
}

// Deletes the row only while its fIsDeleted is deleted.
inline bool eraseRow(SQLiteDatabase* table, int id, bool deleted) {
  return table && modelsql::exec(table, modelsql::forTable(
                                            table, "delete from %1 where fIsDeleted=%2 and id=%3")
                                            .arg(deleted ? 1 : 0)
                                            .arg(id));
}

}  // namespace collcore
