// Running one bound statement on the calling thread's connection of a table.
#pragma once

#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include "SQLiteDatabase.h"

namespace ingestsql {

// Prepares sql ("%1" already filled) on the thread's connection of table,
// binds values in order and executes it. *ok (may be null) receives the
// result of exec(); failures are logged. The query is positioned before the
// first row.
QSqlQuery run(SQLiteDatabase* table, const QString& sql, const QVariantList& values,
              bool* ok = nullptr);

}  // namespace ingestsql
