// The tables of names with a use count (TagList by tag, AddrList by addr):
// what the tag and the address lists do to them alike. Statements run on
// the calling thread's connection of the table.
#pragma once

#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <algorithm>

#include "core/ModelSql.h"

namespace countednames {

// "select id, count from <table> where <column>=?".
inline QString selectCount(SQLiteDatabase* table, const char* column) {
  return modelsql::forTable(table, "select id, count from %1 where %2=?")
      .arg(QLatin1String(column));
}

// names becomes every value of column, sorted by less (ties keep table order).
// False, with a warning, when the read failed: names then holds the values
// read before the failure.
template <class Less>
bool readAll(SQLiteDatabase* table, const char* column, QStringList& names, Less less) {
  bool ok = false;
  for (const modelsql::Row& row : modelsql::rows(
           table, modelsql::forTable(table, "select %2 from %1").arg(QLatin1String(column)), {},
           &ok))
    names << row.value(0).toString();
  std::stable_sort(names.begin(), names.end(), less);
  return ok;
}

// Sets the count of row id; the result of exec().
inline bool setCount(SQLiteDatabase* table, int id, int count) {
  return modelsql::exec(
      table, modelsql::forTable(table, "update %1 set count=%2 where id=%3").arg(count).arg(id));
}

enum class Raised { Yes, NoRow, Failed };

// One more use of name (select: selectCount of its column): Yes when its
// row's count went up, NoRow when no row has the name, so that the caller
// inserts it, Failed when the read or the write failed.
inline Raised raiseCount(SQLiteDatabase* table, const QString& select, const QString& name) {
  bool read = false;
  const QVector<modelsql::Row> found = modelsql::rows(table, select, {name}, &read);
  if (!read) return Raised::Failed;
  if (found.isEmpty()) return Raised::NoRow;
  return setCount(table, found.first().value("id").toInt(),
                  found.first().value("count").toInt() + 1)
             ? Raised::Yes
             : Raised::Failed;
}

// One more use of name: its row's count goes up, or insert() adds its row
// (answering whether it worked), after which the row is read again when
// readAfterInsert. The read and the write are one transaction, so that two
// threads adding the name at once both count. False when a read, the
// count's write or the insert failed.
template <class Insert>
bool addUse(SQLiteDatabase* table, const char* column, const QString& name, Insert insert,
            bool readAfterInsert) {
  const QString select = selectCount(table, column);
  return modelsql::allOrNothing(table, [&] {
    switch (raiseCount(table, select, name)) {
      case Raised::Yes:
        return true;
      case Raised::Failed:
        return false;
      case Raised::NoRow:
        break;
    }
    if (!insert()) return false;
    if (readAfterInsert) modelsql::run(table, select, {name});
    return true;
  });
}

// One use of name less; the row whose count reaches zero goes through
// erase(), which answers whether it worked. Nothing happens when no row
// has the name. The read and the write are one transaction. False when the
// read or the write failed.
template <class Erase>
bool lowerCount(SQLiteDatabase* table, const char* column, const QString& name, Erase erase) {
  return modelsql::allOrNothing(table, [&] {
    bool read = false;
    const QVector<modelsql::Row> found =
        modelsql::rows(table, selectCount(table, column), {name}, &read);
    if (found.isEmpty()) return read;
    const int count = found.first().value("count").toInt() - 1;
    if (count == 0) return erase();
    return setCount(table, found.first().value("id").toInt(), count);
  });
}

}  // namespace countednames
