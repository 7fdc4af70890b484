// Keeps database files open for the rest of the process.
#pragma once

#include <QVector>

class SQLiteDatabase;

namespace ingestkeep {

// Opens one idle connection to each table's database file, once per file
// (again when the file at the path was replaced), closed when the
// application object goes. While it is open no close of a worker is the
// file's last one, which would copy the write-ahead log into the file and
// delete it: two syncs and two unlinks per file and add, as the add
// workers open and close their connections for every file they add. The
// library being open has the same effect. Files that cannot be written are
// left alone.
void keepOpen(const QVector<SQLiteDatabase*>& tables);

}  // namespace ingestkeep
