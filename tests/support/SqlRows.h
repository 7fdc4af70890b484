// A look at a database file from outside the table classes: rows read
// through a connection of its own, so a test sees what was really stored.
#pragma once

#include <QString>
#include <QVariant>
#include <QVector>

namespace testsupport {

using Row = QVector<QVariant>;

// Every row of sql run on the database file at path; empty when the file
// cannot be opened or the statement fails.
QVector<Row> rows(const QString& path, const QString& sql, const QVariantList& values = {});

// The first column of the first row; invalid when there is none.
QVariant scalar(const QString& path, const QString& sql, const QVariantList& values = {});

}  // namespace testsupport
